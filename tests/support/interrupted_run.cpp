#include "interrupted_run.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>

size_t DifferingBytes(const std::string &A, const std::string &B)
{
    size_t count = A.size() > B.size() ? A.size() - B.size() : B.size() - A.size();
    for (size_t i = 0; i < A.size() && i < B.size(); i++) {
        count += A[i] != B[i] ? 1 : 0;
    }
    return count;
}

bool ProgramEnded(const RunningProgram &Program)
{
    if (Program.Pid() <= 0) {
        return true;
    }
    siginfo_t info = {};
    // WNOWAIT leaves an ended program to be waited for again by Finish; a
    // program that ended but was not reaped still answers kill(pid, 0).
    if (waitid(P_PID, static_cast<id_t>(Program.Pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return true;
    }
    return info.si_pid != 0;
}

void WatchRuns(const std::vector<WatchedRun *> &Runs, std::chrono::steady_clock::duration Limit)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<WatchedRun *> waiting = Runs;
    while (!waiting.empty() && std::chrono::steady_clock::now() - start < Limit) {
        useconds_t rest = 0;
        for (auto at = waiting.begin(); at != waiting.end();) {
            WatchedRun &run = **at;
            // Ended first, then the point: a point seen after the end is
            // what the whole run left, not a point it was stopped at.
            if (ProgramEnded(*run.Program)) {
                at = waiting.erase(at);
                continue;
            }
            if (run.Reached()) {
                run.PointReached = true;
                if (run.KillAtPoint) {
                    kill(run.Program->Pid(), SIGKILL);
                }
                at = waiting.erase(at);
                continue;
            }
            rest = std::max(rest, run.Rest);
            ++at;
        }
        if (rest != 0) {
            usleep(rest);
        }
    }
}
