// Controls of the simulated host that tests use directly (the programs only
// see the platform seam).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Virtual monotonic clock: while on, the seam's clock reads virtual time and
// every wait advances it at once instead of spinning.
void SimClockUseVirtual(bool on);
bool SimClockIsVirtual(void);
uint64_t SimClockNow(void);
// The seam's monotonic clock in nanoseconds: the virtual clock while it is
// on, else the real one. Emulated hardware that works for a while measures
// that while on it, so that it ends on either clock.
uint64_t SimClockSeamNow(void);
// Work done at every wait on the virtual clock (null: none): a test's
// stand-in for what another host does meanwhile, such as the responder at
// the other end of a cable. Waits within the work do not call it again.
void SimClockOnWait(void (*work)(void *), void *argument);
// Number of waits served since the virtual clock was switched on.
uint64_t SimClockWaitCount(void);
// Nanoseconds the process was asked to sleep on the real clock: the sum,
// over its waits, of the time from the start of each wait to its deadline.
uint64_t SimClockRealWaitNanoseconds(void);
// Where the time of those waits went: slept, spun (reading the clock), and
// the count of sleeps.
void SimClockRealWaitSpent(uint64_t *sleptNanoseconds, uint64_t *spunNanoseconds, uint64_t *sleeps);

// Scripted shell: a command whose text equals `command` exits with
// `exitStatus` (the exit code, not a wait status) and prints `output`.
void SimShellSetAnswer(const std::string &command, int exitStatus, const std::string &output);
void SimShellClearAnswers(void);
// Commands run since the last clear, in order.
std::vector<std::string> SimShellHistory(void);

// ---- Hosts --------------------------------------------------------------------
// A host is a directory holding host.ini (its description) and the files and
// adapter state derived from it. The host in use is the one given to
// SimHostUse, else the directory named by KEP_SIMHOST, else the default host
// (created on first use under SimHostDefaultDirectory()).

// Creates a host in directory (made with mode 0700 when missing; it must not
// hold a host yet) from a description (empty: the built-in default). False
// with a reason.
bool SimHostCreate(const std::string &directory, const std::string &description, std::string *error);

// Uses directory as the host from now on and loads it; an empty directory
// returns to KEP_SIMHOST or the default host. False with a reason when the
// host cannot be loaded.
bool SimHostUse(const std::string &directory, std::string *error = nullptr);

// Forgets the loaded host and every per-process state of the simulation (open
// interfaces and devices, fault counters, link states); the next call of the
// seam loads the host again, so state a run left in its files is seen.
void SimHostReload(void);

// Directory of the host in use (loads it); empty when none could be prepared.
std::string SimHostDirectory(void);

// Where the default host lives: $XDG_STATE_HOME/kep-simhost, else
// $HOME/.local/state/kep-simhost, else /tmp/kep-simhost-<uid>.
std::string SimHostDefaultDirectory(void);
std::string SimHostDefaultDescription(void);

// Sets a fault switch in directory/host.ini ("off" removes it); takes effect
// at the next load. False with a reason for an unknown switch or bad value.
bool SimHostSetFault(const std::string &directory, const std::string &name, const std::string &value,
                     std::string *error);
