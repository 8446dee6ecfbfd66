// The two passes after the update loop at program level, through the test
// family program (tests/programs/test_family_filler.cpp):
// - the opt-in: an adapter whose NVM carries security revisions (bytes 0x0B
//   and 0x0C) can have its minimum security revision raised with
//   -optinminsrev; the access layer refuses the request for this family,
//   and the run must end with the opt-in error (30);
// - the VPD rewrite from the VPD template of the FLB file named as the
//   option-ROM image: an FLB file with VPD data but no option-ROM
//   combination is refused at the rewrite, and the run must end with 23.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flb_fixture.h"
#include "kepvendorid.h"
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

// What the log holds from the VPD pass's first line to the end of the pass.
std::string VpdSection(const std::string &Log)
{
    size_t from = Log.find("Update VPD with VPD template\n");
    size_t to = Log.find("Checking update availability", from);
    if (from == std::string::npos) {
        return std::string();
    }
    return Log.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

const WYX_4PART_DEVICE_ID kT1 = {KEP_VENDOR_ID, TEST_FAMILY_DEVICE_ID, 0x8086, 0x0002};

// An FLB file without an option-ROM combination: a PXE component for the
// test family's adapters and a VPD data component for the devices given.
std::string FlbWithVpdData(const std::vector<WYX_4PART_DEVICE_ID> &Devices)
{
    constexpr uint32_t kVpdDataType = 0x800000;
    flbfixture::Component vpd = {WYX_IMAGE_TYPE_PXE, Devices, "vpd"};
    vpd.MaskOverride = kVpdDataType;
    std::vector<uint8_t> flb =
        flbfixture::BuildFlb({{WYX_IMAGE_TYPE_PXE, {kT1}, "pxe"}, vpd});
    return std::string(flb.begin(), flb.end());
}

using AfterUpdate = TestFamilyUpdate;

const char kSkipped[] = "\tSkipping update minimum security revisions.\n";
const char kOptInFailed[] = "\tMinimum security revision update fail.\n";

// The first adapter runs revision 2 over a minimum of 1; the second carries
// no revisions and holds the image already. The image keeps the first
// adapter's own bytes, so its update itself succeeds.
TEST_F(AfterUpdate, FailedOptInEndsTheRunWith30)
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
        ProgramRun run = RunConfigured(row.Options);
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
TEST_F(AfterUpdate, NothingToRaiseIsNoFailure)
{
    const std::string before = WithSrevs(Nvm(0x80001000, 'a'), 2, 2);
    SetDevice(0, before);
    Configure(before);
    ProgramRun run = RunConfigured({"-optinminsrev"});
    EXPECT_EQ(0, run.ExitCode);
    EXPECT_EQ(std::string("Update security revisions\n") + kFirst + kSkipped + kSecond + kSkipped,
              OptInSection(Log()))
        << Log();
    EXPECT_EQ(before, Device(0));
}

const char kVpdSkipped[] = "\tSkipping VPD update with VPD template.\n";
const char kVpdFailed[] = "\tVPD update with VPD template started.\n"
                          "Error:   \tVPD update with VPD template failed.\n";

// VPD data for the devices waits for the VPD pass, which refuses the FLB
// file: the pass reports each device and the run ends with 23, also over a
// failed opt-in (the VPD failure is the last word). Without the FLB file
// the pass has nothing to do. The devices hold the configured NVM image
// already, and this family does not write the option ROM.
TEST_F(AfterUpdate, FailedVpdUpdateEndsTheRunWith23)
{
    const std::string before = WithSrevs(Nvm(0x80001000, 'a'), 1, 2);
    WriteFile(m_work.Path() + "/vpd.flb", FlbWithVpdData({kT1}));
    const struct {
        const char *Name;
        const char *OromLine;
        std::vector<std::string> Options;
        int ExitCode;
        std::string Pass;
    } rows[] = {
        {"VPD data for the devices", "OROM IMAGE: vpd.flb\n", {"-u"}, 23,
         std::string("Update VPD with VPD template\n") + kFirst + kVpdFailed + kSecond + kVpdFailed},
        {"and a failed opt-in", "OROM IMAGE: vpd.flb\n", {"-u", "-optinminsrev"}, 23,
         std::string("Update VPD with VPD template\n") + kFirst + kVpdFailed + kSecond + kVpdFailed},
        {"no FLB file", "", {"-u"}, 0,
         std::string("Update VPD with VPD template\n") + kFirst + kVpdSkipped + kSecond + kVpdSkipped},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        SetDevice(0, before);
        Configure(before, row.OromLine);
        ProgramRun run = RunConfigured(row.Options);
        EXPECT_EQ(row.ExitCode, run.ExitCode);
        EXPECT_EQ(kBanner, run.Out);
        std::string log = Log();
        EXPECT_EQ(row.Pass, VpdSection(log)) << log;
        EXPECT_EQ(before, Device(0));
    }
}

}  // namespace
