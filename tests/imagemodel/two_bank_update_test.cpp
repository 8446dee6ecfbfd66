// The two-bank NVM update through the firmware, against an in-memory
// two-bank adapter: the firmware's component answers and what each makes
// of the update, the write into the inactive bank, the activation word,
// the EMP reset and the reset level the host is left with.
#include <gtest/gtest.h>

#include "kepbytes.h"
#include "two_bank_fixture.h"
#include "vud_device_runflags.h"
#include "vud_reset.h"

namespace {

using twobanktest::TwoBankDevice;

constexpr VUD_DBD_COMPONENT_RESPONSE Pair(uint8_t Response, uint8_t Code) { return {Response, Code}; }

TEST(TwoBankAcceptability, EachFirmwareAnswer)
{
    TwoBankDevice t;
    VUD_DEVICE *device = t.device;
    struct Case {
        const char *Name;
        VUD_DBD_COMPONENT_RESPONSE Nvm, Orom, Netlist;
        uint32_t RunFlags;
        bool Recovery, Downgrade, Replaces;
        uint32_t Status;
    };
    const auto ok = Pair(0, 0);
    const Case cases[] = {
        {"every component can be updated", ok, ok, ok, 0, false, false, false, 0},
        {"invalid pair before every other rule", Pair(2, 0), ok, ok, 0, false, false, false, 31},
        {"invalid code of a same-version answer", ok, Pair(1, 0x03), ok, 0, false, false, false, 31},
        {"unknown response", ok, ok, Pair(4, 0), 0, false, false, false, 31},
        {"same stamp without force", Pair(1, 0x01), ok, ok, 0, false, false, false, 31},
        {"same stamp with -f", Pair(1, 0x01), ok, ok, VUD_RUN_SKIP_BINARY_COMPARE, false, false, false, 0},
        {"same version string with oem h", Pair(1, 0x0A), ok, ok, VUD_RUN_OEM_FLOW1, false, false, false, 0},
        {"lower stamp without downgrade", Pair(1, 0x02), ok, ok, VUD_RUN_SKIP_BINARY_COMPARE, false, false, false, 31},
        {"lower stamp with IMAGE DOWNGRADE", Pair(1, 0x02), ok, ok, 0, false, true, false, 0},
        {"lower version string with REPLACES", Pair(1, 0x0B), ok, ok, 0, false, false, true, 0},
        {"option ROM downgrade prevented", ok, Pair(2, 0x07), ok, 0, false, false, false, 25},
        {"security restriction wins over a conflict", Pair(2, 0x04), ok, Pair(2, 0x07), 0, false, false, false, 25},
        {"conflict", ok, ok, Pair(2, 0x04), 0, false, false, false, 23},
        {"not supported", Pair(2, 0x06), ok, ok, 0, false, false, false, 23},
        {"incomplete image set", ok, Pair(2, 0x08), ok, 0, false, false, false, 23},
        {"invalid stamp", Pair(2, 0x03), ok, ok, 0, false, false, false, 31},
        {"prerequisites not met", ok, ok, Pair(2, 0x05), 0, false, false, false, 31},
        {"no reason for the NVM outside recovery", Pair(3, 0), ok, ok, 0, false, false, false, 101},
        {"no reason for the NVM in recovery", Pair(3, 0), ok, ok, 0, true, false, false, 0},
        {"recovery NVM answer before a refused option ROM", Pair(3, 0), Pair(2, 0x07), ok, 0, true, false, false, 0},
        {"option ROM and netlist not newer pass", ok, Pair(1, 0x02), Pair(3, 0), 0, false, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        VudClearFlag(0xFFFFFFFFu);
        VudSetFlag(c.RunFlags);
        device->Flags = c.Recovery ? VUD_FLAG_RECOVERY_MODE : 0;
        device->Eeprom.Versions.ImageDowngradeAllowed = c.Downgrade ? 1 : 0;
        device->Eeprom.Versions.HasReplaces = c.Replaces ? 1 : 0;
        EXPECT_EQ(_VudDoubleBankDeviceCheckNvmUpdateAcceptability(device, c.Nvm, c.Orom, c.Netlist), c.Status);
    }
    VudClearFlag(0xFFFFFFFFu);
}

TEST(TwoBankUpdate, WritesTheInactiveBankAndActivatesIt)
{
    TwoBankDevice t;
    t.UseImage(twobanktest::Bytes(twobanktest::Package({0x01, 0x00, 0x10, 0x00, 0x00, 0x00})));
    VUD_DEVICE *device = t.device;
    t.adapter.RequiredResetLevel = 4;

    ASSERT_EQ(_VudDoubleBankDeviceUpdateFlash(device), 0u);
    // The pass-component table: 72 bytes, one entry per component, the
    // package data of the device ID record.
    EXPECT_EQ(t.adapter.Prepares, 1u);
    EXPECT_EQ(t.adapter.PrepareTableSize, 72u);
    EXPECT_EQ(t.adapter.PrepareFlags, 0x400000u);
    const std::vector<uint8_t> expectedData = {0x01, 0x00, 0x10, 0x00, 0x00, 0x00};
    EXPECT_EQ(t.adapter.PackageData, expectedData);
    struct Entry {
        uint16_t Identifier;
        uint32_t Stamp;
        std::string Version;
    };
    const Entry entries[] = {{6, twobanktest::kNvmStamp, "4.40"},
                             {5, twobanktest::kOromStamp, "1.3456.0"},
                             {8, twobanktest::kNetlistStamp, "4.1.2"}};
    for (uint32_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t> &e = t.adapter.Entries[i];
        ASSERT_EQ(e.size(), 11 + entries[i].Version.size());
        EXPECT_EQ(KepGetLe16(e.data()), 0x000Au);
        EXPECT_EQ(KepGetLe16(e.data() + 2), entries[i].Identifier);
        EXPECT_EQ(e[4], 0u);
        EXPECT_EQ(KepGetLe32(e.data() + 5), entries[i].Stamp);
        EXPECT_EQ(e[9], 1u);
        EXPECT_EQ(e[10], entries[i].Version.size());
        EXPECT_EQ(std::string(e.begin() + 11, e.end()), entries[i].Version);
    }
    // The image body lands in the inactive bank; the running bank is kept.
    EXPECT_EQ(t.adapter.Writes, 1u);
    EXPECT_EQ(t.adapter.WriteFlags, VUD_DBD_UPDATE_FLAGS_BASE);
    EXPECT_EQ(t.adapter.Banks[1], t.Body());
    EXPECT_EQ(t.adapter.Banks[0], std::vector<uint8_t>(64, 0xA0));
    EXPECT_EQ(t.adapter.ActiveBank, 0u);
    EXPECT_EQ(device->Nvm.Action.Action, VUD_ACTION_DONE);
    EXPECT_EQ(device->Nvm.Action.Result, 0u);
    EXPECT_EQ(device->Activation.Action, VUD_ACTION_UPDATE_REQUIRED);

    // Activation: defaults preserved (level 1) with the NVM, option ROM and
    // netlist of the package; the EMP reset switches banks and the level 4
    // the firmware asks for needs nothing more.
    device->ResetType = VUD_RESET_FLAG_REBOOT;
    ASSERT_EQ(_VudDoubleBankDeviceActivateDevice(device), 0u);
    EXPECT_EQ(t.adapter.ActivationWord, 0x100u | 0x1000u | 0x2000u | 0x4000u);
    EXPECT_EQ(t.adapter.Emprs, 1u);
    EXPECT_EQ(t.adapter.ActiveBank, 1u);
    EXPECT_EQ(t.adapter.PendingBits, 0u);
    EXPECT_EQ(device->Activation.Action, VUD_ACTION_DONE);
    EXPECT_EQ(device->Activation.Result, 0u);
    EXPECT_EQ(device->ResetType, 0u);
}

TEST(TwoBankUpdate, RefusedComponentWritesNothing)
{
    TwoBankDevice t;
    t.UseImage(twobanktest::Bytes(twobanktest::Package()));
    VUD_DEVICE *device = t.device;
    t.adapter.Responses = {Pair(0, 0), Pair(2, 0x07), Pair(0, 0)};
    EXPECT_EQ(_VudDoubleBankDeviceUpdateFlash(device), VUD_LOWER_SECURITY_REVISION);
    EXPECT_EQ(t.adapter.Prepares, 1u);
    EXPECT_EQ(t.adapter.Writes, 0u);
    EXPECT_EQ(t.adapter.Banks[0], std::vector<uint8_t>(64, 0xA0));
    EXPECT_EQ(t.adapter.Banks[1], std::vector<uint8_t>(64, 0xB0));
    EXPECT_EQ(t.adapter.PendingBits, 0u);
    EXPECT_EQ(device->Nvm.Action.Action, VUD_ACTION_DONE);
    EXPECT_EQ(device->Nvm.Action.Result, VUD_LOWER_SECURITY_REVISION);
    EXPECT_EQ(device->Activation.Action, VUD_ACTION_NONE);
}

TEST(TwoBankUpdate, WriteAndPrepareFailuresAndRecoveryMode)
{
    struct Case {
        const char *Name;
        KEP_STATUS Prepare, Write;
        bool Recovery;
        uint32_t Status, Result;
    };
    const Case cases[] = {
        {"flash image is bad", 0, 0xC86A2010u, false, 23, 23},
        {"image authentication failed", 0, 0xC86A2039u, false, 121, 6},
        {"other write failure", 0, 0xC86A2052u, false, 6, 6},
        {"lower security revision at prepare", 0xC86A205Au, 0, false, 25, 25},
        {"bad image at prepare", 0xC86A2010u, 0, false, 23, 23},
        {"write failure in recovery mode", 0, 0xC86A2010u, true, 24, 24},
        {"rollback mismatch in recovery mode", 0xC86A205Au, 0, true, 25, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TwoBankDevice t;
        t.UseImage(twobanktest::Bytes(twobanktest::Package()));
        t.adapter.PrepareAnswer = c.Prepare;
        t.adapter.WriteAnswer = c.Write;
        if (c.Recovery) {
            t.device->Flags |= VUD_FLAG_RECOVERY_MODE;
            t.adapter.Responses[0] = Pair(3, 0);
        }
        EXPECT_EQ(_VudDoubleBankDeviceUpdateFlash(t.device), c.Status);
        EXPECT_EQ(t.device->Nvm.Action.Action, VUD_ACTION_DONE);
        EXPECT_EQ(t.device->Nvm.Action.Result, c.Result);
        EXPECT_EQ(t.device->Activation.Action, VUD_ACTION_NONE);
        EXPECT_EQ(t.adapter.Banks[1], std::vector<uint8_t>(64, 0xB0));
    }
}

TEST(TwoBankUpdate, RecoveryModeOnlyThroughFunctionZero)
{
    TwoBankDevice t;
    t.UseImage(twobanktest::Bytes(twobanktest::Package()));
    t.function->AdapterNode->DeviceLocation.DeviceFunction = 1u << 5;
    t.device->Flags |= VUD_FLAG_RECOVERY_MODE;
    EXPECT_EQ(_VudDoubleBankDeviceUpdateFlash(t.device), VUD_RECOVERY_ERROR);
    EXPECT_EQ(t.adapter.Prepares, 0u);
    EXPECT_EQ(t.device->Nvm.Action.Result, VUD_RECOVERY_ERROR);
}

TEST(TwoBankUpdate, UpdateFlags)
{
    TwoBankDevice t;
    VUD_DEVICE *device = t.device;
    struct Case {
        const char *Name;
        const char *OromPath, *NetlistPath;
        bool SkipOrom, SkipNetlist, KeepOrom, Pending, Force, Recovery;
        uint32_t Flags;
    };
    const Case cases[] = {
        {"nothing kept apart", "", "", false, false, false, false, false, false, 0x28000},
        {"separate option ROM image", "orom.bin", "", false, false, false, false, false, false, 0x28004},
        {"SKIP OROM", "", "", true, false, false, false, false, false, 0x28004},
        {"option P", "", "", false, false, true, false, false, false, 0x28004},
        {"option ROM not updatable in recovery", "", "", false, false, false, false, false, true, 0x28004},
        {"separate netlist image", "", "net.bin", false, false, false, false, false, false, 0x28800},
        {"SKIP NETLIST", "", "", false, true, false, false, false, false, 0x28800},
        {"pending without FORCE UPDATE", "", "", false, false, false, true, false, false, 0x28000},
        {"pending with FORCE UPDATE", "", "", false, false, false, true, true, false, 0x68000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        VudClearFlag(0xFFFFFFFFu);
        VudSetFlag(c.KeepOrom ? VUD_RUN_KEEP_OROM : 0);
        std::strcpy(device->Orom.ImagePath, c.OromPath);
        std::strcpy(device->Netlist.ImagePath, c.NetlistPath);
        device->Orom.Skip = c.SkipOrom;
        device->Netlist.Skip = c.SkipNetlist;
        device->NvmUpdatePending = c.Pending;
        device->ForceUpdate = c.Force;
        device->Flags = c.Recovery ? VUD_FLAG_RECOVERY_MODE : 0;
        EXPECT_EQ(_VudDoubleBankDeviceGetUpdateFlags(device), c.Flags);
    }
    VudClearFlag(0xFFFFFFFFu);
    EXPECT_EQ(_VudDoubleBankDeviceGetUpdateFlags(nullptr), 0u);
}

TEST(TwoBankActivation, ActivationWord)
{
    TwoBankDevice t;
    VUD_DEVICE *device = t.device;
    struct Case {
        const char *Name;
        uint32_t Preservation;
        bool Nvm, Orom, Netlist, SkipOrom, SkipNetlist;
        uint32_t Word;
    };
    const Case cases[] = {
        {"nothing written, level 0", 0, false, false, false, false, false, 0x80},
        {"level 1", 1, false, false, false, false, false, 0x100},
        {"level 2", 2, false, false, false, false, false, 0x400},
        {"level 3", 3, false, false, false, false, false, 0x200},
        {"NVM with its package's modules", 0, true, false, false, false, false, 0x7080},
        {"NVM without the package's option ROM", 0, true, false, false, true, false, 0x5080},
        {"NVM without the package's netlist", 0, true, false, false, false, true, 0x3080},
        {"option ROM written on its own", 2, false, true, false, false, false, 0x2400},
        {"netlist written on its own", 0, false, false, true, false, false, 0x4080},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        device->Preservation = c.Preservation;
        device->Nvm.Action.Action = c.Nvm ? VUD_ACTION_DONE : VUD_ACTION_NONE;
        device->Orom.Action.Action = c.Orom ? VUD_ACTION_DONE : VUD_ACTION_NONE;
        device->Netlist.Action.Action = c.Netlist ? VUD_ACTION_DONE : VUD_ACTION_NONE;
        device->Orom.Skip = c.SkipOrom;
        device->Netlist.Skip = c.SkipNetlist;
        ASSERT_EQ(_VudDoubleBankDeviceActivateNvmModules(device), 0u);
        EXPECT_EQ(t.adapter.ActivationWord, c.Word);
    }
}

TEST(TwoBankActivation, EmpResetAndResetLevel)
{
    struct Case {
        const char *Name;
        uint32_t ResetType, Preservation, Level;
        bool Written, Restriction, Recovery;
        KEP_STATUS Empr;
        uint32_t Status, Result, Emprs, ResetAfter;
    };
    const uint32_t delayed = VUD_RESET_FLAG_DELAYED_REBOOT;
    const Case cases[] = {
        {"EMP reset, level 4 needs nothing", 0, 0, 4, true, true, false, 0, 0, 0, 1, 0},
        {"EMP reset, level 2 reboot", 0, 0, 2, true, true, false, 0, 0, 0, 1, VUD_RESET_FLAG_REBOOT},
        {"EMP reset, level 1 power cycle", 0, 0, 1, true, true, false, 0, 0, 0, 1, VUD_RESET_FLAG_POWER},
        {"EMP reset, level 0 clears the word", VUD_RESET_FLAG_PHY, 0, 0, true, true, false, 0, 0, 0, 1, 0},
        {"DELAYED_REBOOT: no EMP reset, level 4 reboots", delayed, 0, 4, true, true, false, 0, 0, 127, 0,
         VUD_RESET_FLAG_REBOOT},
        {"nothing written: no EMP reset", 0, 0, 4, false, true, false, 0, 0, 127, 0, VUD_RESET_FLAG_REBOOT},
        {"level 1 without reset restriction", 0, 1, 2, true, false, false, 0, 0, 127, 0, VUD_RESET_FLAG_REBOOT},
        {"firmware refuses the EMP reset", 0, 0, 4, true, true, false, 0x886A205Eu, 0, 127, 1,
         VUD_RESET_FLAG_REBOOT},
        {"EMP reset fails", VUD_RESET_FLAG_PHY, 0, 4, true, true, false, 0xC86A2052u, 6, 6, 1, VUD_RESET_FLAG_PHY},
        {"unexpected level keeps the word", VUD_RESET_FLAG_PHY, 0, 3, true, true, false, 0, 6, 0, 1,
         VUD_RESET_FLAG_PHY},
        {"recovery mode: no EMP reset, failures become 24", VUD_RESET_FLAG_PHY, 2, 3, true, true, true, 0, 24, 127,
         0, VUD_RESET_FLAG_PHY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TwoBankDevice t;
        VUD_DEVICE *device = t.device;
        device->ResetType = c.ResetType;
        device->Preservation = c.Preservation;
        device->Nvm.Action.Action = c.Written ? VUD_ACTION_DONE : VUD_ACTION_NONE;
        device->Flags = c.Recovery ? VUD_FLAG_RECOVERY_MODE : 0;
        t.adapter.ResetRestriction = c.Restriction;
        t.adapter.RequiredResetLevel = c.Level;
        t.adapter.EmprAnswer = c.Empr;
        t.adapter.PendingBits = c.Written ? VUD_DBD_PENDING_NVM : 0;
        EXPECT_EQ(_VudDoubleBankDeviceActivateDevice(device), c.Status);
        EXPECT_EQ(device->Activation.Action, VUD_ACTION_DONE);
        EXPECT_EQ(device->Activation.Result, c.Result);
        EXPECT_EQ(t.adapter.Emprs, c.Emprs);
        EXPECT_EQ(device->ResetType, c.ResetAfter);
    }
}

// The reset the host is left with after the activation, for each level the
// firmware asks for and an EMP reset that ran or that the firmware refused:
// the word loses every reset bit it held and gets at most one.
TEST(TwoBankActivation, ResetBitsAfterTheEmpResetRanOrNot)
{
    struct Case {
        const char *Name;
        uint32_t Level;
        KEP_STATUS Empr;
        uint32_t ResetAfter;
    };
    const KEP_STATUS refused = 0x886A205Eu;
    const Case cases[] = {
        {"level 4, EMP reset ran", 4, 0, 0},
        {"level 4, EMP reset refused", 4, refused, VUD_RESET_FLAG_REBOOT},
        {"level 2, EMP reset ran", 2, 0, VUD_RESET_FLAG_REBOOT},
        {"level 2, EMP reset refused", 2, refused, VUD_RESET_FLAG_REBOOT},
        {"level 1, EMP reset ran", 1, 0, VUD_RESET_FLAG_POWER},
        {"level 1, EMP reset refused", 1, refused, VUD_RESET_FLAG_POWER},
        {"level 0, EMP reset ran", 0, 0, 0},
        {"level 0, EMP reset refused", 0, refused, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TwoBankDevice t;
        VUD_DEVICE *device = t.device;
        device->ResetType = VUD_RESET_FLAG_PHY | VUD_RESET_FLAG_REBOOT | VUD_RESET_FLAG_POWER;
        device->Nvm.Action.Action = VUD_ACTION_DONE;
        t.adapter.ResetRestriction = true;
        t.adapter.RequiredResetLevel = c.Level;
        t.adapter.EmprAnswer = c.Empr;
        t.adapter.PendingBits = VUD_DBD_PENDING_NVM;
        EXPECT_EQ(_VudDoubleBankDeviceActivateDevice(device), 0u);
        EXPECT_EQ(t.adapter.Emprs, 1u);
        EXPECT_EQ(device->Activation.Result, c.Empr == 0 ? 0u : 127u);
        EXPECT_EQ(device->ResetType, c.ResetAfter);
    }
}

TEST(TwoBankActivation, DpllUpgradeNeedsPowerCycle)
{
    TwoBankDevice t;
    t.adapter.RequiredResetLevel = 2;
    t.device->ResetType = VUD_RESET_FLAG_REBOOT;
    EXPECT_EQ(_VudDoubleBankDeviceSetResetLevel(t.device, true, true, true), 0u);
    EXPECT_EQ(t.device->ResetType, VUD_RESET_FLAG_POWER);
    // Upgraded without a power cycle: the firmware's level decides.
    EXPECT_EQ(_VudDoubleBankDeviceSetResetLevel(t.device, true, true, false), 0u);
    EXPECT_EQ(t.device->ResetType, VUD_RESET_FLAG_REBOOT);
    t.adapter.ResetLevelAnswer = 0xC86A2052u;
    EXPECT_EQ(_VudDoubleBankDeviceSetResetLevel(t.device, true, false, false), VUD_UPDATE_ERROR);
    EXPECT_EQ(t.device->ResetType, VUD_RESET_FLAG_REBOOT);
}

TEST(TwoBankActivation, PendingUpdateCapabilities)
{
    TwoBankDevice t;
    VUD_DEVICE *device = t.device;
    t.adapter.PendingBits = VUD_DBD_PENDING_NVM | VUD_DBD_PENDING_NETLIST;
    EXPECT_EQ(_VudDoubleBankDeviceGetPendingUpdateCapabilities(device, nullptr), 0u);
    EXPECT_EQ(device->NvmUpdatePending, 1u);
    EXPECT_EQ(device->Orom.UpdatePending, 0u);
    EXPECT_EQ(device->Netlist.UpdatePending, 1u);
    // Flags are only ever set here.
    t.adapter.PendingBits = VUD_DBD_PENDING_OROM;
    EXPECT_EQ(_VudDoubleBankDeviceGetPendingUpdateCapabilities(device, nullptr), 0u);
    EXPECT_EQ(device->NvmUpdatePending, 1u);
    EXPECT_EQ(device->Orom.UpdatePending, 1u);
    t.adapter.PendingAnswer = 0xC86A2052u;
    EXPECT_EQ(_VudDoubleBankDeviceGetPendingUpdateCapabilities(device, nullptr), VUD_DEVICE_ERROR);
    // In recovery mode the firmware is not asked.
    device->Flags |= VUD_FLAG_RECOVERY_MODE;
    EXPECT_EQ(_VudDoubleBankDeviceGetPendingUpdateCapabilities(device, nullptr), 0u);
}

}  // namespace

namespace {

TEST(TwoBankUpdate, PreservationLevel)
{
    struct Case {
        const char *Name;
        uint64_t MacType;
        bool Recovery, ResetDefaults;
        const char *Firmware;
        uint32_t Level;
    };
    const Case cases[] = {
        {"recovery mode", KEP_MAC_TYPE_100G_W26, true, true, "FW:1.0 API:1.1", 2},
        {"-rd", KEP_MAC_TYPE_100G_W26, false, true, "FW:7.0 API:1.1", 1},
        {"first firmware generation", KEP_MAC_TYPE_100G_W26_2, false, false, "FW:1.5 API:1.1", 1},
        {"later firmware keeps the level", KEP_MAC_TYPE_100G_W26, false, false, "FW:7.5 API:1.1", 3},
        {"other MAC types keep the level", KEP_MAC_TYPE_10G_J46, false, false, "FW:1.0 API:1.1", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TwoBankDevice t(c.MacType);
        VudSetFlag(c.ResetDefaults ? VUD_RUN_RESET_DEFAULTS : 0);
        t.device->Flags = c.Recovery ? VUD_FLAG_RECOVERY_MODE : 0;
        t.device->Preservation = 3;
        t.adapter.FirmwareVersion = c.Firmware;
        EXPECT_EQ(_VudDoubleBankDeviceUpdatePreservationLevel(t.device), 0u);
        EXPECT_EQ(t.device->Preservation, c.Level);
    }
}

// At preservation level 0 the package's version string goes into PFA TLV
// 0x127 after the write (unless the firmware updates the PFA itself).
TEST(TwoBankUpdate, PackageVersionIntoPfaAfterTheWrite)
{
    for (bool unified : {false, true}) {
        SCOPED_TRACE(unified ? "unified update" : "PFA written by the tool");
        TwoBankDevice t;
        t.UseImage(twobanktest::Bytes(twobanktest::Package()));
        VUD_DEVICE *device = t.device;
        device->Preservation = 0;
        device->Orom.Skip = 1;
        t.adapter.UnifiedUpdate = unified;
        device->Pfa = {0, {0, 0}, 0x40, 1, 0x200, 24};
        t.adapter.PutWord(0x200, 24);
        t.adapter.PutWord(0x201, 0x127);
        t.adapter.PutWord(0x202, 16);
        for (uint32_t i = 0; i < 16; i++) {
            t.adapter.PutWord(0x203 + i, 0xEEEE);
        }
        ASSERT_EQ(_VudDoubleBankDeviceUpdateFlash(device), 0u);
        EXPECT_EQ(device->Preservation, 0u);
        // "4.40 0x8001B2C3": 15 bytes, 7 words written.
        const char text[] = "4.40 0x8001B2C3";
        for (uint32_t i = 0; i < 16; i++) {
            SCOPED_TRACE(i);
            const uint16_t expected =
                unified || i >= 7 ? 0xEEEE : static_cast<uint16_t>(text[2 * i] | text[2 * i + 1] << 8);
            EXPECT_EQ(t.adapter.Eeprom[0x203 + i], expected);
        }
    }
}

}  // namespace
