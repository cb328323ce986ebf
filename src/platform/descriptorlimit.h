#pragma once

#include <QtGlobal>

namespace kestrum {

// How many descriptors this process may have open (the soft limit); a very large number when unlimited.
qint64 DescriptorLimit();

// Raises the soft limit on open descriptors to the hard one, so the program may hold as many as it is allowed
// to; returns the limit in force afterwards.
qint64 RaiseDescriptorLimit();

// The least limit KestrumDesk runs under on a machine with `cores` cores. At its heaviest (the report dialog
// starting the export tool, a backup or a restore with its file dialog) a desk on a display was measured with 24
// open beside one wake-up for each thread Qt paints with, as many as `cores`; below that a thread that cannot have
// its wake-up ends the whole program. 8 more for the serial device with its reader thread and what a library opens
// on its own.
qint64 DescriptorFloor(int cores);

// The least limit under which a message box can still be shown: 12 were measured on a display whatever the cores
// (the display connection, the wake-ups of the event loop and its threads, the fonts), 4 more for what a library
// opens on its own. Below it the box could hang, or the program abort.
qint64 MessageDescriptorFloor();

// Descriptors KestrumDesk keeps for itself, whatever its clients hold. A running desk has about 20 open (stdio,
// the event loop's wake-up, the X and D-Bus connections and their threads' wake-ups, the clock-change timer, the
// instance lock, the employee table with its lock, log and shared memory), and one wake-up for each thread Qt
// paints with: as many as `cores`, started again at a paint after they have ended for being idle, and a thread
// that cannot have its wake-up ends the whole program. The heaviest administrator actions add about 40 while they
// run (a report table, a second handle on the employee table for a backup or a restore, the file being written,
// a file dialog with its thread and watcher, the serial port and its reader thread, starting the export tool, the
// printer or the browser, the network set-up's host look-up). 128 is that twice over, the rest for what a
// library opens on its own.
qint64 DescriptorReserve(int cores);

} // namespace kestrum
