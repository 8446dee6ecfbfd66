// What the end-to-end runs of portwright share.
#pragma once

#include <string>
#include <vector>

#include "program_runner.h"

// What a run printed after the banner (its first four lines).
inline std::string PortwrightAfterBanner(const ProgramRun &Run)
{
    size_t position = 0;
    for (int line = 0; line < 4 && position != std::string::npos; line++) {
        position = Run.Out.find('\n', position);
        if (position != std::string::npos) {
            position++;
        }
    }
    return position == std::string::npos ? std::string() : Run.Out.substr(position);
}

// Runs portwright in Work, without the access layer's debug variables; with
// DebugLog the tool writes its debug log kord.log there (mask 0xFF).
inline ProgramRun RunPortwright(const TempDirectory &Work, const std::vector<std::string> &Arguments,
                                bool DebugLog = false)
{
    ProgramOptions options;
    options.WorkingDirectory = Work.Path();
    options.UnsetVariables = {"MOX_DEBUG_LOG", "MOX_DEBUG_SYSLOG"};
    if (DebugLog) {
        options.SetVariables = {{"KORD_DEBUG_LOG", "0xFF"}};
    } else {
        options.UnsetVariables.push_back("KORD_DEBUG_LOG");
    }
    return RunProgram(KEP_TEST_PORTWRIGHT, Arguments, options);
}
