// The opt-in pass at program level, through the test family program: an
// adapter whose NVM carries security revisions (bytes 0x0B and 0x0C, see
// tests/programs/test_family_filler.cpp) can have its minimum security
// revision raised with -optinminsrev; the access layer refuses the request
// for this family, and the run must end with the opt-in error (30).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_family_host.h"

namespace {

using namespace testfamily;

constexpr size_t kMinSrev = 0x0B;
constexpr size_t kSrev = 0x0C;

// The test family's NVM with the minimum and current security revision of
// NVM module 0.
std::string WithSrevs(std::string Bytes, char Minimum, char Current)
{
    Bytes[kMinSrev] = Minimum;
    Bytes[kSrev] = Current;
    return Bytes;
}

// What the log holds from the opt-in pass's first line to the VPD pass.
std::string OptInSection(const std::string &Log)
{
    size_t from = Log.find("Update security revisions\n");
    size_t to = Log.find("Update VPD with VPD template\n");
    if (from == std::string::npos) {
        return std::string();
    }
    return Log.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

class OptIn : public TestFamilyUpdate {
protected:
    ProgramRun RunWith(std::vector<std::string> Arguments)
    {
        for (const char *more : {"-c", "update.cfg", "-l", "update.log"}) {
            Arguments.push_back(more);
        }
        return RunProgram(KEP_TEST_FLASHWRIGHT_FAMILY, Arguments, FlashwrightOptions(m_work.Path(), false));
    }
};

const char kSkipped[] = "\tSkipping update minimum security revisions.\n";
const char kOptInFailed[] = "\tMinimum security revision update fail.\n";

// The first adapter runs revision 2 over a minimum of 1; the second carries
// no revisions and holds the image already. The image keeps the first
// adapter's own bytes, so its update itself succeeds.
TEST_F(OptIn, FailedOptInEndsTheRunWith30)
{
    const std::string before = WithSrevs(Nvm(0x80001000, 'a'), 1, 2);
    const std::string image = WithSrevs(Nvm(0x80002000, 'b'), 1, 2);
    const struct {
        const char *Name;
        std::vector<std::string> Options;
        int ExitCode;
        std::string OptInLog;
        bool Updated;
    } rows[] = {
        // The update runs, then the opt-in of the first device fails.
        {"-u -optinminsrev", {"-u", "-optinminsrev"}, 30,
         std::string("Update security revisions\n") + kFirst + kOptInFailed + kSecond + kSkipped, true},
        // The opt-in alone: no update pass.
        {"-optinminsrev", {"-optinminsrev"}, 30,
         std::string("Update security revisions\n") + kFirst + kOptInFailed + kSecond + kSkipped, false},
        // Without the option the opt-in is not asked for.
        {"-u", {"-u"}, 0, std::string("Update security revisions\n") + kFirst + kSkipped + kSecond + kSkipped, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        SetDevice(0, before);
        SetDevice(1, Nvm(0x80002000, 'b', 2));
        Configure(image);
        ProgramRun run = RunWith(row.Options);
        EXPECT_EQ(row.ExitCode, run.ExitCode);
        EXPECT_EQ(kBanner, run.Out);
        std::string log = Log();
        EXPECT_EQ(row.OptInLog, OptInSection(log)) << log;
        EXPECT_EQ(row.Updated, log.find("\nUpdate\n") != std::string::npos) << log;
        EXPECT_EQ(row.Updated ? image : before, Device(0));
    }
}

// A device whose revision is not above its minimum has nothing to opt in:
// -optinminsrev ends with 0 (the devices hold the configured image).
TEST_F(OptIn, NothingToRaiseIsNoFailure)
{
    const std::string before = WithSrevs(Nvm(0x80001000, 'a'), 2, 2);
    SetDevice(0, before);
    Configure(before);
    ProgramRun run = RunWith({"-optinminsrev"});
    EXPECT_EQ(0, run.ExitCode);
    EXPECT_EQ(std::string("Update security revisions\n") + kFirst + kSkipped + kSecond + kSkipped,
              OptInSection(Log()))
        << Log();
    EXPECT_EQ(before, Device(0));
}

}  // namespace
