#include "export/exportshell.h"

#include "export/tablepath.h"
#include "platform/application.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace kestrum {

CircleShape::CircleShape(int diameter, QWidget* parent) : QWidget(parent) { setFixedSize(diameter, diameter); }

void CircleShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(0, 255, 0));
    painter.drawEllipse(rect().adjusted(0, 0, -1, -1));
}

TForm1::TForm1(const QStringList& arguments, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), arguments_(arguments)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Exporting Data..."));
    setFixedSize(298, 45);

    Label1 = new QLabel(QStringLiteral("Exporting Kestrum Data"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont font(QStringLiteral("MS Serif"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(16);
    font.setBold(true);
    Label1->setFont(font);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(44, 0, 210, 45);

    // Three circles on each side, shrinking outwards.
    const int middle = height() / 2;
    auto circle = [&](const char* name, int diameter, int centreX) {
        auto* shape = new CircleShape(diameter, this);
        shape->setObjectName(QLatin1String(name));
        shape->move(centreX - diameter / 2, middle - diameter / 2);
        return shape;
    };
    Shape1 = circle("Shape1", 10, 36);
    Shape2 = circle("Shape2", 7, 22);
    Shape3 = circle("Shape3", 4, 10);
    Shape4 = circle("Shape4", 10, width() - 36);
    Shape5 = circle("Shape5", 7, width() - 22);
    Shape6 = circle("Shape6", 4, width() - 10);

    VExportDialog1.Dataset = &Table1;
    TVFormats& formats = VExportDialog1.DefaultFormats;
    formats.SetDateTimeFormat(QStringLiteral("M/d/yyyy h:mm AMPM"));
    formats.SetIntegerFormat(QStringLiteral("#,###,##0"));
    formats.SetCurrencyFormat(QStringLiteral("00.00$"));
    formats.SetFloatFormat(QStringLiteral("#,###,##0.00"));
    formats.SetDateFormat(QStringLiteral("M/d/yyyy"));
    formats.SetTimeFormat(QStringLiteral("h:mm AMPM"));
    formats.SetBooleanTrue(QStringLiteral("True"));
    formats.SetBooleanFalse(QStringLiteral("False"));

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    Guarded([this] { FormShow(); });
}

void TForm1::FormShow()
{
    const TablePath path = TablePath::Split(arguments_.value(0));
    Table1.SetFileName(path.FileName());
    // The tool only reads: opening the table changes no byte of it.
    Table1.Open(Table::OpenMode::SharedReadOnly);
    ExecuteDialog(VExportDialog1);
    // Closed once the show has finished; closing the last window ends the program.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

} // namespace kestrum
