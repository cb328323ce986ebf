#pragma once

#include <QtGlobal>

namespace kestrum {

// How many descriptors this process may have open (the soft limit); a very large number when unlimited.
qint64 DescriptorLimit();

// Raises the soft limit on open descriptors to the hard one, so the program may hold as many as it is allowed
// to; returns the limit in force afterwards.
qint64 RaiseDescriptorLimit();

} // namespace kestrum
