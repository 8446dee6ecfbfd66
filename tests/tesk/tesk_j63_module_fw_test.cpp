// The J63 firmware identity of the module against a fake firmware: the
// interface-version check with its messages, the capability lookup over
// both lists, and the EMP reset with its wait on the virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "debug_capture.h"
#include "sim_control.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_module_fake_fw.h"

namespace {

constexpr uint32_t kAllDebug = 0xFFFFFFFFu;
constexpr char kNewerText[] =
    "The application for the device detected a newer version of the NVM image than expected.\n"
    "Please install the most recent version of the network software.\n";
constexpr char kOlderText[] =
    "The application for the device detected an older version of the NVM image than expected.\n"
    "Please update the NVM image.\n";
constexpr char kStopText[] = "The application for the device stopped because the NVM image is newer than the "
                             "expected.\nYou must install the most recent version of the network software.\n";

bool Has(const std::string &Text, const char *Part) { return Text.find(Part) != std::string::npos; }

TEST(TeskJ63ModuleFwTest, InterfaceVersionIsCheckedAgainstTheSupportedOne)
{
    struct Case {
        uint8_t Major;
        uint8_t Minor;
        KEP_STATUS Status;
        const char *Detected; // null: no such line
        const char *Warning;  // null: no warning
    };
    const Case cases[] = {
        {1, 7, KEP_SUCCESS, "Detected ACI API version: 1.7, SW supported version: 1.7.\n", nullptr},
        {1, 10, KEP_SUCCESS, "Detected ACI API version: 1.10, SW supported version: 1.7.\n", kNewerText},
        {1, 9, KEP_SUCCESS, "Detected ACI API version: 1.9, SW supported version: 1.7.\n", nullptr},
        {1, 5, KEP_SUCCESS, "Detected ACI API version: 1.5, SW supported version: 1.7.\n", nullptr},
        {1, 4, KEP_SUCCESS, "Detected ACI API version: 1.4, SW supported version: 1.7.\n", kOlderText},
        {2, 0, KEP_STATUS_ADMINQ_API_NOT_SUPPORTED, "Detected ACI API version: 2.0, SW supported version: 1.7.\n",
         kStopText},
        {0, 3, KEP_SUCCESS, "Detected ACI API version: 0.3, SW supported version: 1.7.\n", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.Major) + "." + std::to_string(c.Minor));
        TeskJ63FakeFw fw;
        fw.ApiMajor = c.Major;
        fw.ApiMinor = c.Minor;
        DebugCapture capture(kAllDebug);
        EXPECT_EQ(c.Status, _KepTeskCheckFwApiSupport(fw.Handle()));
        const std::string text = capture.Text();
        EXPECT_TRUE(Has(text, c.Detected)) << text;
        EXPECT_EQ(c.Warning != nullptr && c.Warning == kNewerText, Has(text, kNewerText));
        EXPECT_EQ(c.Warning != nullptr && c.Warning == kOlderText, Has(text, kOlderText));
        EXPECT_EQ(c.Warning != nullptr && c.Warning == kStopText, Has(text, kStopText));
        EXPECT_EQ(1u, fw.CommandsOf(0x0001).size());
    }
}

TEST(TeskJ63ModuleFwTest, FirmwareVersionTextAndItsFailure)
{
    TeskJ63FakeFw fw;
    fw.FwMajor = 1;
    fw.FwMinor = 5;
    fw.ApiMajor = 1;
    fw.ApiMinor = 7;
    fw.ApiPatch = 3;
    char text[64];
    std::memset(text, 'x', sizeof(text));
    ASSERT_EQ(KEP_SUCCESS, _KepTeskGetFirmwareVersion(fw.Handle(), text));
    EXPECT_STREQ("FW:1.5 API:1.7.3", text);
    // The firmware's command window switched off: no version, the text
    // emptied, and the check hands the failure on.
    fw.Record()->FunctionTable.WriteMacRegister32(fw.Handle(), 0x82044u, 0);
    std::memset(text, 'x', sizeof(text));
    EXPECT_NE(KEP_SUCCESS, _KepTeskGetFirmwareVersion(fw.Handle(), text));
    EXPECT_NE(KEP_SUCCESS, _KepTeskCheckFwApiSupport(fw.Handle()));
}

TEST(TeskJ63ModuleFwTest, CapabilityLookupWalksTheFunctionThenTheDeviceList)
{
    struct Case {
        const char *Name;
        uint16_t Id;
        KEP_STATUS Status;
        uint32_t Number;
        size_t DeviceListReads;
    };
    const Case cases[] = {
        {"in the function list", 0x0041, KEP_SUCCESS, 16, 0},
        {"only in the device list", 0x0077, KEP_SUCCESS, 1, 1},
        {"in neither", 0x0099, KEP_STATUS_NOT_SET, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskJ63FakeFw fw;
        fw.FunctionCaps = {TeskJ63CapabilityElement(0x0040, 64), TeskJ63CapabilityElement(0x0041, 16)};
        fw.DeviceCaps = {TeskJ63CapabilityElement(0x0005, 3), TeskJ63CapabilityElement(0x0077, 1)};
        uint8_t element[32] = {};
        EXPECT_EQ(c.Status, _KepJ63GetDeviceCapability(fw.Handle(), c.Id, element, sizeof(element)));
        EXPECT_EQ(1u, fw.CommandsOf(0x000A).size());
        EXPECT_EQ(c.DeviceListReads, fw.CommandsOf(0x000B).size());
        if (c.Status == KEP_SUCCESS) {
            EXPECT_EQ(c.Id, static_cast<uint16_t>(element[0] | (element[1] << 8)));
            EXPECT_EQ(c.Number, static_cast<uint32_t>(element[4]));
        }
    }
    // An output of another size than one element is refused before any traffic.
    TeskJ63FakeFw fw;
    uint8_t element[32] = {};
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63GetDeviceCapability(fw.Handle(), 0x0041, element, 16));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63GetDeviceCapability(fw.Handle(), 0x0041, nullptr, 32));
    EXPECT_TRUE(fw.Commands.empty());
}

TEST(TeskJ63ModuleFwTest, EmpResetWaitsOnTheVirtualClock)
{
    struct Case {
        const char *Name;
        bool NeverCompletes;
        KEP_STATUS Status;
        uint64_t MinMs;
        uint64_t MaxMs;
    };
    // Rounds of 500 ms until the counter grew (1500 ms: three rounds), then
    // 10 s of settling; a reset that never completes waits all 61 rounds.
    const Case cases[] = {
        {"completes", false, KEP_SUCCESS, 11500, 12000},
        {"never completes", true, KEP_STATUS_ADAPTER_RESET_FAILED, 61 * 500 + 10000, 61 * 500 + 10500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskJ63FakeFw fw;
        fw.EmprNeverCompletes = c.NeverCompletes;
        fw.Interface().State.J63Flash.EmprAvailable = true;
        const uint64_t start = fw.NowMs();
        EXPECT_EQ(c.Status, _KepJ63ActivateNewFirmware(fw.Handle()));
        const uint64_t elapsed = fw.NowMs() - start;
        EXPECT_GE(elapsed, c.MinMs);
        EXPECT_LE(elapsed, c.MaxMs);
        EXPECT_EQ(1u, fw.CommandsOf(0x0709).size());
        // The write ownership taken for the reset is given back.
        EXPECT_FALSE(fw.Interface().State.J63Flash.FlashOwned);
        EXPECT_EQ(1u, fw.CommandsOf(0x0009).size());
        EXPECT_EQ(c.Status == KEP_SUCCESS ? false : true, fw.Interface().State.J63Flash.EmprAvailable);
    }
}

TEST(TeskJ63ModuleFwTest, EmpResetRefusedWhenTheFirmwareRestrictsIt)
{
    TeskJ63FakeFw fw;
    fw.Hw()->dev_caps.common_cap.reset_restrict_support = 1;
    fw.Interface().State.J63Flash.EmprAvailable = false;
    EXPECT_EQ(KEP_STATUS_EMPR_NOT_POSSIBLE, _KepJ63ActivateNewFirmware(fw.Handle()));
    EXPECT_TRUE(fw.Commands.empty());
    EXPECT_EQ(KEP_STATUS_EMPR_NOT_POSSIBLE, _KepJ63ResetAdapterEx(fw.Handle(), TESK_J63_RESET_KIND_EMPR));
}

TEST(TeskJ63ModuleFwTest, ExtendedResetOfAnAdapterNotStartedOnlyActivatesTheFirmware)
{
    TeskJ63FakeFw fw;
    fw.Record()->InitFlags = 0x68001020u; // no start flag
    fw.Interface().State.J63Flash.EmprAvailable = true;
    DebugCapture capture(kAllDebug);
    EXPECT_EQ(KEP_SUCCESS, _KepJ63ResetAdapterEx(fw.Handle(), TESK_J63_RESET_KIND_EMPR));
    EXPECT_EQ(1u, fw.CommandsOf(0x0709).size());
    EXPECT_TRUE(Has(capture.Text(), "Reset completed\n"));
}

} // namespace
