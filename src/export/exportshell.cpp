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

ExportWindow::ExportWindow(const QStringList& arguments, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), arguments_(arguments)
{
    setObjectName(QStringLiteral("exportWindow"));
    setWindowTitle(QStringLiteral("Exporting Data..."));
    setFixedSize(298, 45);

    titleLabel = new QLabel(QStringLiteral("Exporting Kestrum Data"), this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont font(QStringLiteral("MS Serif"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(16);
    font.setBold(true);
    titleLabel->setFont(font);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setGeometry(44, 0, 210, 45);

    // Three circles on each side, shrinking outwards.
    const int middle = height() / 2;
    auto circle = [&](const char* name, int diameter, int centreX) {
        auto* shape = new CircleShape(diameter, this);
        shape->setObjectName(QLatin1String(name));
        shape->move(centreX - diameter / 2, middle - diameter / 2);
        return shape;
    };
    leftLargeCircle = circle("leftLargeCircle", 10, 36);
    leftMediumCircle = circle("leftMediumCircle", 7, 22);
    leftSmallCircle = circle("leftSmallCircle", 4, 10);
    rightLargeCircle = circle("rightLargeCircle", 10, width() - 36);
    rightMediumCircle = circle("rightMediumCircle", 7, width() - 22);
    rightSmallCircle = circle("rightSmallCircle", 4, width() - 10);

    exportLauncher.Dataset = &table;
    // The options buttons save and load every choice they can hold.
    exportLauncher.SaveOptions = {StoredSetting::soExportType, StoredSetting::soFileName,
                                  StoredSetting::soOpenAfterExport, StoredSetting::soFormats, StoredSetting::soFields};
    ExportFormats& formats = exportLauncher.DefaultFormats;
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

void ExportWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    try {
        onShow();
    } catch (const std::exception& error) {
        // Said first; a tool that cannot do its work does not wait for anyone, and says so in its status.
        ReportException(error);
        exitStatus_ = 1;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void ExportWindow::onShow()
{
    const TablePath path = TablePath::Split(arguments_.value(0));
    table.SetFileName(path.FileName());
    // The tool only reads: opening the table changes no byte of it.
    table.Open(Table::OpenMode::SharedReadOnly);
    lock_ = std::make_unique<ExportLock>(path.FileName());
    // Under the lock a destination typed into the box could be any file, the lock's own included.
    exportLauncher.FileNameEditable = !lock_->Engaged();
    ExecuteDialog(exportLauncher);
    // Closed once the show has finished; closing the last window ends the program.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

} // namespace kestrum
