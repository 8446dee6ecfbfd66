// Filling a device's operation table: the generic defaults first, then the
// filler of the device's family module. The table below states, per family
// and route (normal, recovery, "debug_allow_update"), what every slot holds
// after filling; a slot not named stays empty.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "devicemodel_fixture.h"
#include "kepstatus.h"
#include "kepmodule.h"
#include "vud_device_init.h"
#include "vud_device_list.h"
#include "vud_eepmap.h"
#include "vud_dorv_device.h"
#include "vud_gen_device.h"
#include "vud_sivo_device.h"
#include "vud_tesk_device.h"
#include "vud_orom.h"
#include "vud_recovery.h"
#include "test_adapter.h"

namespace {

// What a slot holds, by name, so that a failure names the implementation.
typedef std::map<uint32_t, std::pair<const void *, std::string>> SLOT_CONTENTS;

#define SLOT(Member, Function) \
    {VUD_TDI_SLOT_##Member, {reinterpret_cast<const void *>(&Function), #Function}}

// The generic defaults that every family keeps.
const SLOT_CONTENTS kGenericDefaults = {
    SLOT(VudFuncUpdateSequence, _VudGenUpdateSequence),
    SLOT(VudFuncReadEeprom16, _VudGenReadEeprom16),
    SLOT(VudFuncReadEepromBuffer16, _VudGenReadEepromBuffer16),
    SLOT(VudFuncReadFlash16, _VudGenReadFlash16),
    SLOT(VudFuncWriteEeprom16, _VudGenWriteEeprom16),
    SLOT(VudFuncInventoryEepromPostUpdate, _VudGenInventoryEepromPostUpdate),
    SLOT(VudFuncInventoryOromPostUpdate, _VudGenInventoryOromPostUpdate),
    SLOT(VudFuncInventoryVpdPostUpdate, _VudGenInventoryVpdPostUpdate),
    SLOT(VudFuncIsFlashSupported, _VudGenIsFlashSupported),
    SLOT(VudFuncIsSamePhy, _VudGenIsSamePhy),
    SLOT(VudFuncGetOromImageCombi, _VudGenGetOromImageCombi),
};

// A 10- or 40-gigabit device in recovery mode gets the generic recovery
// operations besides.
SLOT_CONTENTS WithRecovery()
{
    SLOT_CONTENTS slots = kGenericDefaults;
    slots.insert({
        SLOT(VudFuncInventoryNvm, _VudGenRecoveryInventoryNvm),
        SLOT(VudFuncGetNvmVersion, _VudClearNvmVersion),
        SLOT(VudFuncInventoryOrom, _VudGenRecoveryInventoryOrom),
        SLOT(VudFuncValidateImageSignature, _VudGenRecoveryValidateImageSignature),
        SLOT(VudFuncCreateNvmImage, _VudGenRecoveryCreateNvmImage),
    });
    return slots;
}
const SLOT_CONTENTS kGenericWithRecovery = WithRecovery();

void ExpectTable(const VUD_TDI_FUNCTIONS &Table, const SLOT_CONTENTS &Expected)
{
    const void *const *slots = reinterpret_cast<const void *const *>(&Table);
    for (uint32_t slot = 0; slot < VUD_TDI_SLOT_COUNT; slot++) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        auto expected = Expected.find(slot);
        if (expected == Expected.end()) {
            EXPECT_EQ(slots[slot], nullptr);
        } else {
            EXPECT_EQ(slots[slot], expected->second.first) << "expected " << expected->second.second;
        }
    }
}

class TdiFillTest : public DeviceHostTest {
protected:
    TdiFillTest() : DeviceHostTest(kFamilyHost) {}
};

TEST_F(TdiFillTest, EachFamilyAndRouteKeepsTheGenericDefaults)
{
    ASSERT_EQ(0u, VudGetDevicesList(&devices_));
    ASSERT_EQ(4u, VudListGetSize(&devices_));
    struct Route {
        const char *Name;
        uint32_t Flags;
    } routes[] = {
        {"normal", 0},
        {"recovery", VUD_INIT_RECOVERY_MODE},
        {"debug_allow_update", VUD_INIT_ALLOW_UPDATE},
    };
    // The listed devices are not opened: the 1-gigabit filler, which sorts
    // by the adapter's MAC type, answers 8 without an adapter handle and
    // stores nothing (its table by MAC type is in xol_filler_test.cpp); so
    // does the 40-gigabit filler outside recovery mode, while in recovery
    // mode it needs no handle. The own entries of the 10-, 40- and
    // 100-gigabit fillers (their tables are in tesk_filler_test.cpp,
    // dorv_filler_test.cpp and sivo_filler_test.cpp) are taken from a run of
    // each alone. Every family
    // holds the generic defaults on every slot it does not fill itself, and
    // the 10- and 40-gigabit ones the generic recovery operations on the
    // recovery route.
    typedef uint32_t (*FILLER)(VUD_DEVICE *, uint32_t);
    const struct Family {
        KEP_MODULE_ID Module;
        const SLOT_CONTENTS *Expected;
        const SLOT_CONTENTS *Recovery;
        uint32_t Status;
        uint32_t RecoveryStatus;
        FILLER Own;
    } families[] = {
        {KEP_MODULE_ID_1G, &kGenericDefaults, &kGenericDefaults, VUD_DEVICE_ERROR, VUD_DEVICE_ERROR, nullptr},
        {KEP_MODULE_ID_10G, &kGenericDefaults, &kGenericWithRecovery, VUD_SUCCESS, VUD_SUCCESS,
         _VudTeskInitializeTdiFunctions},
        {KEP_MODULE_ID_40G, &kGenericDefaults, &kGenericWithRecovery, VUD_DEVICE_ERROR, VUD_SUCCESS,
         _VudDorvInitializeTdiFunctions},
        {KEP_MODULE_ID_100G, &kGenericDefaults, &kGenericDefaults, VUD_SUCCESS, VUD_SUCCESS,
         _VudSivoInitializeTdiFunctions},
    };
    uint32_t seen = 0;
    for (uint32_t i = 0; i < VudListGetSize(&devices_); i++) {
        VUD_DEVICE *device = Device(i);
        KEP_MODULE_ID module = KEP_MODULE_ID_NONE;
        ASSERT_TRUE(KepFindModuleForDevice(_VudGetDeviceLocation(device), &module));
        for (const Family &family : families) {
            if (family.Module != module) {
                continue;
            }
            seen++;
            for (const Route &route : routes) {
                SCOPED_TRACE(testing::Message() << "module " << module << ", " << route.Name);
                std::memset(&device->Tdi, 0, sizeof(device->Tdi));
                const bool recovery = route.Flags == VUD_INIT_RECOVERY_MODE;
                const uint32_t status = recovery ? family.RecoveryStatus : family.Status;
                EXPECT_EQ(_VudInitializeTdiFunctions(device, route.Flags), status);
                SLOT_CONTENTS expected = recovery ? *family.Recovery : *family.Expected;
                if (family.Own != nullptr) {
                    const VUD_TDI_FUNCTIONS filled = device->Tdi;
                    std::memset(&device->Tdi, 0, sizeof(device->Tdi));
                    ASSERT_EQ(family.Own(device, route.Flags), status);
                    const void *const *own = reinterpret_cast<const void *const *>(&device->Tdi);
                    for (uint32_t slot = 0; slot < VUD_TDI_SLOT_COUNT; slot++) {
                        if (own[slot] != nullptr) {
                            expected[slot] = {own[slot], "the family filler's own entry"};
                        }
                    }
                    device->Tdi = filled;
                }
                ExpectTable(device->Tdi, expected);
            }
        }
    }
    EXPECT_EQ(seen, 4u);
}

TEST(TdiFill, UnknownModuleKeepsOnlyTheGenericDefaults)
{
    HandMadeDevices devices;
    devices.Add("0000:77:00.0");  // no family module drives it
    VUD_DEVICE *device = devices.Device(0);
    std::memset(&device->Tdi, 0, sizeof(device->Tdi));
    EXPECT_EQ(_VudInitializeTdiFunctions(device, 0), VUD_NO_OPERATION_TABLE);
    ExpectTable(device->Tdi, kGenericDefaults);
    EXPECT_EQ(_VudInitializeTdiFunctions(nullptr, 0), VUD_INVALID_PARAMETER);
    EXPECT_EQ(_VudGenInitializeTdiFunctions(nullptr), VUD_INVALID_PARAMETER);
}

TEST(TdiFill, FillingAgainClearsNothing)
{
    HandMadeDevices devices;
    devices.Add("0000:77:00.0");
    VUD_DEVICE *device = devices.Device(0);
    std::memset(&device->Tdi, 0, sizeof(device->Tdi));
    device->Tdi.VudFuncGetCssHeaderSize = _VudGenGetCssHeaderSize;
    device->Tdi.VudFuncReadEeprom16 = nullptr;
    ASSERT_EQ(_VudGenInitializeTdiFunctions(device), 0u);
    ASSERT_EQ(_VudGenInitializeTdiFunctions(device), 0u);
    SLOT_CONTENTS expected = kGenericDefaults;
    expected.insert(SLOT(VudFuncGetCssHeaderSize, _VudGenGetCssHeaderSize));
    ExpectTable(device->Tdi, expected);
    // The slots that stay empty answer as their wrappers say.
    EXPECT_EQ(_VudReadNetlistVersion(device, nullptr), VUD_NO_OPERATION_TABLE);
    EXPECT_FALSE(_VudIsBackupSupported(device));
    EXPECT_TRUE(_VudCanDetermineModuleUpdate(device, VUD_MODULE_OROM));
}

}  // namespace

namespace {

uint32_t g_forcedCalls = 0;
bool g_forcedOn = false;
KEP_STATUS g_forcedAnswer = KEP_SUCCESS;

KEP_STATUS ForceRegisterFlash(KEP_ADAPTER_HANDLE, bool On)
{
    g_forcedCalls++;
    g_forcedOn = On;
    return g_forcedAnswer;
}

// The 40- and 100-gigabit devices are left alone; a 10-gigabit device asks
// the access layer for register access and has its table filled again
// unless the switch failed or found no flash.
TEST_F(TdiFillTest, ForcedRegisterFlashAccessRefillsTheTableOfTheOlderFamilies)
{
    ASSERT_EQ(0u, VudGetDevicesList(&devices_));
    ASSERT_EQ(4u, VudListGetSize(&devices_));
    TestAdapter adapter;
    adapter.Table().ForceAccessToFlashByRegisters = ForceRegisterFlash;
    struct Case {
        const char *Name;
        KEP_MODULE_ID Module;
        bool Handle;
        KEP_STATUS Answer;
        uint32_t Status;
        uint32_t Calls;
        bool Refilled;
    };
    const Case cases[] = {
        {"40-gigabit", KEP_MODULE_ID_40G, true, KEP_SUCCESS, VUD_SUCCESS, 0, false},
        {"100-gigabit", KEP_MODULE_ID_100G, true, KEP_SUCCESS, VUD_SUCCESS, 0, false},
        {"10-gigabit without a handle", KEP_MODULE_ID_10G, false, KEP_SUCCESS, VUD_DEVICE_ERROR, 0, false},
        {"10-gigabit switched", KEP_MODULE_ID_10G, true, KEP_SUCCESS, VUD_SUCCESS, 1, true},
        {"10-gigabit without flash", KEP_MODULE_ID_10G, true, KEP_STATUS_FLASH_DOES_NOT_EXIST, VUD_SUCCESS, 1,
         false},
        {"10-gigabit switch failed", KEP_MODULE_ID_10G, true, KEP_STATUS_NOT_IMPLEMENTED, VUD_DEVICE_ERROR, 1,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        VUD_DEVICE *device = nullptr;
        for (uint32_t i = 0; i < VudListGetSize(&devices_) && device == nullptr; i++) {
            KEP_MODULE_ID module = KEP_MODULE_ID_NONE;
            if (KepFindModuleForDevice(_VudGetDeviceLocation(Device(i)), &module) && module == c.Module) {
                device = Device(i);
            }
        }
        ASSERT_NE(nullptr, device);
        BROX_ADAPTER_NODE *node = device->DefaultFunction->AdapterNode;
        node->AdapterHandle = c.Handle ? adapter.Handle() : nullptr;
        std::memset(&device->Tdi, 0, sizeof(device->Tdi));
        g_forcedCalls = 0;
        g_forcedOn = false;
        g_forcedAnswer = c.Answer;
        EXPECT_EQ(c.Status, _VudForceAccessToFlashByRegisters(device));
        node->AdapterHandle = nullptr;
        EXPECT_EQ(c.Calls, g_forcedCalls);
        EXPECT_EQ(c.Calls != 0, g_forcedOn);
        EXPECT_EQ(c.Refilled ? reinterpret_cast<const void *>(_VudGenUpdateSequence) : nullptr,
                  reinterpret_cast<const void *>(device->Tdi.VudFuncUpdateSequence));
    }
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudForceAccessToFlashByRegisters(nullptr));
}

}  // namespace
