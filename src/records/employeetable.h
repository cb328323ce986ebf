#pragma once

#include "platform/table.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kestrum {

// Employees as the record forms list and find them. A name is always looked up by the whole stored name,
// never by its beginning, so "Jo  Smith" never reaches "Jo  Smithers"; a record picked from a list is reached
// by its record id, so two employees with the same name stay apart.
struct NamedRecord {
    QString name;
    qint64 id = -1;
    bool operator==(const NamedRecord&) const = default;
};

// Every record's name in table order. Leaves the table on its last record.
std::vector<NamedRecord> NamesInTableOrder(Table& employees);
// The same, sorted without regard to case: each record goes before the first entry whose lower-case name is not
// smaller, so among equal names the later record comes first.
std::vector<NamedRecord> SortedNames(Table& employees);
// Records given in table order, sorted the same way.
std::vector<NamedRecord> SortedNames(std::vector<NamedRecord> inTableOrder);
// Texts in that order.
QStringList SortedTexts(const QStringList& texts);
QString SortKey(const QString& text);

// Moves to the first record in table order whose Name is exactly the text.
bool LocateByName(Table& employees, const QString& name);

// How many records hold exactly this passcode; the current record is not moved.
int PasscodeHolders(const Table& employees, const QString& passcode);

// Sets the fields of the record in edit or append and posts; a failed post drops the half-made record or edit
// before the error goes on.
template <class F> void PostOrCancel(Table& employees, F&& setFields)
{
    try {
        setFields();
        employees.Post();
    } catch (...) {
        employees.Cancel();
        throw;
    }
}

} // namespace kestrum
