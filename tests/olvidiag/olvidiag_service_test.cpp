// The 1-gigabit FIFO and link tests through the library's dispatcher and the
// firmware interface test through its entry: each passes on a healthy
// emulator and fails under the fault of what it checks.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "broxentries.h"
#include "broxtestids.h"
#include "kepstatus.h"
#include "olvidiag_fixture.h"

namespace {


// clang-format off
constexpr OlviDiagCase kFifoCases[] = {
    {"Q19", 0x1D10, "", KEP_SUCCESS},
    {"Q39", 0x1DF0, "", KEP_SUCCESS},
    {"Q36", 0x1DC0, "", KEP_SUCCESS},
    // A packet-buffer dword with a stuck bit.
    {"Q19StuckDword", 0x1D10, "stuck_register_bit = 0x10040", BROX_STATUS_FIFO_TEST_FAILED},
    {"Q39StuckDword", 0x1DF0, "stuck_register_bit = 0x10000", BROX_STATUS_FIFO_TEST_FAILED},
};
// The link test waits for the link of the port (up unless the host says otherwise).
constexpr char kLinkDown[] = "link = Down\n";
constexpr OlviDiagCase kLinkCases[] = {
    {"Q19", 0x1D10, "", KEP_SUCCESS},
    {"Q61", 0x1EF0, "", KEP_SUCCESS},
    {"Q70", 0x1F30, "", KEP_SUCCESS},
    {"Q19NoLink", 0x1D10, "", BROX_STATUS_LINK_TEST_FAILED, nullptr, kLinkDown},
    {"Q61NoLink", 0x1EF0, "", BROX_STATUS_LINK_TEST_FAILED, nullptr, kLinkDown},
};
// The manageability firmware running in pass-through mode.
constexpr char kFirmware[] = "fw_mode = 2\n";
constexpr OlviDiagCase kFirmwareCases[] = {
    {"Q60", 0x1EE0, "", KEP_SUCCESS, nullptr, kFirmware},
    {"Q61", 0x1EF0, "", KEP_SUCCESS, nullptr, kFirmware},
    {"Q70", 0x1F30, "", KEP_SUCCESS, nullptr, kFirmware},
    // The firmware never answers the command.
    {"Q60NoAnswer", 0x1EE0, "hi_no_answer = always", KEP_STATUS_HOST_INTERFACE_COMMAND_FAILED, nullptr, kFirmware},
    {"Q61NoAnswer", 0x1EF0, "hi_no_answer = always", KEP_STATUS_HOST_INTERFACE_COMMAND_FAILED, nullptr, kFirmware},
    // Without a running firmware there is no interface to test.
    {"Q61NoFirmware", 0x1EF0, "hi_no_answer = always", KEP_SUCCESS},
    {"Q19", 0x1D10, "", KEP_SUCCESS},
};
// clang-format on

class OlviFifoTest : public OlviDiagTest, public ::testing::WithParamInterface<OlviDiagCase> {};
class OlviLinkTest : public OlviDiagTest, public ::testing::WithParamInterface<OlviDiagCase> {};
class OlviFirmwareInterfaceTest : public OlviDiagTest, public ::testing::WithParamInterface<OlviDiagCase> {};

TEST_P(OlviFifoTest, PassesHealthyAndFailsUnderItsFault)
{
    ASSERT_NE(nullptr, StartWithFault(GetParam().DeviceId, "", GetParam().Faults));
    RunExpecting(BROX_TEST_FIFO, GetParam().Expected, nullptr);
}

TEST_P(OlviLinkTest, PassesWithALinkAndFailsWithout)
{
    ASSERT_NE(nullptr, StartWithFault(GetParam().DeviceId, GetParam().Keys, GetParam().Faults));
    RunExpecting(BROX_TEST_LINK, GetParam().Expected, nullptr);
}

TEST_P(OlviFirmwareInterfaceTest, PassesHealthyAndFailsUnderItsFault)
{
    ASSERT_NE(nullptr, StartWithFault(GetParam().DeviceId, GetParam().Keys, GetParam().Faults));
    EXPECT_EQ(GetParam().Expected, BroxTestFirmwareInterface(node_));
}

INSTANTIATE_TEST_SUITE_P(Generations, OlviFifoTest, ::testing::ValuesIn(kFifoCases),
                         [](const ::testing::TestParamInfo<OlviDiagCase> &info) { return info.param.Name; });
INSTANTIATE_TEST_SUITE_P(Generations, OlviLinkTest, ::testing::ValuesIn(kLinkCases),
                         [](const ::testing::TestParamInfo<OlviDiagCase> &info) { return info.param.Name; });
INSTANTIATE_TEST_SUITE_P(Generations, OlviFirmwareInterfaceTest, ::testing::ValuesIn(kFirmwareCases),
                         [](const ::testing::TestParamInfo<OlviDiagCase> &info) { return info.param.Name; });

} // namespace
