// Signature root-of-trust key revocation over hand-made devices whose
// adapter records answer the revocation slot from the test: which devices
// the option marks, the lines and the result of the revocation walk, and
// that a refused device never reaches the firmware request.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "devicemodel_fixture.h"
#include "kepmactypes.h"
#include "test_adapter.h"
#include "vud_device_optin.h"
#include "vud_status.h"
#include "vud_test_support.h"

namespace {

// The log with the branding names (which come from the PCI IDs the host
// reports at each location) replaced by "NAME".
std::string WithoutNames(const std::string &Text)
{
    return std::regex_replace(Text, std::regex(R"((\[[0-9:]+\]: )[^\n]*)"), "$1NAME");
}

std::vector<KEP_ADAPTER_HANDLE> g_revoked;
KEP_STATUS g_answer = KEP_SUCCESS;

KEP_STATUS Revoke(KEP_ADAPTER_HANDLE Handle)
{
    g_revoked.push_back(Handle);
    return g_answer;
}

class SigRotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        g_revoked.clear();
        g_answer = KEP_SUCCESS;
    }
    void TearDown() override { vudtest::ResetLibraryState(); }

    // A selected device at the location whose adapter has the MAC type and
    // answers the revocation slot.
    VUD_DEVICE *Add(const std::string &Location, uint64_t MacType) { return AddTo(devices_, Location, MacType); }
    VUD_DEVICE *AddTo(HandMadeDevices &Devices, const std::string &Location, uint64_t MacType)
    {
        VUD_FUNCTION *function = Devices.Add(Location, 0x12D1, true);
        EXPECT_NE(function, nullptr);
        adapters_.push_back(std::make_unique<TestAdapter>());
        TestAdapter &adapter = *adapters_.back();
        adapter.Record()->MacType = MacType;
        adapter.Table().RevokeSigRotKeys = Revoke;
        function->AdapterNode->AdapterHandle = adapter.Handle();
        VUD_DEVICE *device = function->Device;
        device->Flags |= VUD_FLAG_SELECTED;
        return device;
    }
    KEP_ADAPTER_HANDLE HandleOf(uint32_t Index) const { return adapters_[Index]->Handle(); }

    std::vector<std::unique_ptr<TestAdapter>> adapters_;
    HandMadeDevices devices_;
};

TEST_F(SigRotTest, OptionMarksOnlySelectedW27DevicesThatTheAccessLayerReaches)
{
    struct Case {
        const char *Name;
        uint64_t MacType;
        bool Devlink;
        bool Handle;
        bool Selected;
        uint8_t Marked;
    } cases[] = {
        {"W27", KEP_MAC_TYPE_100G_W27, false, true, true, 1},
        {"other 100G", KEP_MAC_TYPE_100G_W26_2, false, true, true, 0},
        {"40G", KEP_MAC_TYPE_40G_GENERATION_2, false, true, true, 0},
        {"devlink", KEP_MAC_TYPE_100G_W27, true, true, true, 0},
        {"no handle", KEP_MAC_TYPE_100G_W27, false, false, true, 0},
        {"not selected", KEP_MAC_TYPE_100G_W27, false, true, false, 0},
    };
    std::vector<VUD_DEVICE *> made;
    uint32_t bus = 0x10;
    for (const Case &c : cases) {
        char location[32];
        std::snprintf(location, sizeof(location), "0000:%02x:00.0", bus++);
        VUD_DEVICE *device = Add(location, c.MacType);
        device->DefaultFunction->DevlinkHandle = c.Devlink ? device : nullptr;
        if (!c.Handle) {
            device->DefaultFunction->AdapterNode->AdapterHandle = nullptr;
        }
        if (!c.Selected) {
            device->Flags &= ~VUD_FLAG_SELECTED;
        }
        made.push_back(device);
    }
    vudtest::LogCapture log(VUD_DEBUG_PRINT);
    ASSERT_EQ(VUD_SUCCESS, VudSetFusesRevokeSigRot(devices_.List()));
    for (size_t i = 0; i < made.size(); i++) {
        SCOPED_TRACE(cases[i].Name);
        EXPECT_EQ(cases[i].Marked, made[i]->SigRotRevocationRequested);
    }
    EXPECT_TRUE(log.Contains("Device uses a devlink interface. Skipping Key Revocation.\n")) << log.Text();
    EXPECT_TRUE(log.Contains("VudGetKepAdapterHandle error")) << log.Text();
    EXPECT_TRUE(g_revoked.empty());  // marking never asks the firmware
    EXPECT_EQ(VUD_INVALID_PARAMETER, VudSetFusesRevokeSigRot(nullptr));
}

TEST_F(SigRotTest, NothingMarkedPrintsNothingAndEndsWithZero)
{
    Add("0000:18:00.0", KEP_MAC_TYPE_40G_GENERATION_2);
    vudtest::LogCapture log;
    ASSERT_EQ(VUD_SUCCESS, VudSetFusesRevokeSigRot(devices_.List()));
    EXPECT_EQ(VUD_SUCCESS, VudUpdateSigRotKeys(devices_.List()));
    EXPECT_EQ("", log.Text());
    EXPECT_TRUE(g_revoked.empty());
    EXPECT_EQ(VUD_INVALID_PARAMETER, VudUpdateSigRotKeys(nullptr));
}

TEST_F(SigRotTest, TwoRevokedDevicesShareOneHeaderAndEachGetsItsBlock)
{
    Add("0000:3b:00.0", KEP_MAC_TYPE_100G_W27);
    Add("0000:5e:00.0", KEP_MAC_TYPE_100G_W27);
    ASSERT_EQ(VUD_SUCCESS, VudSetFusesRevokeSigRot(devices_.List()));
    vudtest::LogCapture log;
    EXPECT_EQ(VUD_SUCCESS, VudUpdateSigRotKeys(devices_.List()));
    const std::string block = "\tSigROT fuses revocation started.\n"
                              "\tSigROT fuses revocation successful.\n"
                              "\tDevice update successful.\n";
    EXPECT_EQ("SigROT fuses revocation\n"
              "[00:059:00:00]: NAME\n" +
                  block + "[00:094:00:00]: NAME\n" + block,
              WithoutNames(log.Text()));
    EXPECT_EQ((std::vector<KEP_ADAPTER_HANDLE>{HandleOf(0), HandleOf(1)}), g_revoked);
}

TEST_F(SigRotTest, FailedRevocationDoesNotStopTheOthersAndEndsWith44)
{
    struct Case {
        const char *Name;
        uint64_t MacType;
        KEP_STATUS Answer;
        bool Requested;  // the firmware request is made
        const char *Debug;
    } cases[] = {
        {"firmware refuses", KEP_MAC_TYPE_100G_W27, KEP_STATUS_NOT_IMPLEMENTED, true, "KepRevokeSigRotKeys error"},
        {"marked by its entry, not W27", KEP_MAC_TYPE_100G_W26_2, KEP_SUCCESS, false, "Key revocation unsupported.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        HandMadeDevices devices;
        adapters_.clear();
        g_revoked.clear();
        g_answer = c.Answer;
        VUD_DEVICE *failing = AddTo(devices, "0000:3b:00.0", c.MacType);
        failing->SigRotRevocationRequested = 1;  // as the configuration entry sets it
        VUD_DEVICE *good = AddTo(devices, "0000:5e:00.0", KEP_MAC_TYPE_100G_W27);
        good->SigRotRevocationRequested = 1;
        vudtest::LogCapture log(VUD_DEBUG_PRINT);
        EXPECT_EQ(VUD_FUSE_REVOCATION_ERROR, VudUpdateSigRotKeys(devices.List()));
        std::string text = WithoutNames(log.Text());
        for (const char *line : {"[00:059:00:00]: NAME\n", "\tSigROT fuses revocation started.\n",
                                 "\tSigROT fuses revocation failed.\n", "\tDevice update failed.\n"}) {
            EXPECT_NE(text.find(line), std::string::npos) << line << text;
        }
        EXPECT_NE(text.find(c.Debug), std::string::npos) << text;
        EXPECT_NE(text.find("_VudRevokeSigRoTFuses error"), std::string::npos) << text;
        // The second device is still asked, after the first.
        EXPECT_EQ(c.Requested ? 2u : 1u, g_revoked.size());
        EXPECT_EQ(HandleOf(1), g_revoked.back());
    }
}

}  // namespace
