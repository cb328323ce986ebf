/*
 * Brings an employee file's contents into the employee table, either as a new record or merged
 * into an existing one. Both paths settle the passcode through ChoosePasscode, which counts
 * holders with PasscodeHolders and, for a merge, discounts the record being merged into, then asks
 * through the Prompter until four free digits come or the question is cancelled. Every field write
 * happens inside one PostOrCancel after all questions, so a cancel or refusal writes nothing. A
 * merge reads the record's card again after the passcode question, since the table may change
 * while the question is open.
 */
#include "records/employeeimport.h"

#include "platform/error.h"
#include "platform/prompter.h"
#include "platform/table.h"
#include "platform/textfile.h"
#include "records/employeefields.h"
#include "records/employeetable.h"

#include <QFileInfo>

namespace kestrum::employeeimport {

namespace {

const QString passcodeField = QStringLiteral("Passcode");
const QString dataField = QStringLiteral("Data");

// The fields of lines 1 to 15; the passcode is the one chosen.
void setFileFields(Table& employees, const employeefile::Contents& file, const QString& passcode)
{
    for (const QString& name : employeefile::FieldNames().mid(1))
        employees.SetFieldByName(name, name == passcodeField ? passcode : file.Field(name));
}

bool takenByAnother(Table& employees, const QString& passcode, qint64 self)
{
    int holders = PasscodeHolders(employees, passcode);
    // A record cannot conflict with itself: when `self` holds this passcode one holder is
    // discounted, so held by self alone gives 1 → 0 (free), held by self and one other gives 2 → 1
    // (taken). This moves the table to `self`.
    if (self >= 0 && holders > 0 && employees.GotoRecord(self) && employees.FieldByName(passcodeField) == passcode)
        --holders;
    return holders > 0;
}

} // namespace

QString PasscodeFromFileName(const QString& path)
{
    // completeBaseName drops only the last extension: "Smith0042.ddx" gives "Smith0042", whose
    // last four characters "0042" are the candidate.
    const QString base = QFileInfo(path).completeBaseName().right(4);
    return employee::IsFourDigitPasscode(base) ? base : QString();
}

std::optional<QString> ChoosePasscode(Table& employees, const QString& candidate, qint64 self, Prompter& prompter)
{
    if (employee::IsFourDigitPasscode(candidate)) {
        if (!takenByAnother(employees, candidate, self))
            return candidate;
        // A well-formed but taken candidate is reported once; a malformed or empty one goes
        // straight to the question.
        prompter.ShowMessage(PasscodeTakenMessage);
    }
    for (;;) {
        const std::optional<QString> answer = prompter.InputText(
            QStringLiteral("Passcode"), QStringLiteral("Enter a 4-digit numeric passcode for this employee"),
            QStringLiteral("0000"), false);
        if (!answer)
            return std::nullopt;
        if (answer->size() != 4)
            prompter.ShowMessage(QStringLiteral("Passcode must be 4 digits."));
        else if (!employee::IsFourDigitPasscode(*answer))
            prompter.ShowMessage(QStringLiteral("Passcode must be a numeric value."));
        else if (takenByAnother(employees, *answer, self))
            prompter.ShowMessage(PasscodeTakenMessage);
        else
            return answer;
    }
}

bool ImportAsNew(Table& employees, const employeefile::Contents& file, const QString& path, Prompter& prompter)
{
    const bool current = file.format == employeefile::Format::Current;
    const std::optional<QString> passcode =
        ChoosePasscode(employees, current ? file.Field(passcodeField) : PasscodeFromFileName(path), -1, prompter);
    if (!passcode)
        return false;
    // The record is appended only after a passcode was chosen, so a cancelled question adds
    // nothing.
    employees.Append();
    PostOrCancel(employees, [&] {
        if (current) {
            setFileFields(employees, file, *passcode);
        } else {
            employees.SetFieldByName(passcodeField, *passcode);
            for (const char* wage : {"Wage", "OWage"})
                employees.SetFieldByName(QLatin1String(wage), QStringLiteral("0.00"));
            for (const char* balance : {"Vacation", "Sick"})
                employees.SetFieldByName(QLatin1String(balance), QStringLiteral("000"));
        }
        // Set here for both formats because setFileFields skips Name.
        employees.SetFieldByName(QStringLiteral("Name"), file.Name());
        employees.SetFieldByName(dataField, employeefile::CardText(file.Card()));
    });
    return true;
}

bool MergeInto(Table& employees, qint64 recordId, const employeefile::Contents& file, Prompter& prompter)
{
    const QStringList fileCard = file.MergeCard();
    // Merged against the card as it stands right before the post: a punch may come in while a question is open.
    auto merge = [&]() -> std::optional<QStringList> {
        if (!employees.GotoRecord(recordId))
            throw TableError(QStringLiteral("The employee to merge into is no longer in the table"));
        employeefile::MergeResult result =
            employeefile::MergeCards(textfile::splitLines(employees.FieldByName(dataField)), fileCard);
        if (!result.error.isEmpty()) {
            prompter.ShowMessage(result.error);
            return std::nullopt;
        }
        return result.card;
    };
    // First run: a refused merge stops here, before any passcode question is asked.
    std::optional<QStringList> card = merge();
    if (!card)
        return false;
    std::optional<QString> passcode;
    if (file.format == employeefile::Format::Current) {
        passcode = ChoosePasscode(employees, file.Field(passcodeField), recordId, prompter);
        if (!passcode)
            return false;
        // Second run, against the card as it stands after the question was answered.
        card = merge();
        if (!card)
            return false;
    }
    // merge() has just left the table on recordId, so Edit applies to that record.
    employees.Edit();
    PostOrCancel(employees, [&] {
        if (passcode)
            setFileFields(employees, file, *passcode);
        employees.SetFieldByName(dataField, employeefile::CardText(*card));
    });
    return true;
}

} // namespace kestrum::employeeimport
