#pragma once

#include <QString>

namespace kestrum {

// Decides whether the export tool may write a file. Never over the table being exported or its journals, nor over
// what an installation keeps (the one the table belongs to, the registered one): its tables, option files, activity
// log, restore journal, anything in its Archive folder, its links to programs; nor over the registry, a program (an
// executable or a script with an execute bit) or a backup KestrumDesk wrote, wherever they are; nor over a file
// another of the export's own files leads to. Any other file that is there is replaced only when the user says so,
// with the question the save dialog asks. Names are compared by the file they lead to, so another spelling, a
// symbolic or a hard link is the same file; a link to a program is itself kept.
class DestinationCheck {
public:
    explicit DestinationCheck(const QString& tablePath);

    // Why the file must not be written, naming it; empty when it may be.
    QString Refusal(const QString& fileName) const;

    // Why the files one export writes cannot all be written: two of the names lead to the same file, so one would
    // be written over the other. It names both; empty when every name leads to a file of its own.
    QString SharedFileRefusal(const QStringList& fileNames) const;

    // Whether to go on and write the file: a refusal is shown and answers false; with askToReplace, a file that
    // is there is replaced only on Yes. The save dialog asked already for a name it gave as it is.
    bool Approve(const QString& fileName, bool askToReplace) const;
    // The same for all the files one export writes: the first refusal is shown, and the files that are there
    // are replaced only on Yes to one question, the one the save dialog asked about (askedAlready) left out.
    bool Approve(const QStringList& fileNames, const QString& askedAlready) const;

private:
    QString tablePath_;
};

namespace destinationcheck {
inline const QString ReplaceCaption = QStringLiteral("Save As");
// The save dialog's own question before it replaces a file.
QString ReplaceQuestion(const QString& fileName);
// The same question for several files at once; for one file the question above.
QString ReplaceQuestion(const QStringList& fileNames);
// Whether writing under the name replaces something: a file, or a link, is there. A folder is not replaced: the
// writer says it cannot create the file.
bool Replaces(const QString& fileName);
} // namespace destinationcheck

} // namespace kestrum
