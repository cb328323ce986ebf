#include "records/advancededitor.h"

#include "clock/mainformstate.h"
#include "platform/application.h"
#include "platform/format.h"
#include "platform/prompter.h"
#include "platform/table.h"
#include "records/employeefields.h"
#include "records/employeefile.h"
#include "records/employeetable.h"
#include "records/timeeditpage.h"
#include "records/vacsicline.h"
#include "timecard/timecardengine.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kestrum {

namespace {

void message(const QString& text) { Prompter::instance().ShowMessage(text); }

} // namespace

TForm13::TForm13(TimeEditPage& page, QWidget* parent) : QDialog(parent), page_(page)
{
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(QStringLiteral("Advanced Editing..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(460, 360);

    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    VacPanel = new QWidget(this);
    VacPanel->setObjectName(QStringLiteral("VacPanel"));
    auto* hint = new QLabel(QStringLiteral("Right click to delete an entry."), VacPanel);
    hint->setStyleSheet(QStringLiteral("font-weight: bold"));
    auto* headings = new QHBoxLayout;
    for (const char* heading : {"Date", "Type", "Amount"}) {
        auto* label = new QLabel(QLatin1String(heading), VacPanel);
        label->setFixedWidth(80);
        headings->addWidget(label);
    }
    headings->addStretch();
    ListBox1 = new QListWidget(VacPanel);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->viewport()->installEventFilter(this);
    auto* vacLayout = new QVBoxLayout(VacPanel);
    vacLayout->setContentsMargins(0, 0, 0, 0);
    vacLayout->addWidget(hint);
    vacLayout->addLayout(headings);
    vacLayout->addWidget(ListBox1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Delete1 = PopupMenu1->addAction(QStringLiteral("Delete"));
    Delete1->setObjectName(QStringLiteral("Delete1"));

    Button1 = new QPushButton(QStringLiteral("Save"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* button : {Button1, Button2})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RichEdit1);
    layout->addWidget(VacPanel);
    layout->addLayout(buttons);

    auto guarded = [this](void (TForm13::*handler)()) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };
    connect(RichEdit1, &QPlainTextEdit::textChanged, this, &TForm13::RichEdit1Change);
    connect(Delete1, &QAction::triggered, this, guarded(&TForm13::Delete1Click));
    connect(Button1, &QPushButton::clicked, this, guarded(&TForm13::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(&TForm13::Button2Click));
}

void TForm13::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Guarded([&] { FormShow(); });
}

// The right click opens the menu without changing the selection: Delete takes the selected entry.
bool TForm13::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton) {
            ListBox1MouseDown(press->position().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm13::FormShow()
{
    VacationHours = VacationMinutes = SickHours = SickMinutes = 0;
    RichEdit1->hide();
    VacPanel->hide();
    openedCard_.clear();
    openedVacSic_.clear();
    Memo1.clear();
    ListBox1->clear();
    {
        const QSignalBlocker block(RichEdit1);
        RichEdit1->clear();
    }

    if (page_.AdvancedMode == u"TIME") {
        RichEdit1->show();
        if (page_.LocateEmployee()) {
            openedCard_ = page_.DBMemo1;
            const QSignalBlocker block(RichEdit1);
            RichEdit1->setPlainText(openedCard_.join(u'\n'));
        }
    } else if (page_.AdvancedMode == u"VAC") {
        VacPanel->show();
        if (page_.LocateEmployee()) {
            Memo1 = TimeCardEngine::SplitLines(page_.Main().Table1.FieldByName(QStringLiteral("VacSic")));
            openedVacSic_ = Memo1;
            for (const QString& line : std::as_const(Memo1)) {
                if (line.isEmpty())
                    break;
                ListBox1->addItem(vacsic::RowText(line));
            }
        }
    }
    Button1->setEnabled(false);
}

void TForm13::RichEdit1Change() { Button1->setEnabled(true); }

void TForm13::ListBox1MouseDown(const QPoint& position)
{
    PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(position));
}

void TForm13::Delete1Click()
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty()) {
        message(QStringLiteral("Please select an entry to delete."));
        return;
    }
    const int index = ListBox1->row(selected.first());
    const QString line = Memo1[index];
    const int hours = format::StrToInt(line.mid(1, 2));
    const int minutes = format::StrToInt(line.mid(3, 2));
    if (line.startsWith(u'v')) {
        VacationHours += hours;
        VacationMinutes += minutes;
    } else {
        SickHours += hours;
        SickMinutes += minutes;
    }
    Memo1.removeAt(index);
    delete ListBox1->takeItem(index);
    Button1->setEnabled(true);
}

void TForm13::Button1Click()
{
    if (page_.AdvancedMode == u"TIME")
        saveCard();
    else if (page_.AdvancedMode == u"VAC")
        saveEntries();
}

// Stored as typed, with no check of the lines. Punches that came in since the card was loaded follow it.
void TForm13::saveCard()
{
    if (!page_.LocateEmployee())
        return;
    const QStringList now = page_.DBMemo1;
    if (now.mid(0, openedCard_.size()) != openedCard_) {
        message(timeedit::ChangedMessage);
        return;
    }
    page_.StoreCard(TimeCardEngine::SplitLines(RichEdit1->toPlainText()) + now.mid(openedCard_.size()));
    page_.ListDayPunches();
    accept();
}

// The entries left, and both balances with the deleted time given back, in one post.
void TForm13::saveEntries()
{
    if (!page_.LocateEmployee())
        return;
    Table& table = page_.Main().Table1;
    if (TimeCardEngine::SplitLines(table.FieldByName(QStringLiteral("VacSic"))) != openedVacSic_) {
        message(timeedit::ChangedMessage);
        return;
    }
    auto givenBack = [&](const QString& field, int hours, int minutes) {
        return employee::BalanceText(employee::BalanceMinutes(table.FieldByName(field)) + hours * 60 + minutes);
    };
    const QString vacation = givenBack(QStringLiteral("Vacation"), VacationHours, VacationMinutes);
    const QString sick = givenBack(QStringLiteral("Sick"), SickHours, SickMinutes);
    table.Edit();
    PostOrCancel(table, [&] {
        table.SetFieldByName(QStringLiteral("Vacation"), vacation);
        table.SetFieldByName(QStringLiteral("Sick"), sick);
        table.SetFieldByName(QStringLiteral("VacSic"), employeefile::CardText(Memo1));
    });
    page_.ListDayPunches();
    accept();
}

void TForm13::Button2Click() { reject(); }

} // namespace kestrum
