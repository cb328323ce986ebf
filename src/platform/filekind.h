#pragma once

#include <QString>
#include <sys/types.h>

namespace kestrum {

// Why a path that should be an ordinary file is not one, as a message says it ("it is a folder, not a file");
// empty for an ordinary file. Reading a named pipe or a device could block or never end.
QString NotAFileReason(mode_t mode);

// The same for the path itself, without following a symbolic link ("it is a symbolic link"); empty for an
// ordinary file and when nothing is there.
QString NotAFileReason(const QString& path);

} // namespace kestrum
