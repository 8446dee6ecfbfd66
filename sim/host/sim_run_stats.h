// Run statistics of the simulated adapters, for measuring what a program
// asks of the firmware: with KEP_SIMHOST_STATS set in a program's
// environment, each device still in use at the end of the run adds one
// line to <host>/state/<adapter>/run_stats.txt with the firmware commands
// and the base-driver NVM requests it received. `simhost stats DIR` sums
// them per adapter. Without the variable nothing is recorded.
#pragma once

#include <string>

struct SimDevice;

#define SIM_RUN_STATS_VARIABLE "KEP_SIMHOST_STATS"
#define SIM_RUN_STATS_FILE "run_stats.txt"

// Whether the variable is set.
bool SimRunStatsWanted(void);
// Adds the device's line when the variable is set.
void SimRunStatsRecord(SimDevice *device);
// One line per adapter of the host in directory: "NAME runs R
// fw_commands C nvm_requests N"; false (with the reason) when the host
// description cannot be read.
bool SimRunStatsList(const std::string &directory, std::string *listing, std::string *error);
