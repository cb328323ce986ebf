#pragma once

#include <QByteArrayView>

// How a backup file begins, a manual backup or an archive, whatever its name: the export tool must not write over
// one. The backup writer puts an empty line and then the opt32.dll section's start marker first, and the restore
// takes a file whose first line that is not empty is that marker, in any case; a report, an export or a text a
// user keeps does not begin so.
namespace kestrum::backupsignature {

// How many of a file's first bytes are looked at.
inline constexpr qsizetype HeadSize = 4096;

// Whether a file whose first bytes these are begins as a backup: nothing but line ends before the line
// "<*OPT32*", in any case.
bool BeginsBackup(QByteArrayView head);

} // namespace kestrum::backupsignature
