// The instance lock of the update tool: an advisory record lock on
// /var/run/romsmith.pid that keeps concurrent runs apart. A run without a
// location locks the whole file; a run for one PCI segment and bus locks the
// single byte at segment * 65536 + bus, so runs for different buses can work
// side by side ("parallel update mode").
#pragma once

#include <cstdint>

// Host path of the lock file.
#define JUP_LOCK_FILE_PATH "/var/run/romsmith.pid"

// Result of a lock or unlock that failed (the tool's exit code for it).
#define JUP_LOCK_INSTANCE_ERROR 15u

// Takes the lock without waiting. Location is the validated "SS:BBB" text of
// -location, or null for a run over every device. 0 when the lock is held,
// 15 when another run holds a conflicting lock or the lock cannot be taken.
[[nodiscard]] uint32_t JupLockInstance(const char *Location);

// Releases the lock and closes the lock file. 0, or 15 when the unlock
// request fails (also when no lock was taken); the file is closed either way.
[[nodiscard]] uint32_t JupUnlockInstance(void);

// JupLockInstance on a lock file at Path, a path the process opens as it is
// (the public call passes the mapped host path). For tests.
[[nodiscard]] uint32_t _JupLockInstanceAtPath(const char *Path, const char *Location);

// Whether a refused lock request (its errno) means another run holds a
// conflicting lock, as opposed to a failure of the request itself.
bool _JupIsLockHeldElsewhere(int Error);
