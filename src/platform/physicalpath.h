#pragma once

#include <QByteArray>

#include <optional>

namespace kestrum {

// Where an absolute path leads, as the kernel follows it: each symbolic link on the way, the last component too, is
// replaced by its target, and ".." is taken from the folder reached so far. What is not there yet, and what comes
// after a component that cannot be looked at or is not a folder, is kept as written. So every name of a folder,
// or of a folder still to be made, gives the same path. Nothing, with errno set, for a loop of links (ELOOP) or a
// ".." after a component that is missing or no folder, which the kernel would not follow either.
std::optional<QByteArray> PhysicalPath(const QByteArray& absolutePath);

} // namespace kestrum
