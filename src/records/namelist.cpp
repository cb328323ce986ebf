/*
 * Shared handling of the record forms' employee combo boxes. FillNames loads the names with their
 * record ids as item data, and ChosenRecord maps the box back to a record and leaves the table on
 * it.
 */
#include "records/namelist.h"

#include "platform/table.h"

#include <QComboBox>
#include <QLineEdit>

namespace kestrum {

void TakeWholeNames(QComboBox* list)
{
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    // Without a completer the list itself reports a name it holds, only whole and in the same case.
    list->setCompleter(nullptr);
    // Exact entries are left to the combo box; only text that no entry matches in full, case
    // included, is reported here.
    QObject::connect(list->lineEdit(), &QLineEdit::returnPressed, list, [list] {
        const QString typed = list->currentText();
        if (list->findText(typed, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
            Q_EMIT list->textActivated(typed);
    });
}

void FillNames(QComboBox* list, const std::vector<NamedRecord>& names)
{
    // No handler sees the clear, the refill or the reset to no entry.
    const QSignalBlocker block(list);
    list->clear();
    for (const NamedRecord& record : names)
        list->addItem(record.name, record.id);
    list->setCurrentIndex(-1);
}

qint64 ChosenRecord(Table& employees, const QComboBox* list)
{
    const QString name = list->currentText();
    const int index = list->currentIndex();
    // If a picked entry was typed over, or its record renamed since filling, this check fails and
    // the lookup falls back to the first record with that name.
    if (index >= 0 && list->itemText(index) == name && employees.GotoRecord(list->itemData(index).toLongLong()) &&
        employees.FieldByName(QStringLiteral("Name")) == name)
        return employees.RecordId();
    return LocateByName(employees, name) ? employees.RecordId() : -1;
}

} // namespace kestrum
