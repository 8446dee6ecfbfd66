// Firmware services of the 100-gigabit module: the version text against the
// simulated firmware, and the debug mark and the API check against a fake
// firmware that answers any version.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "debug_capture.h"
#include "kepadminq.h"
#include "kepstatus.h"
#include "sivo_fake_csr.h"
#include "sivo_fwsvc.h"
#include "sivo_sim_adapter.h"

namespace {

// The fake firmware answers 0x0001 with this firmware and API version.
void AnswerVersion(FakeCsrDevice &Device, uint8_t FwMajor, uint8_t FwMinor, uint8_t ApiMajor, uint8_t ApiMinor,
                   uint8_t ApiPatch)
{
    // The lambda copies the five version bytes, so it stays valid after this function returns. It
    // doesn't look at the opcode: any command sent through the device gets these bytes written at
    // parameter offsets 9, 10 and 13 to 15.
    Device.Handler = [=](KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &) {
        KepAdminQSetParameter8(&Desc, 9, FwMajor);
        KepAdminQSetParameter8(&Desc, 10, FwMinor);
        KepAdminQSetParameter8(&Desc, 13, ApiMajor);
        KepAdminQSetParameter8(&Desc, 14, ApiMinor);
        KepAdminQSetParameter8(&Desc, 15, ApiPatch);
    };
}

} // namespace

TEST(SivoFirmwareServices, VersionTextOfTheSimulatedFirmware)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    char text[SIVO_FW_VERSION_TEXT_SIZE] = {};
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetFirmwareVersion(device.Handle(), text));
    // The text ends with a space after the patch number; a debug mark, when there is one, is
    // appended right behind it.
    EXPECT_STREQ("FW:7.3 API:1.7.9 ", text);
    EXPECT_EQ(1u, device.Commands(0x0001) - 1); // one more than the fixture's own query
}

TEST(SivoFirmwareServices, DebugFirmwareIsMarkedInTheVersionText)
{
    FakeCsrDevice device;
    AnswerVersion(device, 2, 40, 1, 5, 3);
    // With the version answer in place, this register value is what adds "DBG" to the text. The
    // minor version 40 also shows that the numbers are printed in decimal.
    device.SetReg(0x75750, 0x1);
    char text[SIVO_FW_VERSION_TEXT_SIZE] = {};
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetFirmwareVersion(device.Record(), text));
    EXPECT_STREQ("FW:2.40 API:1.5.3 DBG", text);
}

TEST(SivoFirmwareServices, FailedVersionQueryLeavesAnEmptyText)
{
    FakeCsrDevice device;
    device.Handler = [](KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &) {
        // Only the version query is failed, by firmware return value 5; any other opcode keeps its
        // descriptor unchanged.
        if (KepAdminQGetOpcode(&Desc) == 0x0001) {
            KepAdminQSetReturnValue(&Desc, 5);
        }
    };
    // The old content proves that the call itself empties the buffer on failure, so a caller that
    // ignores the status prints nothing stale.
    char text[SIVO_FW_VERSION_TEXT_SIZE] = "stale";
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, _KepSivoGetFirmwareVersion(device.Record(), text));
    EXPECT_STREQ("", text);
}

TEST(SivoFirmwareServices, OnlyTheApiMajorVersionIsChecked)
{
    struct Case {
        uint8_t Major, Minor, Patch;
        KEP_STATUS Expected;
    };
    // The software expects API 1.5. Minor versions below it (1.0) and above it (1.9, and 1.255 as
    // the uint8_t limit) all pass, while major 2 is refused even at 2.0.0.
    const Case cases[] = {
        {1, 9, 0, KEP_SUCCESS},
        {1, 0, 0, KEP_SUCCESS},
        {1, 255, 255, KEP_SUCCESS},
        {2, 0, 0, KEP_STATUS_FW_MAJOR_API_NEWER},
        {3, 1, 0, KEP_STATUS_FW_MAJOR_API_NEWER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.Major) + "." + std::to_string(c.Minor) + "." + std::to_string(c.Patch));
        FakeCsrDevice device;
        AnswerVersion(device, 1, 2, c.Major, c.Minor, c.Patch);
        // The capture has to exist before the check runs, because the assertions below read the
        // messages the check prints.
        DebugCapture capture(0x10000u);
        EXPECT_EQ(c.Expected, _KepSivoCheckFwApiSupport(device.Record()));
        const std::string log = capture.Text();
        const bool refused = c.Expected != KEP_SUCCESS;
        // Comparing two booleans tests both directions: the message must appear for major 2 and 3
        // and must be absent for the accepted versions.
        EXPECT_EQ(refused, log.find("The application for the device stopped because the NVM image is newer than "
                                    "the expected.\nYou must install the most recent version of the network "
                                    "software.\n") != std::string::npos);
        // This line is expected for accepted and refused versions alike. It carries major and
        // minor but not the patch number.
        char detected[96];
        snprintf(detected, sizeof(detected), "Detected AQ API version: %d.%d, SW supported version: 1.5.\n", c.Major,
                 c.Minor);
        EXPECT_NE(std::string::npos, log.find(detected)) << log;
    }
}
