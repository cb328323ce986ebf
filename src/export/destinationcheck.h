#pragma once

#include <QString>

namespace kestrum {

// Decides whether the export tool may write a file. Never over the table being exported or its journals, nor over
// a table, an option file or the registry of an installation: the one the table belongs to, the registered one.
// Any other file that is there is replaced only when the user says so, with the question the save dialog asks.
// Names are compared by the file they lead to, so another spelling, a symbolic or a hard link is the same file.
class DestinationCheck {
public:
    explicit DestinationCheck(const QString& tablePath);

    // Why the file must not be written, naming it; empty when it may be.
    QString Refusal(const QString& fileName) const;

    // Whether to go on and write the file: a refusal is shown and answers false; with askToReplace, a file that
    // is there is replaced only on Yes. The save dialog asked already for a name it gave as it is.
    bool Approve(const QString& fileName, bool askToReplace) const;

private:
    QString tablePath_;
};

namespace destinationcheck {
inline const QString ReplaceCaption = QStringLiteral("Save As");
// The save dialog's own question before it replaces a file.
QString ReplaceQuestion(const QString& fileName);
} // namespace destinationcheck

} // namespace kestrum
