// Run statistics of the simulated adapters, for measuring what a program
// asks of the firmware: with KEP_SIMHOST_STATS set in a program's
// environment, each device still in use at the end of the run adds one
// line to <host>/state/<adapter>/run_stats.txt with the firmware commands
// and the base-driver NVM requests it received and the register accesses it
// served. `simhost stats DIR` sums
// them per adapter. Each such run also adds one line to
// <host>/state/run_waits.txt with the microseconds it was asked to wait on
// the real clock, how many of them it slept and spun, and its count of
// sleeps, which `simhost stats` sums on a last "host" line (so that what a
// run costs outside the waits it must sit through, and what its waits cost
// the processor, can be told).
// It also adds to <host>/state/run_opens.txt one line per file the run
// opened for reading through the OS layer: "<opens> <name as opened>".
// Without the variable nothing is recorded.
#pragma once

#include <string>

struct SimDevice;

#define SIM_RUN_STATS_VARIABLE "KEP_SIMHOST_STATS"
#define SIM_RUN_STATS_FILE "run_stats.txt"
#define SIM_RUN_WAITS_FILE "run_waits.txt"
#define SIM_RUN_OPENS_FILE "run_opens.txt"

// Whether the variable is set.
bool SimRunStatsWanted(void);
// Adds the device's line when the variable is set.
void SimRunStatsRecord(SimDevice *device);
// Adds the process's line of real-clock waits when the variable is set.
void SimRunStatsRecordWaits(void);
// Counts one open for reading of the file of that name.
void SimRunStatsCountOpen(const char *path);
// Adds the process's lines of opens for reading when the variable is set.
void SimRunStatsRecordOpens(void);
// One line per adapter of the host in directory: "NAME runs R
// fw_commands C nvm_requests N" (with " register_accesses A" when runs
// counted them), then, when runs recorded their waits,
// "host runs R waited_ms W" and, when runs told where their waits went,
// "host waited_us U slept_us S spun_us P sleeps N"; false (with the reason) when the host
// description cannot be read.
bool SimRunStatsList(const std::string &directory, std::string *listing, std::string *error);
