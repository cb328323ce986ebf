/*
 * Dialog in which the user of a time-edit page either rewrites the located employee's time card as
 * raw text or deletes vacation and sick entries, chosen by the page's AdvancedMode ("TIME" or
 * "VAC"). Each show the program asks for resets the dialog and snapshots what it loaded. Save
 * compares that snapshot with the stored data and refuses, with the page's changed-message, when
 * the data differs. Deleted entries add up hours and minutes that Save gives back to the Vacation
 * or Sick balance, while it writes the shortened entry list.
 */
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

AdvancedEditor::AdvancedEditor(TimeEditPage& page, QWidget* parent) : QDialog(parent), page_(page)
{
    setObjectName(QStringLiteral("advancedEditor"));
    setWindowTitle(QStringLiteral("Advanced Editing..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(460, 360);

    cardEdit = new QPlainTextEdit(this);
    cardEdit->setObjectName(QStringLiteral("cardEdit"));
    cardEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    cardEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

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
    entryList = new QListWidget(VacPanel);
    entryList->setObjectName(QStringLiteral("entryList"));
    entryList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse presses land on the list's viewport, not on the list widget, so the filter watches the
    // viewport.
    entryList->viewport()->installEventFilter(this);
    auto* vacLayout = new QVBoxLayout(VacPanel);
    vacLayout->setContentsMargins(0, 0, 0, 0);
    vacLayout->addWidget(hint);
    vacLayout->addLayout(headings);
    vacLayout->addWidget(entryList);

    entryMenu = new QMenu(this);
    entryMenu->setObjectName(QStringLiteral("entryMenu"));
    deleteEntryAction = entryMenu->addAction(QStringLiteral("Delete"));
    deleteEntryAction->setObjectName(QStringLiteral("deleteEntryAction"));

    saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // With auto-default off, no button becomes the dialog's default, so Return pressed in the
    // dialog does not fire Save or Cancel.
    for (QPushButton* button : {saveButton, cancelButton})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cardEdit);
    layout->addWidget(VacPanel);
    layout->addLayout(buttons);

    // Wraps a member handler so that it runs inside Guarded; the text-change slot below is
    // connected without this wrapper.
    auto guarded = [this](void (AdvancedEditor::*handler)()) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };
    connect(cardEdit, &QPlainTextEdit::textChanged, this, &AdvancedEditor::onCardTextChanged);
    connect(deleteEntryAction, &QAction::triggered, this, guarded(&AdvancedEditor::onDeleteEntryClicked));
    connect(saveButton, &QPushButton::clicked, this, guarded(&AdvancedEditor::onSaveClicked));
    connect(cancelButton, &QPushButton::clicked, this, guarded(&AdvancedEditor::onCancelClicked));
}

void AdvancedEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show the program asks for resets and reloads; a spontaneous one from the window
    // system, such as restoring the window, keeps unsaved edits.
    if (!event->spontaneous())
        Guarded([&] { onShow(); });
}

// The right click opens the menu without changing the selection: Delete takes the selected entry.
bool AdvancedEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == entryList->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton) {
            onEntryListRightClicked(press->position().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AdvancedEditor::onShow()
{
    // Everything starts empty, so with no located employee, or a mode other than TIME and VAC, the
    // dialog shows nothing and Save stays disabled.
    VacationHours = VacationMinutes = SickHours = SickMinutes = 0;
    cardEdit->hide();
    VacPanel->hide();
    openedCard_.clear();
    openedVacSic_.clear();
    vacSicLines.clear();
    entryList->clear();
    {
        // With signals blocked, clearing the text does not count as an edit that would enable
        // Save.
        const QSignalBlocker block(cardEdit);
        cardEdit->clear();
    }

    if (page_.AdvancedMode == u"TIME") {
        cardEdit->show();
        if (page_.LocateEmployee()) {
            // This is the snapshot that saveCard compares with the stored card.
            openedCard_ = page_.loadedCard;
            const QSignalBlocker block(cardEdit);
            cardEdit->setPlainText(openedCard_.join(u'\n'));
        }
    } else if (page_.AdvancedMode == u"VAC") {
        VacPanel->show();
        if (page_.LocateEmployee()) {
            vacSicLines = TimeCardEngine::SplitLines(page_.Main().employees.FieldByName(QStringLiteral("VacSic")));
            openedVacSic_ = vacSicLines;
            for (const QString& line : std::as_const(vacSicLines)) {
                // Listing stops at the first empty line, but vacSicLines keeps every line. Each
                // listed row i is therefore vacSicLines[i], and deleting from both keeps it so.
                if (line.isEmpty())
                    break;
                entryList->addItem(vacsic::RowText(line));
            }
        }
    }
    saveButton->setEnabled(false);
}

void AdvancedEditor::onCardTextChanged() { saveButton->setEnabled(true); }

void AdvancedEditor::onEntryListRightClicked(const QPoint& position)
{
    entryMenu->popup(entryList->viewport()->mapToGlobal(position));
}

void AdvancedEditor::onDeleteEntryClicked()
{
    const QList<QListWidgetItem*> selected = entryList->selectedItems();
    if (selected.isEmpty()) {
        message(QStringLiteral("Please select an entry to delete."));
        return;
    }
    const int index = entryList->row(selected.first());
    // For a line "v0130…", the hours come from "01" and the minutes from "30", and they go to the
    // vacation totals. Any line not starting with a lowercase 'v' counts as sick. Minutes are not
    // carried into hours here; saveEntries turns both into minutes.
    const QString line = vacSicLines[index];
    const int hours = format::StrToInt(line.mid(1, 2));
    const int minutes = format::StrToInt(line.mid(3, 2));
    if (line.startsWith(u'v')) {
        VacationHours += hours;
        VacationMinutes += minutes;
    } else {
        SickHours += hours;
        SickMinutes += minutes;
    }
    vacSicLines.removeAt(index);
    delete entryList->takeItem(index);
    saveButton->setEnabled(true);
}

void AdvancedEditor::onSaveClicked()
{
    if (page_.AdvancedMode == u"TIME")
        saveCard();
    else if (page_.AdvancedMode == u"VAC")
        saveEntries();
}

// Stored as typed, with no check of the lines. Punches that came in since the card was loaded follow it.
void AdvancedEditor::saveCard()
{
    // When the employee cannot be located, Save does nothing and the dialog stays open.
    if (!page_.LocateEmployee())
        return;
    const QStringList now = page_.loadedCard;
    // Example: opened with 3 lines, now 5 whose first 3 still match, so the typed text is stored
    // with the 2 newer lines after it. If any of the first 3 changed, or the card got shorter, the
    // user is told and nothing is stored.
    if (now.mid(0, openedCard_.size()) != openedCard_) {
        message(timeedit::ChangedMessage);
        return;
    }
    page_.StoreCard(TimeCardEngine::SplitLines(cardEdit->toPlainText()) + now.mid(openedCard_.size()));
    // The page's list is refreshed from the stored card before the dialog closes.
    page_.ListDayPunches();
    accept();
}

// The entries left, and both balances with the deleted time given back, in one post.
void AdvancedEditor::saveEntries()
{
    if (!page_.LocateEmployee())
        return;
    Table& table = page_.Main().employees;
    // Unlike the card, the whole entry list must match; even an entry added meanwhile refuses the
    // save.
    if (TimeCardEngine::SplitLines(table.FieldByName(QStringLiteral("VacSic"))) != openedVacSic_) {
        message(timeedit::ChangedMessage);
        return;
    }
    auto givenBack = [&](const QString& field, int hours, int minutes) {
        // Example: a balance of 600 minutes with 1 hour 30 given back becomes 600 + 60 + 30 = 690
        // minutes, and BalanceText formats that total. Both balances are computed before Edit.
        return employee::BalanceText(employee::BalanceMinutes(table.FieldByName(field)) + hours * 60 + minutes);
    };
    const QString vacation = givenBack(QStringLiteral("Vacation"), VacationHours, VacationMinutes);
    const QString sick = givenBack(QStringLiteral("Sick"), SickHours, SickMinutes);
    table.Edit();
    PostOrCancel(table, [&] {
        table.SetFieldByName(QStringLiteral("Vacation"), vacation);
        table.SetFieldByName(QStringLiteral("Sick"), sick);
        // CardText gets every kept line, including any after an empty line that the list never
        // showed.
        table.SetFieldByName(QStringLiteral("VacSic"), employeefile::CardText(vacSicLines));
    });
    page_.ListDayPunches();
    accept();
}

void AdvancedEditor::onCancelClicked() { reject(); }

} // namespace kestrum
