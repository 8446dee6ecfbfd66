// The inventory's VPD decision over FLB files named as the option-ROM image.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "devicemodel_fixture.h"
#include "vud_flb3_fixture.h"
#include "vud_inventory.h"
#include "vud_test_support.h"

namespace {

using vudtest::BuildFlb;
using vudtest::Part;

const WYX_4PART_DEVICE_ID kDevice = {0x8086, 0x1572, 0x8086, 0x0001};
const WYX_4PART_DEVICE_ID kOther = {0x8086, 0x1583, 0x8086, 0x0001};

uint32_t VpdOffset(VUD_DEVICE *, void *, uint32_t *Offset)
{
    *Offset = 0x30;
    return VUD_SUCCESS;
}

std::string Text(const std::vector<uint8_t> &Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

class InventoryVpdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        VUD_FUNCTION *function = devices_.Add("0000:18:00.0", 0x1572);
        ASSERT_NE(function, nullptr);
        function->AdapterNode->PciDevice.SubsystemVendorId = 0x8086;
        function->AdapterNode->PciDevice.SubsystemId = 0x0001;
        device_ = devices_.Device(0);
        device_->Tdi.VudFuncGetVpdOffset = VpdOffset;
    }
    void TearDown() override { vudtest::ResetLibraryState(); }

    // Runs the decision with the option-ROM image holding Content (no file
    // when Content is empty); gives the status, the VPD action in Action and
    // the debug output in Log.
    uint32_t Run(const std::string &Content, uint32_t *Action, std::string *Log)
    {
        vudtest::TempFile file(Content, "image.flb");
        std::snprintf(device_->Orom.ImagePath, sizeof(device_->Orom.ImagePath), "%s",
                      Content.empty() ? "" : file.Path().c_str());
        device_->Vpd.Action = {};
        vudtest::LogCapture log(0xFFFFFFFF);
        uint32_t status = _VudInventoryVpd(device_);
        *Action = device_->Vpd.Action.Action;
        *Log = log.Text();
        return status;
    }

    HandMadeDevices devices_;
    VUD_DEVICE *device_ = nullptr;
};

TEST_F(InventoryVpdTest, VpdDataForTheDeviceMarksTheModule)
{
    struct Case {
        const char *Name;
        std::string Content;
        uint32_t Status;
        uint32_t Action;
        const char *Message;
    } cases[] = {
        {"no FLB file", "", 0, 0, "FLB file not found. Skipping update.\n"},
        {"no VPD data", Text(BuildFlb({{3, {kDevice}, "pxe"}})), 0, 0,
         "VPD_DATA image doesn't exist in FLB file. Skipping update.\n"},
        {"VPD data of another device", Text(BuildFlb({{3, {kDevice}, "pxe"}, {8388608, {kOther}, "vpd"}})), 0, 0,
         "VPD_DATA image doesn't support this device. Skipping update.\n"},
        {"VPD data for the device", Text(BuildFlb({{3, {kDevice}, "pxe"}, {8388608, {kOther, kDevice}, "vpd"}})), 0,
         2, nullptr},
        {"VPD data for any vendor", Text(BuildFlb({{8388608, {{0xFFFF, 0x1572, 0x8086, 0x0001}}, "vpd"}})), 0, 2,
         nullptr},
        {"not an FLB file", std::string(64, 'x'), 104, 0, nullptr},
    };
    for (const Case &c : cases) {
        uint32_t action = 0;
        std::string log;
        EXPECT_EQ(c.Status, Run(c.Content, &action, &log)) << c.Name;
        EXPECT_EQ(c.Action, action) << c.Name;
        if (c.Message != nullptr) {
            EXPECT_NE(std::string::npos, log.find(c.Message)) << c.Name << ": " << log;
        }
    }
}

TEST_F(InventoryVpdTest, TruncatedVpdComponentIsNotTaken)
{
    std::vector<uint8_t> flb = BuildFlb({{8388608, {kDevice}, "vpd data"}});
    flb.resize(flb.size() - 3);
    uint32_t action = 0;
    std::string log;
    EXPECT_EQ(0u, Run(Text(flb), &action, &log));
    EXPECT_EQ(0u, action);
    EXPECT_NE(std::string::npos, log.find("VPD_DATA image doesn't exist in FLB file. Skipping update.\n")) << log;
}

TEST_F(InventoryVpdTest, WithoutVpdPointerNothingIsRead)
{
    device_->Tdi.VudFuncGetVpdOffset = nullptr;
    uint32_t action = 0;
    std::string log;
    EXPECT_EQ(0u, Run(Text(BuildFlb({{8388608, {kDevice}, "vpd"}})), &action, &log));
    EXPECT_EQ(0u, action);
    EXPECT_NE(std::string::npos, log.find("VPD pointer is incorrect. Skipping update.\n")) << log;
    EXPECT_EQ(101u, _VudInventoryVpd(nullptr));
}

}  // namespace
