// Host services of the access layer for the layers above it: who the
// process is, the host's files by their host paths and the system log.
// A host path ("/var/run/romsmith.pid", "/etc/vmware/esx.conf") is mapped
// here to the file the process opens, so no caller maps a path itself;
// relative paths and paths outside the host's system folders stay as they
// are.
#pragma once

#include <cstdint>
#include <string>

// Real user id of the process (0 is root) and its process id.
[[nodiscard]] uint32_t KepGetRealUserId(void);
[[nodiscard]] uint32_t KepGetProcessId(void);

// The path the process opens for a host path.
std::string KepGetHostPath(const char *Path);

// Like remove(3), rmdir(2) and chmod(2) on a host path: 0, or -1 with errno
// set.
int KepRemoveFile(const char *Path);
int KepRemoveDirectory(const char *Path);
int KepChangeFileMode(const char *Path, uint32_t Mode);
// Like rename(2) on host paths: the file at From takes the name To in one
// step, replacing what To named, so a reader sees the old file or the new
// one and never a part; a symbolic link at To is replaced, never followed.
// 0, or -1 with errno set.
int KepRenameFile(const char *From, const char *To);
// Whether a new file may take the host path's name: nothing is there, or a
// regular file of this user with a single link (not a symbolic link, a
// directory, a FIFO or a device, and not a second name of another file).
bool KepIsReplaceableFile(const char *Path);

// Whether the host path names something that exists and that the process
// may read (access(2) with R_OK); says nothing about what kind of file it is.
bool KepIsPathReadable(const char *Path);
// Whether the host path names a directory itself, not a symbolic link to one
// or anything else.
bool KepIsPlainDirectory(const char *Path);
// Whether two host paths name one existing file (the same device and inode,
// whatever names or links lead there).
bool KepIsSameFile(const char *First, const char *Second);

// The system log, like openlog(3), syslog(3) with the text as it is, and
// closelog(3).
void KepOpenSystemLog(const char *Ident, int Option, int Facility);
void KepWriteSystemLog(int Priority, const char *Text);
void KepCloseSystemLog(void);
