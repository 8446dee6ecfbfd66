// Run statistics of the simulated adapters (sim_run_stats.h).
#include "sim_run_stats.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "sim_device.h"
#include "sim_device_state.h"
#include "sim_control.h"
#include "sim_fw_common.h"
#include "sim_host.h"

bool SimRunStatsWanted(void) { return std::getenv(SIM_RUN_STATS_VARIABLE) != nullptr; }

void SimRunStatsRecord(SimDevice *device)
{
    if (!SimRunStatsWanted()) {
        return;
    }
    uint64_t commands = 0;
    if (device->state != nullptr && device->state->firmware != nullptr) {
        for (const auto &[opcode, count] : device->state->firmware->commandCounts) {
            commands += count;
        }
    }
    std::string path = SimDeviceStateFile(*device->adapter, SIM_RUN_STATS_FILE);
    FILE *file = std::fopen(path.c_str(), "a");
    if (file != nullptr) {
        std::fprintf(file, "%" PRIu64 " %" PRIu64 "\n", commands, device->nvmRequests);
        std::fclose(file);
    }
}

void SimRunStatsRecordWaits(void)
{
    if (!SimRunStatsWanted() || SimHostIfLoaded() == nullptr) {
        return;
    }
    const std::string path = SimHostFile(std::string("state/") + SIM_RUN_WAITS_FILE);
    FILE *file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
    if (file != nullptr) {
        std::fprintf(file, "%" PRIu64 "\n", SimClockRealWaitNanoseconds() / 1000000u);
        std::fclose(file);
    }
}

bool SimRunStatsList(const std::string &directory, std::string *listing, std::string *error)
{
    SimHost host;
    if (!SimHostReadDescription(directory, &host, error)) {
        return false;
    }
    std::ostringstream out;
    for (const auto &adapter : host.adapters) {
        std::string text;
        SimReadFile(directory + "/state/" + adapter.name + "/" + SIM_RUN_STATS_FILE, &text);
        std::istringstream lines(text);
        uint64_t runs = 0, commands = 0, requests = 0, c = 0, r = 0;
        while (lines >> c >> r) {
            runs++;
            commands += c;
            requests += r;
        }
        out << adapter.name << " runs " << runs << " fw_commands " << commands << " nvm_requests " << requests
            << "\n";
    }
    std::string waits;
    if (SimReadFile(directory + "/state/" + SIM_RUN_WAITS_FILE, &waits)) {
        std::istringstream lines(waits);
        uint64_t runs = 0, milliseconds = 0, w = 0;
        while (lines >> w) {
            runs++;
            milliseconds += w;
        }
        out << "host runs " << runs << " waited_ms " << milliseconds << "\n";
    }
    *listing = out.str();
    return true;
}
