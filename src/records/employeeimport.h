#pragma once

#include "records/employeefile.h"

#include <QString>
#include <optional>

namespace kestrum {

class Prompter;
class Table;

// Reading an employee file back into the employee table. An imported or merged passcode must be four digits
// that no other employee holds; otherwise the administrator is asked for one. Nothing is written before the
// one post at the end, so a refusal or a cancelled question leaves the table as it was.
namespace employeeimport {

inline const QString PasscodeTakenMessage = QStringLiteral("This pass code is already taken, please pick another.");

// The passcode for an old-format file: the last four characters of its name without the extension, when they
// are digits; otherwise empty.
QString PasscodeFromFileName(const QString& path);

// `candidate` when it is four digits held by no record but `self`'s (-1: none); otherwise asks in the passcode
// input box until the answer is four free digits. Nothing when the question is cancelled.
std::optional<QString> ChoosePasscode(Table& employees, const QString& candidate, qint64 self, Prompter& prompter);

// Appends the file's employee as a new record: every field of the current format, or for the old format the
// name and card with wages "0.00" and balances "000". False, with nothing added, when the passcode question
// was cancelled.
bool ImportAsNew(Table& employees, const employeefile::Contents& file, const QString& path, Prompter& prompter);

// Merges the file's card into the record `recordId` (and, for the current format, its fields but Name). False
// after the refusal's message, or a cancelled question, with the record unchanged. Name and VacSic never change.
bool MergeInto(Table& employees, qint64 recordId, const employeefile::Contents& file, Prompter& prompter);

} // namespace employeeimport
} // namespace kestrum
