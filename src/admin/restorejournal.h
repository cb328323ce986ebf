#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// The restore's note, written to disk before its records are committed: which staged files go where, and the
// digest the records will have after the commit. A run stopped at any moment leaves it behind; the next start
// reads it to finish the restore (the records match the digest, so the commit happened) or to undo it.
namespace kestrum::restorejournal {

struct Journal {
    QByteArray recordsDigest;
    // Staged file name and target file name, both in the journal's directory.
    std::vector<std::pair<QString, QString>> files;
};

// The journal's path in the installation directory.
QString PathIn(const QString& appDir);

// Writes the journal whole and durably. Throws FileError.
void Write(const QString& path, const Journal& journal);
// The journal, or nothing when there is none. Throws FileError when it cannot be read or is not one this
// program wrote: a staged name must be the hidden ".target.XXXXXX" beside its target.
std::optional<Journal> Read(const QString& path);
// Removes the journal durably. One that cannot be removed stays; reading it again does no harm, as every staged
// file it names is gone by then.
void Remove(const QString& path);

} // namespace kestrum::restorejournal
