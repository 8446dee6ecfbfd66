// The families a program composes: the dispatcher, the branding lookup and
// the recovery-mode query see only the rows in use, a row's own answers go
// before its module's, and a call with no rows brings back the tree's
// tables, in the access layer and in the update library alike. The row that
// gives answers of its own is the test family's (tests/programs/test_family.h),
// whose module installs no recovery-mode query, on an adapter of that family
// added to the life-cycle host.
#include "lifecycle_fixture.h"

#include <cstring>
#include <string>

#include "kepadminq.h"
#include "kepbranding.h"
#include "kepfamilies.h"
#include "test_family.h"
#include "vud_family_table.h"

namespace {

constexpr uint8_t kSivoBus = 0x10;
constexpr uint8_t kDorvBus = 0x20;
constexpr uint8_t kTeskBus = 0x30;
constexpr uint8_t kTestBus = 0x60;
constexpr uint32_t kFamilyRecoveryMode = 7;
const char kFamilyName[] = "Family & <Name>";

KEP_STATUS FamilyRecoveryMode(KEP_ADAPTER_HANDLE, uint32_t *Mode)
{
    *Mode = kFamilyRecoveryMode;
    return KEP_SUCCESS;
}

// Names only the adapter on the test family's bus; the others keep the
// module's name.
const char *FamilyName(const KEP_DEVICE_LOCATION *Location, uint32_t *Length)
{
    if (Location->Bus != kTestBus) {
        return nullptr;
    }
    *Length = sizeof(kFamilyName) - 1;
    return kFamilyName;
}

class FamilyListTest : public LifecycleTest {
protected:
    std::string Description() const override
    {
        return LifecycleHostDescription() +
               "\n[adapter test]\nfamily = test\nlocation = 0000:60:00.0\ndevice = 0x7E50\ndriver = teskn\n";
    }

    void TearDown() override
    {
        KepUseFamilies(nullptr, 0);
        VudUseFamilyFillers(nullptr, 0);
        LifecycleTest::TearDown();
    }

    // The tree's families and the test family's row, which gives the
    // recovery mode and name of the caller's choice (none: the row answers
    // nothing over its module).
    void UseTestFamilyAnswering(decltype(KEP_FAMILY_ROW::GetFirmwareRecoveryMode) RecoveryMode,
                                decltype(KEP_FAMILY_ROW::GetBrandingName) Name)
    {
        for (uint32_t i = 0; i < KepFamilyTableRowCount; i++) {
            rows_[i] = KepFamilyTable[i];
        }
        rows_[KepFamilyTableRowCount] = TestFamilyAccessRow;
        rows_[KepFamilyTableRowCount].GetFirmwareRecoveryMode = RecoveryMode;
        rows_[KepFamilyTableRowCount].GetBrandingName = Name;
        KepUseFamilies(rows_, KepFamilyTableRowCount + 1);
    }
    // The tree's families with the test family's row given the answers above.
    void UseFamiliesWithAnswers() { UseTestFamilyAnswering(FamilyRecoveryMode, FamilyName); }

    std::string DeviceName(uint8_t Bus)
    {
        char buffer[80] = {};
        uint32_t length = sizeof(buffer);
        KEP_DEVICE_LOCATION location = LocationOnBus(Bus);
        EXPECT_EQ(KEP_SUCCESS, KepGetDeviceBrandingString(&location, buffer, &length));
        EXPECT_EQ(std::strlen(buffer), length);
        return buffer;
    }

    KEP_FAMILY_ROW rows_[KEP_MODULE_NUMBER_COUNT] = {};
};

TEST_F(FamilyListTest, TheTreeTablesAreInUseUntilAProgramComposesItsList)
{
    uint32_t count = 0;
    EXPECT_EQ(KepFamilyTable, KepGetFamilies(&count));
    EXPECT_EQ(KepFamilyTableRowCount, count);
    for (uint32_t i = 0; i < KepFamilyTableRowCount; i++) {
        SCOPED_TRACE(KepFamilyTable[i].Name);
        EXPECT_EQ(nullptr, KepFamilyTable[i].GetFirmwareRecoveryMode);
        EXPECT_EQ(nullptr, KepFamilyTable[i].GetBrandingName);
        EXPECT_EQ(&VudFamilyFillerTable[i], _VudFindFamilyFillers(KepFamilyTable[i].ModuleId));
    }
}

TEST_F(FamilyListTest, OnlyAComposedRowGivesItsOwnAnswers)
{
    EXPECT_FALSE(KepAnyFamilyGives(&KEP_FAMILY_ROW::GetBrandingName));
    EXPECT_FALSE(KepAnyFamilyGives(&KEP_FAMILY_ROW::GetFirmwareRecoveryMode));
    UseFamiliesWithAnswers();
    EXPECT_TRUE(KepAnyFamilyGives(&KEP_FAMILY_ROW::GetBrandingName));
    EXPECT_TRUE(KepAnyFamilyGives(&KEP_FAMILY_ROW::GetFirmwareRecoveryMode));
    for (KEP_FAMILY_ROW &row : rows_) {
        row.GetBrandingName = nullptr;
    }
    EXPECT_FALSE(KepAnyFamilyGives(&KEP_FAMILY_ROW::GetBrandingName));
    EXPECT_TRUE(KepAnyFamilyGives(&KEP_FAMILY_ROW::GetFirmwareRecoveryMode));
}

TEST_F(FamilyListTest, AListWithoutAFamilyDoesNotReachItsDevices)
{
    // Only the 40- and 100-gigabit families.
    const KEP_FAMILY_ROW rows[] = {*KepFindFamily(KEP_MODULE_ID_40G), *KepFindFamily(KEP_MODULE_ID_100G)};
    KepUseFamilies(rows, 2);
    EXPECT_EQ(nullptr, KepFindFamily(KEP_MODULE_ID_10G));
    EXPECT_EQ(nullptr, KepFindFamily(KEP_MODULE_ID_1G));
    EXPECT_EQ(&rows[0], KepFindFamily(KEP_MODULE_ID_40G));
    const struct {
        uint8_t bus;
        bool supported;
        KEP_MODULE_ID module;
    } cases[] = {{kSivoBus, true, KEP_MODULE_ID_100G},
                 {kDorvBus, true, KEP_MODULE_ID_40G},
                 {kTeskBus, false, KEP_MODULE_ID_NONE},
                 {0x40, false, KEP_MODULE_ID_NONE}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bus);
        KEP_DEVICE_LOCATION location = LocationOnBus(c.bus);
        EXPECT_EQ(c.supported, KepIsDeviceSupported(&location));
        EXPECT_EQ(c.module, KepGetModuleIdFromDeviceLocation(&location));
        EXPECT_EQ(c.supported ? KepFindFamily(c.module) : nullptr, KepFindFamilyOfDevice(&location));
    }

    // No rows: the tree's table again.
    KepUseFamilies(nullptr, 0);
    uint32_t count = 0;
    EXPECT_EQ(KepFamilyTable, KepGetFamilies(&count));
    EXPECT_EQ(KepFamilyTableRowCount, count);
    KEP_DEVICE_LOCATION tesk = LocationOnBus(kTeskBus);
    EXPECT_TRUE(KepIsDeviceSupported(&tesk));
}

TEST_F(FamilyListTest, AFamilyNameGoesBeforeTheModuleName)
{
    UseTestFamilyAnswering(nullptr, nullptr);
    const std::string moduleName = DeviceName(kTestBus);
    const std::string dorvName = DeviceName(kDorvBus);
    ASSERT_EQ(TEST_FAMILY_BRANDING_NAME, moduleName);

    UseFamiliesWithAnswers();
    EXPECT_EQ(kFamilyName, DeviceName(kTestBus));
    EXPECT_EQ(dorvName, DeviceName(kDorvBus));

    // The family's name is bounded by the buffer like the module's.
    char shortBuffer[7] = {};
    uint32_t length = sizeof(shortBuffer);
    KEP_DEVICE_LOCATION location = LocationOnBus(kTestBus);
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGetDeviceBrandingString(&location, shortBuffer, &length));
    EXPECT_EQ(1u, KepGetDeviceBrandingString(&location, nullptr, &length));

    UseTestFamilyAnswering(nullptr, nullptr);
    EXPECT_EQ(moduleName, DeviceName(kTestBus));
}

TEST_F(FamilyListTest, AFamilyRecoveryModeFillsOnlyAnEmptySlot)
{
    UseFamiliesWithAnswers();
    const struct {
        uint8_t bus;
        bool familyAnswers;
    } cases[] = {{kTestBus, true}, {kDorvBus, false}, {kSivoBus, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bus);
        KEP_ADAPTER_HANDLE handle = nullptr;
        ASSERT_EQ(KEP_SUCCESS, KepInitializeAdapter(PlainLocation(c.bus), nullptr, &handle, 0));
        KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(handle);
        auto *const moduleQuery = adapter->FunctionTable.GetFirmwareRecoveryMode;
        EXPECT_EQ(c.familyAnswers, moduleQuery == nullptr);
        uint32_t mode = 0xFFu;
        KEP_STATUS status = KepGetFirmwareRecoveryMode(handle, &mode);
        if (c.familyAnswers) {
            EXPECT_EQ(KEP_SUCCESS, status);
            EXPECT_EQ(kFamilyRecoveryMode, mode);
            EXPECT_EQ(FamilyRecoveryMode, adapter->FunctionTable.GetFirmwareRecoveryMode);
        } else {
            EXPECT_EQ(moduleQuery, adapter->FunctionTable.GetFirmwareRecoveryMode);
        }
        EXPECT_EQ(KEP_SUCCESS, KepReleaseAdapter(handle));
    }
    // Without the row's answer the module's empty slot answers as before.
    UseTestFamilyAnswering(nullptr, nullptr);
    KEP_ADAPTER_HANDLE handle = nullptr;
    ASSERT_EQ(KEP_SUCCESS, KepInitializeAdapter(PlainLocation(kTestBus), nullptr, &handle, 0));
    uint32_t mode = 0;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetFirmwareRecoveryMode(handle, &mode));
    EXPECT_EQ(nullptr, _KepGetAdapterStructure(handle)->FunctionTable.GetFirmwareRecoveryMode);
    EXPECT_EQ(KEP_SUCCESS, KepReleaseAdapter(handle));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepGetFirmwareRecoveryMode(nullptr, &mode));
}

TEST_F(FamilyListTest, TheUpdateLibraryUsesTheComposedFillers)
{
    const VUD_FAMILY_FILLER_ROW rows[] = {VudFamilyFillerTable[2]};
    VudUseFamilyFillers(rows, 1);
    EXPECT_EQ(&rows[0], _VudFindFamilyFillers(VudFamilyFillerTable[2].ModuleId));
    EXPECT_EQ(nullptr, _VudFindFamilyFillers(VudFamilyFillerTable[0].ModuleId));
    VudUseFamilyFillers(nullptr, 0);
    EXPECT_EQ(&VudFamilyFillerTable[0], _VudFindFamilyFillers(VudFamilyFillerTable[0].ModuleId));
}

}  // namespace
