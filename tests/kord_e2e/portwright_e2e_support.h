// What the end-to-end runs of portwright share.
#pragma once

#include <string>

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
