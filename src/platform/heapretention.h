#pragma once

namespace kestrum {

// Every punch copies a time card of tens of kilobytes a few times (read, appended, encoded for the table). By
// default the allocator hands such memory back to the system as soon as it is freed, and the next punch pays a
// page fault for every page again; this keeps freed memory, up to a few megabytes, for reuse.
void RetainFreedMemory();

} // namespace kestrum
