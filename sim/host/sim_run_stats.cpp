// Run statistics of the simulated adapters (sim_run_stats.h).
#include "sim_run_stats.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "sim_device.h"
#include "sim_device_state.h"
#include "sim_control.h"
#include "sim_fw_common.h"
#include "sim_host.h"

// The test is for a null pointer, so a variable set to empty text counts as set too.
bool SimRunStatsWanted(void) { return std::getenv(SIM_RUN_STATS_VARIABLE) != nullptr; }

void SimRunStatsRecord(SimDevice *device)
{
    if (!SimRunStatsWanted()) {
        return;
    }
    // A device with no state or no firmware still gets its line, with 0 commands, so that the run
    // is counted by SimRunStatsList.
    uint64_t commands = 0;
    if (device->state != nullptr && device->state->firmware != nullptr) {
        for (const auto &[opcode, count] : device->state->firmware->commandCounts) {
            commands += count;
        }
    }
    std::string path = SimDeviceStateFile(*device->adapter, SIM_RUN_STATS_FILE);
    // Append mode keeps the lines of earlier runs. When the file cannot be opened, the line is
    // dropped and the caller is not told.
    FILE *file = std::fopen(path.c_str(), "a");
    if (file != nullptr) {
        // SimRunStatsList reads these fields by position, so their order must stay commands, NVM
        // requests, register accesses.
        std::fprintf(file, "%" PRIu64 " %" PRIu64 " %" PRIu64 "\n", commands, device->nvmRequests,
                     device->registerAccesses);
        std::fclose(file);
    }
}

void SimRunStatsRecordWaits(void)
{
    // The file belongs to the host and not to one adapter, so without a loaded host there is
    // nowhere to write.
    if (!SimRunStatsWanted() || SimHostIfLoaded() == nullptr) {
        return;
    }
    const std::string path = SimHostFile(std::string("state/") + SIM_RUN_WAITS_FILE);
    FILE *file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
    if (file != nullptr) {
        uint64_t slept = 0, spun = 0, sleeps = 0;
        SimClockRealWaitSpent(&slept, &spun, &sleeps);
        // The clock counts in nanoseconds and the file in microseconds. Each division drops its
        // remainder (1999 ns gives 1), so slept and spun may add up to slightly less than their
        // true sum.
        std::fprintf(file, "%" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", SimClockRealWaitNanoseconds() / 1000u,
                     slept / 1000u, spun / 1000u, sleeps);
        std::fclose(file);
    }
}

namespace {
// Opens for reading per name, in the order of the names. Never destroyed:
// the run's end records them from an exit handler.
std::map<std::string, uint64_t> &Opens()
{
    static auto *opens = new std::map<std::string, uint64_t>();
    return *opens;
}
} // namespace

void SimRunStatsCountOpen(const char *path)
{
    // A null path must be turned away here, because it cannot become the std::string key of the
    // map. A name seen for the first time starts at 0 and becomes 1.
    if (path != nullptr && SimRunStatsWanted()) {
        Opens()[path]++;
    }
}

void SimRunStatsRecordOpens(void)
{
    // With no opens counted the function leaves before fopen, which would otherwise create an
    // empty file.
    if (!SimRunStatsWanted() || SimHostIfLoaded() == nullptr || Opens().empty()) {
        return;
    }
    const std::string path = SimHostFile(std::string("state/") + SIM_RUN_OPENS_FILE);
    FILE *file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
    if (file != nullptr) {
        for (const auto &[name, count] : Opens()) {
            std::fprintf(file, "%" PRIu64 " %s\n", count, name.c_str());
        }
        std::fclose(file);
    }
    // The counts are dropped even when the file could not be opened. A second call in the same run
    // therefore adds no line twice.
    Opens().clear();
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
        // The result is not checked: an adapter whose file cannot be read is no error and still
        // gets its line in the listing.
        SimReadFile(directory + "/state/" + adapter.name + "/" + SIM_RUN_STATS_FILE, &text);
        // One line per run: firmware commands, NVM requests and (from runs
        // that counted them) register accesses.
        std::istringstream lines(text);
        std::string line;
        uint64_t runs = 0, commands = 0, requests = 0, accesses = 0;
        bool counted = false;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            uint64_t c = 0, r = 0, a = 0;
            // A line without two leading numbers is skipped and does not count as a run.
            if (!(fields >> c >> r)) {
                continue;
            }
            runs++;
            commands += c;
            requests += r;
            // The third number is optional. Lines "10 2" and "5 1 40" give runs 2, fw_commands 15,
            // nvm_requests 3 and register_accesses 40; with the first line alone the last field
            // would be left out.
            if (fields >> a) {
                counted = true;
                accesses += a;
            }
        }
        out << adapter.name << " runs " << runs << " fw_commands " << commands << " nvm_requests " << requests;
        if (counted) {
            out << " register_accesses " << accesses;
        }
        out << "\n";
    }
    std::string waits;
    if (SimReadFile(directory + "/state/" + SIM_RUN_WAITS_FILE, &waits)) {
        // One line per run: microseconds asked for, slept and spun, and
        // the count of sleeps (a line of one number, as older runs wrote
        // them, holds the milliseconds asked for).
        std::istringstream lines(waits);
        std::string line;
        uint64_t runs = 0, asked = 0, slept = 0, spun = 0, sleeps = 0;
        bool spent = false;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            uint64_t a = 0, s = 0, p = 0, n = 0;
            if (!(fields >> a)) {
                continue;
            }
            runs++;
            // All four numbers are needed for the new form; anything shorter is taken as
            // milliseconds. Lines "1500 1000 400 3" and "2" give asked = 1500 + 2000 = 3500,
            // printed as waited_ms 3, while slept, spun and sleeps come from the first line alone.
            if (fields >> s >> p >> n) {
                spent = true;
                asked += a;
                slept += s;
                spun += p;
                sleeps += n;
            } else {
                asked += a * 1000u;
            }
        }
        out << "host runs " << runs << " waited_ms " << asked / 1000u << "\n";
        if (spent) {
            out << "host waited_us " << asked << " slept_us " << slept << " spun_us " << spun << " sleeps " << sleeps
                << "\n";
        }
    }
    *listing = out.str();
    return true;
}
