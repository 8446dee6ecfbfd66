// The platform seam: every contact of the programs with the host operating
// system that depends on running on ESXi goes through these calls. One
// implementation talks to the real system (esxi_platform.cpp), the other
// to the simulated host (sim/). Code above the OS layer never calls the
// system for these services itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// ---- Identity --------------------------------------------------------------

// Kernel system name as uname reports it ("VMkernel" on ESXi). Copies at
// most size - 1 characters and terminates. 0 on success, -1 on failure.
int KepPlatGetSystemName(char *buffer, size_t size);

// Real user id of the process (0 is root).
uint32_t KepPlatGetRealUserId(void);

// Process id.
int32_t KepPlatGetProcessId(void);

// ---- Clock -----------------------------------------------------------------

// Current value of a clock in nanoseconds. Clock is KEP_PLAT_CLOCK_MONOTONIC
// or KEP_PLAT_CLOCK_REALTIME. 0 on success, -1 on failure.
#define KEP_PLAT_CLOCK_MONOTONIC 0
#define KEP_PLAT_CLOCK_REALTIME 1
int KepPlatGetClock(int clock, uint64_t *nanoseconds);

// Waits until the monotonic clock reads more than targetNanoseconds. On a
// real clock it sleeps to the target (only the last stretch, under 100
// microseconds, polls); it advances a virtual clock at once, in one step,
// when one is in force.
void KepPlatWaitUntil(uint64_t targetNanoseconds);

// Wall-clock seconds since the epoch (time()).
int64_t KepPlatGetWallTime(void);

// ---- Shell commands --------------------------------------------------------

// Runs a command through the shell, like system(): the wait status, or -1
// when the command could not be started.
int KepPlatRunCommand(const char *command);

// Runs a command through the shell with its standard output readable from
// the returned stream, like popen(command, "r"). Null on failure.
FILE *KepPlatOpenCommand(const char *command);

// Closes a stream of KepPlatOpenCommand and returns the command's wait
// status, like pclose(); -1 on failure.
int KepPlatCloseCommand(FILE *stream);

// ---- Host paths ------------------------------------------------------------

// Maps a path of the host (for example "/proc/bus/pci", "/etc/vmware/esx.conf",
// "/var/run/romsmith.pid") to the path the process opens. Relative paths and
// paths outside the host's system folders are returned unchanged.
std::string KepPlatHostPath(const char *path);

// Renames the file at host path from to host path to (both mapped as
// KepPlatHostPath maps them), like rename(2): a file already at to is
// replaced in one step, so a reader sees either the old file or the new one,
// never a part; a symbolic link at either name is renamed or replaced
// itself, never followed. 0 on success, -1 with errno set.
int KepPlatRenameFile(const char *from, const char *to);

// Writes the data of an open file descriptor through to storage, like
// fsync(2), so that a rename after it never publishes a file whose content
// is still only in memory. 0 on success, -1 with errno set.
int KepPlatSyncFile(int descriptor);

// Hands over a stream just opened for writing on path; the caller writes
// through the stream returned (and closes that one), which may be another
// stream over the same file. The real system returns the stream unchanged;
// the simulated host may put a full-disk fault between the writes and the
// file.
FILE *KepPlatAdoptWrittenFile(FILE *stream, const char *path);

// Hands over a stream just opened for reading on path, as the caller named
// it; the caller reads through the stream returned. The real system
// returns the stream unchanged; the simulated host counts the opens of
// each name for its run statistics.
FILE *KepPlatAdoptReadFile(FILE *stream, const char *path);

// Character devices of the legacy drivers (/dev/char/vmkdriver/<name>).
// Open returns a descriptor > 0, or -1 with errno set.
int KepPlatOpenDevice(const char *path, int flags);
// Like ioctl(2): -1 with errno set on failure.
int KepPlatDeviceIoctl(int descriptor, unsigned long request, void *argument);
int KepPlatCloseDevice(int descriptor);

// ---- System log --------------------------------------------------------------

void KepPlatOpenSystemLog(const char *ident, int option, int facility);
void KepPlatWriteSystemLog(int priority, const char *text);
void KepPlatCloseSystemLog(void);
