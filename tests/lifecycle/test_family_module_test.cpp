// The test family as the access layer and the update library see it once a
// test composes it (tests/programs/test_family.h): its rows follow the
// tree's under a module id of its own, its module claims its two device IDs
// and nothing else, names them and opens them without operations, and
// without the composition its devices are no family's.
#include "lifecycle_fixture.h"

#include <cstring>
#include <string>

#include "kepadminq.h"
#include "kepbranding.h"
#include "kepfamilies.h"
#include "kepmactypefacts.h"
#include "kepoffload.h"
#include "test_family.h"
#include "vud_family_image_rules.h"
#include "vud_family_table.h"

namespace {

constexpr uint8_t kTeskBus = 0x30;
constexpr uint8_t kTestBus = 0x60;
constexpr uint8_t kTestBus2 = 0x61;

class TestFamilyModule : public LifecycleTest {
protected:
    std::string Description() const override
    {
        return LifecycleHostDescription() +
               "\n[adapter test]\nfamily = test\nlocation = 0000:60:00.0\ndevice = 0x7E50\ndriver = teskn\n"
               "\n[adapter test2]\nfamily = test\nlocation = 0000:61:00.0\ndevice = 0x7E51\ndriver = teskn\n";
    }
    void TearDown() override
    {
        TestFamilyUseTreeFamilies();
        LifecycleTest::TearDown();
    }
};

TEST_F(TestFamilyModule, ItsRowsFollowTheTreesUnderAModuleIdOfItsOwn)
{
    for (uint32_t i = 0; i < KepFamilyTableRowCount; i++) {
        SCOPED_TRACE(KepFamilyTable[i].Name);
        EXPECT_NE(KEP_MODULE_ID_TEST, KepFamilyTable[i].ModuleId);
        EXPECT_NE(KEP_MODULE_TEST_SIGNATURE, KepFamilyTable[i].Signature);
        EXPECT_NE(KEP_MODULE_ID_TEST, VudFamilyFillerTable[i].ModuleId);
    }
    EXPECT_LT(KEP_MODULE_ID_TEST, KEP_MODULE_NUMBER_COUNT);
    EXPECT_EQ(nullptr, KepFindFamily(KEP_MODULE_ID_TEST));
    EXPECT_EQ(nullptr, _VudFindFamilyFillers(KEP_MODULE_ID_TEST));

    TestFamilyComposeFamilies();
    uint32_t count = 0;
    const KEP_FAMILY_ROW *rows = KepGetFamilies(&count);
    ASSERT_EQ(KepFamilyTableRowCount + 1, count);
    for (uint32_t i = 0; i < KepFamilyTableRowCount; i++) {
        SCOPED_TRACE(KepFamilyTable[i].Name);
        EXPECT_EQ(0, std::memcmp(&KepFamilyTable[i], &rows[i], sizeof(rows[i])));
        EXPECT_EQ(VudFamilyFillerTable[i].Fill, _VudFindFamilyFillers(KepFamilyTable[i].ModuleId)->Fill);
        EXPECT_LT(rows[i].ModuleId, KEP_MODULE_ID_TEST);  // ascending module ids
    }
    EXPECT_EQ(KEP_MODULE_ID_TEST, rows[KepFamilyTableRowCount].ModuleId);
    EXPECT_STREQ("Test", KepFindFamily(KEP_MODULE_ID_TEST)->Name);
    ASSERT_NE(nullptr, _VudFindFamilyFillers(KEP_MODULE_ID_TEST));
    EXPECT_EQ(TestFamilyFillerRow.Fill, _VudFindFamilyFillers(KEP_MODULE_ID_TEST)->Fill);

    TestFamilyUseTreeFamilies();
    EXPECT_EQ(KepFamilyTable, KepGetFamilies(&count));
    EXPECT_EQ(KepFamilyTableRowCount, count);
    EXPECT_EQ(nullptr, _VudFindFamilyFillers(KEP_MODULE_ID_TEST));
}

// Its MAC types are no tree family's: neither the core's MAC-type facts nor
// any tree family's device rules take them. Once the family is composed the
// update library finds its device rules and image rules through its row by
// those MAC types; before, it finds none.
TEST_F(TestFamilyModule, ItsMacTypesReachItsOwnRulesThroughItsRow)
{
    const uint64_t macTypes[] = {KEP_MAC_TYPE_TEST, KEP_MAC_TYPE_TEST_2};
    for (uint64_t macType : macTypes) {
        SCOPED_TRACE(macType);
        EXPECT_EQ(KEP_MODULE_ID_NONE, KepGetMacTypeFacts(macType)->Module);
        EXPECT_EQ(nullptr, _VudFindDeviceRulesOfMacType(macType));
        EXPECT_EQ(nullptr, _VudFindImageRulesOfMacType(macType));
        EXPECT_EQ(nullptr, _VudFindMacTypeRules(macType));
        TestFamilyComposeFamilies();
        EXPECT_EQ(&TestFamilyDeviceRules, _VudFindDeviceRulesOfMacType(macType));
        EXPECT_EQ(&TestFamilyImageRules, _VudFindImageRulesOfMacType(macType));
        ASSERT_NE(nullptr, _VudFindMacTypeRules(macType));
        EXPECT_EQ(macType, _VudFindMacTypeRules(macType)->MacType);
        TestFamilyUseTreeFamilies();
    }
    EXPECT_EQ(&TestFamilyDeviceRules, TestFamilyFillerRow.DeviceRules);
    EXPECT_EQ(&TestFamilyImageRules, TestFamilyFillerRow.ImageRules);
}

// Each device of the host goes to its own family; the test family's only
// once it is composed.
TEST_F(TestFamilyModule, ItsModuleClaimsItsDevicesAndNoOther)
{
    const struct {
        const char *Name;
        uint8_t Bus;
        KEP_MODULE_ID Composed;
        KEP_MODULE_ID Tree;
        uint64_t MacType;
        const char *Branding;
    } cases[] = {
        {"first device", kTestBus, KEP_MODULE_ID_TEST, KEP_MODULE_ID_NONE, KEP_MAC_TYPE_TEST, TEST_FAMILY_BRANDING_NAME},
        {"second device", kTestBus2, KEP_MODULE_ID_TEST, KEP_MODULE_ID_NONE, KEP_MAC_TYPE_TEST_2,
         TEST_FAMILY_BRANDING_NAME_2},
        {"10-gigabit device", kTeskBus, KEP_MODULE_ID_10G, KEP_MODULE_ID_10G, KEP_MAC_TYPE_10G_J47, nullptr},
        {"device of no family", 0x50, KEP_MODULE_ID_NONE, KEP_MODULE_ID_NONE, KEP_MAC_TYPE_NONE, nullptr},
    };
    for (bool composed : {false, true, false}) {
        if (composed) {
            TestFamilyComposeFamilies();
        } else {
            TestFamilyUseTreeFamilies();
        }
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (composed ? ", composed" : ", tree only"));
            KEP_DEVICE_LOCATION location = LocationOnBus(c.Bus);
            const KEP_MODULE_ID module = composed ? c.Composed : c.Tree;
            EXPECT_EQ(module, KepGetModuleIdFromDeviceLocation(&location));
            EXPECT_EQ(module != KEP_MODULE_ID_NONE, KepIsDeviceSupported(&location));
            EXPECT_EQ(module != KEP_MODULE_ID_NONE ? c.MacType : KEP_MAC_TYPE_NONE,
                      KepGetMacTypeFromDeviceLocation(&location));
            if (c.Branding != nullptr) {
                char name[80] = {};
                uint32_t length = sizeof(name);
                KEP_STATUS status = KepGetDeviceBrandingString(&location, name, &length);
                if (composed) {
                    EXPECT_EQ(KEP_SUCCESS, status);
                    EXPECT_STREQ(c.Branding, name);
                } else {
                    EXPECT_STRNE(c.Branding, name);
                }
            }
        }
    }
}

// Its initializer checks the module's signature, opens the adapter with
// the device's MAC type and leaves its operation slots empty; the family's
// row installs its recovery-mode query in the empty slot when it is asked.
TEST_F(TestFamilyModule, ItsAdaptersOpenWithoutOperations)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    EXPECT_NE(KEP_SUCCESS, KepInitializeAdapter(PlainLocation(kTestBus), nullptr, &handle, 0));
    TestFamilyComposeFamilies();
    KEP_DEVICE_LOCATION location = LocationOnBus(kTestBus);
    EXPECT_TRUE(KepIsModuleSignatureValidForDevice(&location));
    ASSERT_EQ(KEP_SUCCESS, KepInitializeAdapter(PlainLocation(kTestBus2), nullptr, &handle, 0));
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(handle);
    ASSERT_NE(nullptr, adapter);
    EXPECT_EQ(KEP_MAC_TYPE_TEST_2, KepGetMacType(handle));
    EXPECT_EQ(nullptr, adapter->FunctionTable.ReadMacRegister32);
    EXPECT_EQ(nullptr, adapter->FunctionTable.ReadEeprom16);
    EXPECT_EQ(nullptr, adapter->FunctionTable.GetFirmwareRecoveryMode);
    uint32_t mode = 0xFF;
    (void)KepGetFirmwareRecoveryMode(handle, &mode);
    EXPECT_EQ(TestFamilyAccessRow.GetFirmwareRecoveryMode, adapter->FunctionTable.GetFirmwareRecoveryMode);
    EXPECT_EQ(KEP_SUCCESS, KepReleaseAdapter(handle));
}

}  // namespace
