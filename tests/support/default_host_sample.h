// The sample of the default host as a newcomer's runs use it: the
// configuration and images that simhost sample writes into a test's work
// folder, and the default host that the first run of flashwright creates
// below that folder (XDG_STATE_HOME).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "program_runner.h"
#include "sim_update_run.h"

// Writes the sample into Work/sample; false (with simhost's reason) when it
// could not.
inline bool MakeDefaultHostSample(const TempDirectory &Work, std::string *Error)
{
    ProgramRun made = RunProgram(KEP_TEST_SIMHOST, {"sample", Work.Path() + "/sample"});
    *Error = made.Err;
    return made.ExitCode == 0;
}

// Puts the default host that a first run created below Work on the virtual
// clock, so that an update's waits take no minutes of real time.
inline void UseVirtualClockOnDefaultHost(const TempDirectory &Work)
{
    std::string text = Work.Read("state/kep-simhost/host.ini");
    ASSERT_NE(std::string::npos, text.find("[host]\n"));
    text.replace(text.find("[host]\n"), 7, "[host]\nvirtual_clock = yes\n");
    std::ofstream(Work.Path() + "/state/kep-simhost/host.ini", std::ios::binary) << text;
}

// The table of a run after the sample's update: every adapter at the version
// of its sample image, up to date.
inline void ExpectSampleTableUpToDate(const std::string &Out)
{
    ExpectLines(Out, {"01) 100 Gigabit Ethernet Controller     4.50(4.32)   1592 00:059 Up to date    \n",
                      "02) 40 Gigabit Ethernet Controller Z35  6.02(6.02)   1572 00:094 Up to date    \n",
                      "03) 10 Gigabit Ethernet Controller J46  1.57(1.39)   1528 00:175 Up to date    \n",
                      "04) Gigabit Ethernet Controller Q61     2.02(2.02)   1EF0 00:216 Up to date    \n"});
}
