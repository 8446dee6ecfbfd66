// The module action writer and the inventory decisions that use it: the
// modules cleared by the availability check after a blocked rollback, and
// the NVM decision after a failed firmware activation.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "devicemodel_fixture.h"
#include "vud_device_runflags.h"
#include "vud_inventory.h"
#include "vud_reset.h"
#include "vud_test_support.h"

namespace {

// Every block the writer may touch or must leave, set to action 9 comment 9.
void FillBlocks(VUD_DEVICE *D)
{
    for (VUD_MODULE_ACTION *a : {&D->Nvm.Action, &D->Eeprom.Action, &D->Orom.Action, &D->PhyNvm.Action,
                                 &D->Ro.Action, &D->Netlist.Action, &D->Vpd.Action, &D->Ideeprom.Action,
                                 &D->Activation}) {
        *a = {9, 9, 7};
    }
    D->Security.OptInAction = 9;
    D->Security.OptInActionComment = 9;
}

TEST(ModuleAction, WritesTheNamedModulesOnly)
{
    auto device = std::make_unique<VUD_DEVICE>();
    VUD_DEVICE *d = device.get();
    struct Named {
        uint32_t Bit;
        VUD_MODULE_ACTION *Block;
    } named[] = {
        {VUD_MODULE_NVM, &d->Nvm.Action},   {VUD_MODULE_EEPROM, &d->Eeprom.Action},
        {VUD_MODULE_OROM, &d->Orom.Action}, {VUD_MODULE_PHY_NVM, &d->PhyNvm.Action},
        {VUD_MODULE_RO, &d->Ro.Action},
    };
    for (const Named &n : named) {
        FillBlocks(d);
        _VudSetModuleAction(d, n.Bit, 3, 21);
        for (const Named &other : named) {
            uint32_t expected = other.Bit == n.Bit ? 3u : 9u;
            EXPECT_EQ(expected, other.Block->Action) << n.Bit << " " << other.Bit;
            EXPECT_EQ(other.Bit == n.Bit ? 21u : 9u, other.Block->ActionComment) << n.Bit;
            EXPECT_EQ(7u, other.Block->Result);
        }
        EXPECT_EQ(9u, d->Security.OptInAction);
    }
    FillBlocks(d);
    _VudSetModuleAction(d, VUD_MODULE_MIN_SREV, 2, 20);
    EXPECT_EQ(2u, d->Security.OptInAction);
    EXPECT_EQ(20u, d->Security.OptInActionComment);
    EXPECT_EQ(9u, d->Nvm.Action.Action);
    // Netlist, VPD, ID EEPROM and activation are not the writer's.
    FillBlocks(d);
    _VudSetModuleAction(d, VUD_MODULE_NETLIST | VUD_MODULE_VPD | VUD_MODULE_IDEEPROM | VUD_MODULE_ACTIVATION, 0, 0);
    for (VUD_MODULE_ACTION *a : {&d->Netlist.Action, &d->Vpd.Action, &d->Ideeprom.Action, &d->Activation,
                                 &d->Nvm.Action, &d->Ro.Action}) {
        EXPECT_EQ(9u, a->Action);
    }
    _VudSetModuleAction(nullptr, 0xFFFFFFFF, 0, 0);
}

class DecisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        _VudResetRunFlagsStateForTest();
    }
    void TearDown() override
    {
        _VudResetRunFlagsStateForTest();
        vudtest::ResetLibraryState();
    }
};

TEST_F(DecisionTest, FailedActivationWithARebootPendingWritesNothing)
{
    struct Case {
        const char *Name;
        uint32_t ActivationResult;
        uint32_t ResetFlags;
        uint32_t DeviceETrackId;
        uint64_t Expected;
        bool Logged;
    } cases[] = {
        {"failed activation, reboot required", 129, VUD_RESET_FLAG_REBOOT, 1, 0, true},
        {"with other reset bits", 129, VUD_RESET_FLAG_REBOOT | VUD_RESET_FLAG_POWER, 1, 0, true},
        {"failed activation, no reboot", 129, VUD_RESET_FLAG_POWER, 1, 2, false},
        {"reboot required, activation fine", 0, VUD_RESET_FLAG_REBOOT, 1, 2, false},
        {"same image is decided first", 129, VUD_RESET_FLAG_REBOOT, 2, 1, false},
    };
    for (const Case &c : cases) {
        auto device = std::make_unique<VUD_DEVICE>();
        VUD_DEVICE *d = device.get();
        d->VersionCompareMode = VUD_COMPARE_ETRACKID;
        std::snprintf(d->Nvm.ImagePath, sizeof(d->Nvm.ImagePath), "image.bin");
        d->Eeprom.Versions.ImageETrackId = 2;
        d->Eeprom.Versions.DeviceETrackId = c.DeviceETrackId;
        d->Activation.Result = c.ActivationResult;
        d->ResetType = c.ResetFlags;
        vudtest::LogCapture log(0xFFFFFFFF);
        EXPECT_EQ(c.Expected, _VudDetermineNvmAction(d, VUD_NVM_KIND_SHADOW_RAM, true, false)) << c.Name;
        EXPECT_EQ(c.Logged, log.Contains("New FW activation failed. Reboot required.\n")) << c.Name;
    }
}

TEST_F(DecisionTest, BlockedRollbackClearsTheOtherModulesButNotTheNetlist)
{
    struct Case {
        uint32_t NvmComment;
        uint32_t EepromComment;
        uint32_t Expected;
    } cases[] = {{17, 0, 25}, {0, 17, 25}, {18, 0, 0}, {0, 18, 0}};
    for (const Case &c : cases) {
        HandMadeDevices devices;
        ASSERT_NE(devices.Add("0000:18:00.0"), nullptr);
        VUD_DEVICE *d = devices.Device(0);
        d->Flags |= VUD_FLAG_MATCHED;
        FillBlocks(d);
        d->Nvm.Action = {VUD_ACTION_SKIP, c.NvmComment, 0};
        d->Eeprom.Action = {VUD_ACTION_SKIP, c.EepromComment, 0};
        EXPECT_EQ(c.Expected, _VudDetermineUpdateAvailability(devices.List())) << c.NvmComment << c.EepromComment;
        for (VUD_MODULE_ACTION *cleared : {&d->Orom.Action, &d->PhyNvm.Action, &d->Ro.Action}) {
            EXPECT_EQ(0u, cleared->Action);
            EXPECT_EQ(0u, cleared->ActionComment);
        }
        EXPECT_EQ(0u, d->Security.OptInAction);
        EXPECT_EQ(9u, d->Netlist.Action.Action);
        EXPECT_EQ(VUD_ACTION_SKIP, d->Nvm.Action.Action);
    }
}

}  // namespace
