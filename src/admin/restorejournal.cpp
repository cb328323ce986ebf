/*
 * Writes, reads and removes the journal of an unfinished restore, kept as restore.journal in the
 * application directory. The journal holds a heading line and a "records=" line carrying the
 * records digest. After these comes one line per staged file, giving the staged name and the
 * target name separated by a TAB. Read returns nothing when no journal exists, and throws
 * FileError when one exists but cannot be read or does not follow this layout.
 */
#include "admin/restorejournal.h"

#include "platform/error.h"
#include "platform/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace kestrum::restorejournal {

namespace {

const QString Heading = QStringLiteral("Kestrum restore");
const QString DigestKey = QStringLiteral("records=");

bool isStagedName(const QString& staged, const QString& target)
{
    // The target must be a plain name: not empty, with no slash, and not starting with a dot. The
    // staged name must be a dot, the target, a dot and six letters or digits, so target "emp.dat"
    // matches ".emp.dat.a1B2c3".
    static const QRegularExpression plainName(QStringLiteral("^[^/.][^/]*$"));
    if (!plainName.match(target).hasMatch())
        return false;
    const QRegularExpression pattern(
        QStringLiteral("^\\.%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(target)));
    return pattern.match(staged).hasMatch();
}

} // namespace

QString PathIn(const QString& appDir) { return appDir + QStringLiteral("/restore.journal"); }

void Write(const QString& path, const Journal& journal)
{
    // The digest is written as Latin-1 text, and Read turns it back into bytes the same way.
    QStringList lines{Heading, DigestKey + QString::fromLatin1(journal.recordsDigest)};
    for (const auto& [staged, target] : journal.files)
        lines.append(staged + QLatin1Char('\t') + target);
    textfile::writeLines(path, lines);
}

std::optional<Journal> Read(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const auto unreadable = [&](const QString& why) {
        return FileError(QStringLiteral("The unfinished restore's journal %1 cannot be used: %2").arg(path, why));
    };
    std::optional<QStringList> lines;
    try {
        lines = textfile::readLines(path);
    } catch (const textfile::ReadError& error) {
        throw unreadable(QStringLiteral("it cannot be read (%1)").arg(error.reason()));
    }
    // A read that yields no lines is reported the same way as one that throws.
    if (!lines)
        throw unreadable(QStringLiteral("it cannot be read"));
    if (lines->size() < 2 || lines->at(0) != Heading || !lines->at(1).startsWith(DigestKey))
        throw unreadable(QStringLiteral("it is not a restore journal"));
    Journal journal;
    journal.recordsDigest = lines->at(1).mid(DigestKey.size()).toLatin1();
    for (qsizetype i = 2; i < lines->size(); ++i) {
        const QStringList names = lines->at(i).split(QLatin1Char('\t'));
        if (names.size() != 2 || !isStagedName(names[0], names[1]))
            throw unreadable(QStringLiteral("line %1 names no staged file").arg(i + 1));
        journal.files.emplace_back(names[0], names[1]);
    }
    return journal;
}

void Remove(const QString& path)
{
    // The directory is synced only after a removal that succeeded, so a missing journal is a
    // no-op.
    if (QFile::remove(path))
        textfile::syncDirectory(QFileInfo(path).absolutePath());
}

} // namespace kestrum::restorejournal
