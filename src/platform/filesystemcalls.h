#pragma once

#include <sys/types.h>

// The calls that not every file system has. A stick or a share mounted through a FUSE driver may keep no
// permissions (FAT: fchmod answers ENOSYS), and FAT and exFAT have neither hard links nor a rename that refuses to
// replace. Each call returns as the system call does: 0, or -1 with errno set.
namespace kestrum::filesystemcalls {

// Gives a file the program has just created the mode it should have. Where the file system keeps no permissions
// (fchmod answers ENOSYS, EOPNOTSUPP or EPERM) that is no failure: the file keeps what the file system gives every
// file there, and 0 is returned.
int SetNewFileMode(int fd, mode_t mode);

// Renames, but never over a file of that name (EEXIST). Where the file system can neither refuse to replace in
// the rename nor make a hard link, the name is looked at first and then taken.
int RenameNoReplace(const char* from, const char* to);

// For tests: while on, both calls meet what a FAT file system through a FUSE driver answers.
void ActAsFatForTests(bool on);

} // namespace kestrum::filesystemcalls
