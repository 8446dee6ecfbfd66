// Runs that a test cuts short on purpose: a program started in the
// background, the point of its run the test waits for (a file it leaves, a
// share of the flash it changed), and a SIGKILL once the point came, or
// nothing when the run is to end by itself (a power cut the simulated host
// injects). Several runs are watched together, so that runs of minutes each
// on hosts of their own take the time of the longest.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "program_runner.h"

// Bytes at which A and B differ, and the bytes one has beyond the other.
size_t DifferingBytes(const std::string &A, const std::string &B);

struct WatchedRun {
    std::unique_ptr<RunningProgram> Program;
    // Whether the run got to its point; asked while the program still runs.
    std::function<bool()> Reached;
    // SIGKILL once the point came; else the run is left to end by itself.
    bool KillAtPoint = true;
    // Rest after each look at the point, leaving the run the processor when
    // a look is slow (reading a whole flash) next to what it waits for.
    useconds_t Rest = 0;
    // Set by WatchRuns: the point came while the program still ran.
    bool PointReached = false;
};

// Whether the program has ended (it is not reaped: Finish still gives its
// exit code).
bool ProgramEnded(const RunningProgram &Program);

// Looks at every run in turn until each one reached its point or ended, or
// Limit passed: a run whose point came is killed when it asks for that. The
// runs are then finished by the caller (RunningProgram::Finish).
void WatchRuns(const std::vector<WatchedRun *> &Runs, std::chrono::steady_clock::duration Limit);
