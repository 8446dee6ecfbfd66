// Configuration matching on a simulated host: the four-part pre-match, the
// full match with subsystem IDs, PBA, REPLACES and MODE, the best-match
// rule, the not-listed mark and the copy into the device records. Beside
// the 40-gigabit adapter the host has one of the test family, which no entry
// names.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "device_priv_i.h"
#include "esxinbasedriver_i.h"
#include "esxinosstate_i.h"
#include "kepmodule.h"
#include "kepos_system.h"
#include "sim_control.h"
#include "os_state_fixture.h"
#include "sim_host_fixture.h"
#include "test_family.h"
#include "vud_config_file.h"
#include "vud_config_match.h"
#include "vud_device.h"
#include "vud_device_list.h"
#include "vud_device_match.h"
#include "vud_device_runflags.h"
#include "vud_layer_reset.h"

namespace {

// The first two adapters share bus 0x18 and device 0 and differ just in the function number, so
// enumeration makes one VUD_DEVICE with two functions of them. The third becomes a second device.
// Both ports carry subsystem 0x0001 and revision 0x02, the values the entries below are matched
// against.
const char kHost[] = "[host]\nsysname = VMkernel\nuid = 0\n"
                     "\n[adapter dorv0]\nfamily = 40g\nlocation = 0000:18:00.0\ndevice = 0x1572\ndriver = dorvn\n"
                     "subsystem = 0x0001\nrevision = 0x02\n"
                     "\n[adapter dorv1]\nfamily = 40g\nlocation = 0000:18:00.1\ndevice = 0x1572\ndriver = dorvn\n"
                     "subsystem = 0x0001\nrevision = 0x02\n"
                     "\n[adapter other]\nfamily = test\nlocation = 0000:af:00.0\ndevice = 0x7E50\ndriver = teskn\n";

// Compared with the REPLACES values of an entry; 0x80000001 in the case table is the value that
// must not match it.
constexpr uint32_t kRunningETrackId = 0x80001234;

// Set as the device's VudFuncReadETrackId hook in SetUp. The id is delivered through the device
// record; the return value is the status, 0 for success.
uint32_t ReadETrackId(VUD_DEVICE *Device, uint32_t)
{
    Device->Eeprom.Versions.DeviceETrackId = kRunningETrackId;
    return 0;
}

// A configuration entry as the reader's section opener leaves it.
std::unique_ptr<VUD_CONFIG_DEVICE> Entry(uint16_t DeviceId, bool Subsystem)
{
    // make_unique zeroes the structure, so counts start at 0 and texts are empty. The fields whose
    // neutral value is not zero are set here: 0xFF accepts any revision, bus or device number, and
    // mode 3 combines bit 1 (normal operation) with bit 2 (recovery).
    auto entry = std::make_unique<VUD_CONFIG_DEVICE>();
    entry->Revision = 0xFF;
    entry->Bus = 0xFF;
    entry->Device = 0xFF;
    entry->Mode = 3;
    // The count serves as the index and grows in the same step, so array and count cannot drift
    // apart.
    entry->VendorIds[entry->VendorCount++] = 0x8086;
    entry->DeviceIds[entry->DeviceCount++] = DeviceId;
    // With Subsystem false both counts stay 0. The pre-match takes that as no restriction, while
    // the full match then needs a PBA or REPLACES to accept the entry.
    if (Subsystem) {
        entry->SubVendorIds[entry->SubVendorCount++] = 0x8086;
        entry->SubDeviceIds[entry->SubDeviceCount++] = 0x0001;
    }
    return entry;
}

class MatchingTest : public ::testing::Test {
protected:
    // The order matters: the simulated host comes first, then state left by an earlier test is
    // reset, and the OS layer is initialised before the devices are enumerated. A failed ASSERT
    // here skips the test body, but gtest still runs TearDown.
    void SetUp() override
    {
        m_host = std::make_unique<TempSimHost>(kHost);
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
        KepResetLayerStateForTest();
        BroxResetLayerStateForTest();
        VudResetLayerStateForTest();
        SimShellClearAnswers();
        SimClockUseVirtual(true);
        TestFamilyComposeFamilies();
        VudListInitialize(&m_devices);
        VudListInitialize(&m_configs);
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
        ASSERT_EQ(0u, VudGetDevicesList(&m_devices));
        // Three adapters give two devices, because 18:00.0 and 18:00.1 are functions of the same
        // one.
        ASSERT_EQ(VudListGetSize(&m_devices), 2u);
        // The hook and the PBA live in the device record, so they can be set only once enumeration
        // has created it.
        Forty()->Tdi.VudFuncReadETrackId = ReadETrackId;
        std::snprintf(Forty()->Pba, sizeof(Forty()->Pba), "G12345-001");
    }
    // Both lists are released before the layers beneath them are reset, and the host, which was
    // created first, goes last.
    void TearDown() override
    {
        VudFreeConfigList(&m_configs);
        VudFreeDevicesList(&m_devices, true);
        VudFreeAdapterList();
        BroxResetLayerStateForTest();
        ExitOsStateForTest();
        VudResetLayerStateForTest();
        SimClockUseVirtual(false);
        TestFamilyUseTreeFamilies();
        m_host.reset();
    }
    VUD_DEVICE *Forty() { return DeviceAt(0); }
    VUD_DEVICE *Other() { return DeviceAt(1); }
    // Index follows the enumeration order: 0 is the 40-gigabit device, 1 the test-family one. The
    // pointer refers to the list's item and is good until TearDown frees the list.
    VUD_DEVICE *DeviceAt(uint32_t Index)
    {
        return static_cast<VUD_DEVICE *>(VudListGetItemData(VudListGetNthItem(&m_devices, Index)));
    }
    VUD_FUNCTION *FunctionOf(VUD_DEVICE *Device, uint32_t Index)
    {
        return static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetNthItem(&Device->FunctionList, Index)));
    }
    void Add(const VUD_CONFIG_DEVICE &Entry) { ASSERT_EQ(0u, VudListAddItemData(&m_configs, &Entry, sizeof(Entry))); }
    const VUD_CONFIG_DEVICE *ConfigAt(uint32_t Index)
    {
        return static_cast<const VUD_CONFIG_DEVICE *>(VudListGetItemData(VudListGetNthItem(&m_configs, Index)));
    }

    std::unique_ptr<TempSimHost> m_host;
    // The braces give both lists a defined content even when SetUp stops at its first ASSERT,
    // before VudListInitialize has run.
    VUD_LIST m_devices = {};
    VUD_LIST m_configs = {};
};

TEST_F(MatchingTest, FourPartPreMatch)
{
    VUD_FUNCTION *function = FunctionOf(Forty(), 0);
    ASSERT_NE(function, nullptr);
    auto entry = Entry(0x1572, false);
    EXPECT_EQ(_VudMatchConfigFile4PartId(function, entry.get()), VUD_MATCH_FULL);
    entry = Entry(0x1572, true);
    EXPECT_EQ(_VudMatchConfigFile4PartId(function, entry.get()), VUD_MATCH_FULL);
    // The device reports subsystem 0x0001, so a list holding just 0x0002 refuses it, although
    // vendor and device ID still agree.
    entry->SubDeviceIds[0] = 0x0002;
    EXPECT_EQ(_VudMatchConfigFile4PartId(function, entry.get()), VUD_MATCH_NONE);
    entry = Entry(0x1572, false);
    entry->Revision = 0x03;
    EXPECT_EQ(_VudMatchConfigFile4PartId(function, entry.get()), VUD_MATCH_NONE);
    entry->Revision = 0x02;
    EXPECT_EQ(_VudMatchConfigFile4PartId(function, entry.get()), VUD_MATCH_FULL);
    // The entry asks for device 0x1572 and this adapter is 0x7E50. A null function on the next
    // line gives an error code of its own, so callers must compare with VUD_MATCH_FULL and not
    // test for zero.
    EXPECT_EQ(_VudMatchConfigFile4PartId(FunctionOf(Other(), 0), entry.get()), VUD_MATCH_NONE);
    EXPECT_EQ(_VudMatchConfigFile4PartId(nullptr, entry.get()), VUD_INVALID_PARAMETER);
}

TEST_F(MatchingTest, FullMatchBySubsystemPbaAndReplaces)
{
    VUD_FUNCTION *function = FunctionOf(Forty(), 0);
    // Each row builds a fresh entry but writes into the same device, so DevicePba must be given
    // every time. Six characters decide a short entry PBA: G12345 fits G12345-001, G12346 differs
    // in the sixth. A device PBA of N/A cannot be compared, and the subsystem IDs then give a
    // partial match. A fitting REPLACES id makes the match full, but does not outweigh a differing
    // PBA.
    struct Case {
        const char *Name;
        bool Subsystem;
        const char *EntryPba;
        const char *DevicePba;
        uint32_t Replaces;  // 0: none
        uint32_t Expected;
    } cases[] = {
        {"IDs alone", false, "", "G12345-001", 0, VUD_MATCH_NONE},
        {"subsystem IDs", true, "", "G12345-001", 0, VUD_MATCH_PARTIAL},
        {"PBA alone", false, "G12345-001", "G12345-001", 0, VUD_MATCH_FULL},
        {"PBA first six characters", true, "G12345", "G12345-001", 0, VUD_MATCH_FULL},
        {"PBA differs in the six", true, "G12346", "G12345-001", 0, VUD_MATCH_NONE},
        {"device PBA unknown", true, "G12346", "N/A", 0, VUD_MATCH_PARTIAL},
        {"REPLACES running ETrackId", false, "", "N/A", kRunningETrackId, VUD_MATCH_FULL},
        {"REPLACES another ETrackId", false, "", "N/A", 0x80000001, VUD_MATCH_NONE},
        {"REPLACES with PBA prefix", true, "G12345", "G12345-001", kRunningETrackId, VUD_MATCH_FULL},
        {"REPLACES, PBA differs", true, "X12345", "G12345-001", kRunningETrackId, VUD_MATCH_NONE},
    };
    for (const Case &c : cases) {
        auto entry = Entry(0x1572, c.Subsystem);
        std::snprintf(entry->Pba, sizeof(entry->Pba), "%s", c.EntryPba);
        std::snprintf(Forty()->Pba, sizeof(Forty()->Pba), "%s", c.DevicePba);
        if (c.Replaces != 0) {
            entry->Replaces[entry->ReplacesCount++] = c.Replaces;
        }
        EXPECT_EQ(_VudMatchFunction(function, entry.get()), c.Expected) << c.Name;
    }
    // REPLACES with a subsystem list that does not hold the device's IDs.
    auto entry = Entry(0x1572, true);
    // The device has 0x0001, so the running ETrackId in REPLACES does not rescue an entry whose
    // subsystem list excludes the device.
    entry->SubDeviceIds[0] = 0x0009;
    entry->Replaces[entry->ReplacesCount++] = kRunningETrackId;
    EXPECT_EQ(_VudMatchFunction(function, entry.get()), VUD_MATCH_NONE);
}

TEST_F(MatchingTest, ModeBusAndDeviceNumber)
{
    VUD_FUNCTION *function = FunctionOf(Forty(), 0);
    auto entry = Entry(0x1572, true);
    // Bit 1 admits devices in normal operation, bit 2 those in recovery. The subsystem IDs fit
    // throughout, so VUD_MATCH_PARTIAL means that the mode was accepted.
    entry->Mode = 1;
    Forty()->Flags |= VUD_FLAG_RECOVERY_MODE;
    EXPECT_EQ(_VudMatchFunction(function, entry.get()), VUD_MATCH_NONE);
    entry->Mode = 2;
    EXPECT_EQ(_VudMatchFunction(function, entry.get()), VUD_MATCH_PARTIAL);
    // Rollback together with normal mode counts as normal operation: mode 2 now fails and mode 1
    // fits.
    Forty()->Flags = (Forty()->Flags & ~VUD_FLAG_RECOVERY_MODE) | VUD_FLAG_NORMAL_MODE | VUD_FLAG_ROLLBACK_MODE;
    EXPECT_EQ(_VudMatchFunction(function, entry.get()), VUD_MATCH_NONE);
    entry->Mode = 1;
    EXPECT_EQ(_VudMatchFunction(function, entry.get()), VUD_MATCH_PARTIAL);
    entry->Bus = 0x18;
    // Zero is a real device number here, that of 0000:18:00.0, and not a mark for an unset field.
    entry->Device = 0;
    EXPECT_EQ(_VudMatchFunction(function, entry.get()), VUD_MATCH_PARTIAL);
    entry->Device = 1;
    EXPECT_EQ(_VudMatchFunction(function, entry.get()), VUD_MATCH_NONE);
}

// The result is compared by address, since entries 1 and 3 have the same contents and just their
// position tells them apart.
TEST_F(MatchingTest, BestMatchTakesTheLastFullOrElseTheLastPartial)
{
    VUD_FUNCTION *function = FunctionOf(Forty(), 0);
    auto partial = Entry(0x1572, true);
    auto full = Entry(0x1572, true);
    // These six characters fit the G12345-001 set in SetUp and lift the entry from a partial to a
    // full match.
    std::snprintf(full->Pba, sizeof(full->Pba), "G12345");
    Add(*partial);     // 0: 142
    Add(*full);        // 1: 141
    Add(*partial);     // 2: 142, not taken after a 141
    Add(*full);        // 3: 141, the last full match
    Add(*partial);     // 4
    EXPECT_EQ(_VudFindBestEntry(&m_configs, function, _VudMatchFunction), ConfigAt(3));
    // The second half needs a list without any full match; of the two partial entries the later
    // one, index 1, must win.
    VudFreeConfigList(&m_configs);
    VudListInitialize(&m_configs);
    Add(*partial);
    Add(*partial);
    EXPECT_EQ(_VudFindBestEntry(&m_configs, function, _VudMatchFunction), ConfigAt(1));
}

TEST_F(MatchingTest, UnlistedFunctionsAreMarked)
{
    // The entry has IDs alone, which _VudMatchFunction would answer with VUD_MATCH_NONE. It still
    // keeps both 40-gigabit functions unmarked, so listing follows the looser four-part rule.
    Add(*Entry(0x1572, false));
    EXPECT_EQ(VudMarkFunctionsShouldNotBeInitialized(&m_devices, nullptr), VUD_INVALID_PARAMETER);
    EXPECT_EQ(VudMarkFunctionsShouldNotBeInitialized(&m_devices, &m_configs), 0u);
    EXPECT_EQ(FunctionOf(Forty(), 0)->Flags & VUD_FLAG_NOT_LISTED, 0u);
    EXPECT_EQ(FunctionOf(Forty(), 1)->Flags & VUD_FLAG_NOT_LISTED, 0u);
    EXPECT_NE(FunctionOf(Other(), 0)->Flags & VUD_FLAG_NOT_LISTED, 0u);
}

TEST_F(MatchingTest, UpdateCopiesTheEntryAndDeselectsUnmatchedFunctions)
{
    // Both devices are selected, the unlisted one too, so that its lost selection can be seen
    // below. Function flags are set first and then propagated, because matching also looks at the
    // flags of the device.
    for (uint32_t d = 0; d < 2; d++) {
        VUD_DEVICE *device = DeviceAt(d);
        for (VUD_LIST_NODE *n = VudListGetHead(&device->FunctionList); n != nullptr; n = VudListGetNext(n)) {
            static_cast<VUD_FUNCTION *>(VudListGetItemData(n))->Flags |= VUD_FLAG_SELECTED | VUD_FLAG_NORMAL_MODE;
        }
        _VudPropagateDeviceState(device);
    }
    auto entry = Entry(0x1572, true);
    entry->NvmAction = VUD_ACTION_SKIP;
    entry->ResetType = 0x08;
    entry->EepromAction = VUD_ACTION_UPDATE_REQUIRED;
    entry->Features = 0x40;
    Add(*entry);
    // The last argument turns up in VersionCompareMode below.
    EXPECT_EQ(VudUpdateDevicesList(&m_devices, &m_configs, 1), 0u);
    VUD_DEVICE *forty = Forty();
    EXPECT_NE(FunctionOf(forty, 0)->Flags & VUD_FLAG_MATCHED, 0u);
    EXPECT_NE(FunctionOf(forty, 1)->Flags & VUD_FLAG_MATCHED, 0u);
    EXPECT_EQ(forty->Nvm.Action.Action, VUD_ACTION_SKIP);
    EXPECT_EQ(forty->Nvm.Action.ActionComment, VUD_COMMENT_NOT_REQUESTED);
    EXPECT_EQ(forty->Eeprom.Action.Action, VUD_ACTION_UPDATE_REQUIRED);
    EXPECT_EQ(forty->ResetType, 0x08u);
    EXPECT_EQ(forty->Features, 0x40u);
    EXPECT_EQ(forty->VersionCompareMode, 1u);
    VUD_DEVICE *other = Other();
    // No entry names 0x7E50, so the selection goes from the function and from its device.
    EXPECT_EQ(FunctionOf(other, 0)->Flags & VUD_FLAG_SELECTED, 0u);
    EXPECT_EQ(other->Flags & VUD_FLAG_SELECTED, 0u);
    EXPECT_EQ(VudUpdateDevicesList(nullptr, &m_configs, 1), VUD_GENERIC_ERROR);
}

TEST_F(MatchingTest, ValidationFailureStopsTheUpdate)
{
    for (VUD_LIST_NODE *n = VudListGetHead(&Forty()->FunctionList); n != nullptr; n = VudListGetNext(n)) {
        static_cast<VUD_FUNCTION *>(VudListGetItemData(n))->Flags |= VUD_FLAG_SELECTED | VUD_FLAG_NORMAL_MODE;
    }
    _VudPropagateDeviceState(Forty());
    // The subsystem IDs make the entry match; without a match the update would not get as far as
    // validating it for this device.
    auto entry = Entry(0x1572, true);
    entry->Features = 0x1;  // double reboot: only the first 40-gigabit generation
    entry->EepromLayout = 3;
    Add(*entry);
    // Validation has to come before the copy. Otherwise Features would already hold 0x1 when the
    // error is returned.
    uint32_t status = VudUpdateDevicesList(&m_devices, &m_configs, 1);
    uint64_t macType = KepGetMacTypeFromDeviceLocation(&FunctionOf(Forty(), 0)->AdapterNode->DeviceLocation);
    // EEPLAYOUT 3 belongs to MAC types 0x43 and 0x45 only.
    EXPECT_EQ(status, VUD_CONFIG_FILE_ERROR) << std::hex << macType;
    EXPECT_EQ(Forty()->Features, 0u);  // nothing was copied
}

}  // namespace
