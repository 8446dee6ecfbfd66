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
// Number of waits served since the virtual clock was switched on.
uint64_t SimClockWaitCount(void);

// Scripted shell: a command whose text equals `command` exits with
// `exitStatus` (the exit code, not a wait status) and prints `output`.
void SimShellSetAnswer(const std::string &command, int exitStatus, const std::string &output);
void SimShellClearAnswers(void);
// Commands run since the last clear, in order.
std::vector<std::string> SimShellHistory(void);
