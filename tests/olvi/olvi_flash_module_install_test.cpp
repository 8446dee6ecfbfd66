// The installers of the integrated-NVM generations' flash slots: what each
// flash mode and the blank-NVM device IDs leave in the operation table, and
// that other MAC ids are left alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kepflash.h"
#include "kepflashlayer.h"
#include "kepflashsw.h"
#include "olvi_eeprom.h"
#include "olvi_flash.h"
#include "olvi_flash_module_fake.h"
#include "olvi_flash_update.h"
#include "olvi_fw.h"

namespace {

constexpr uint64_t kQ70 = KEP_MAC_TYPE_1G_70;
constexpr uint64_t kQ71 = KEP_MAC_TYPE_1G_72;
constexpr uint16_t kPlainQ70 = 0x1F30;
constexpr uint16_t kPlainQ71 = 0x1F50;

// What a slot holds after the installer ran.
enum class Holds { Untouched, Empty, Exactly };

struct Expect {
    uint32_t Slot;
    Holds What;
    void *Function;   // for Exactly
};

void *Fn(auto Function) { return reinterpret_cast<void *>(Function); }

KEP_STATUS Sentinel() { return KEP_SUCCESS; }

// The slots the installers write, filled with a sentinel beforehand.
const uint32_t kSlots[] = {128, 129, 131, 132, 133, 134, 135, 136, 144, 145, 146, 147, 149, 150, 151,
                           152, 153, 154, 155, 156, 157, 160, 164, 166, 169, 170, 171, 174, 175};

// The registers that give a flash mode: EECD bit 19 (a flash), FLA bit 6
// (mode 0), the firmware-valid bit.
void SetFlashMode(OlviFlashModuleFake &Fake, uint32_t Mode)
{
    Fake.Registers[OLVI_REGISTER_EECD] = Mode == OLVI_FLASH_MODE_NO_FLASH ? 0u : OLVI_EECD_FLASH_COMMIT;
    Fake.Registers[OLVI_REGISTER_FLA] = Mode == OLVI_FLASH_MODE_DISABLED ? OLVI_FLA_MODE_BIT6 : 0u;
    Fake.Registers[OLVI_REGISTER_FIRMWARE_STATE] = Mode == OLVI_FLASH_MODE_CORRUPTED ? 0u : OLVI_FIRMWARE_STATE_VALID;
}

void Check(OlviFlashModuleFake &Fake, const std::vector<Expect> &Expects)
{
    for (const Expect &e : Expects) {
        SCOPED_TRACE(::testing::Message() << "slot " << e.Slot);
        void *held = Fake.Adapter().SlotAt(e.Slot);
        switch (e.What) {
        case Holds::Untouched:
            EXPECT_EQ(Fn(Sentinel), held);
            break;
        case Holds::Empty:
            EXPECT_EQ(nullptr, held);
            break;
        case Holds::Exactly:
            EXPECT_EQ(e.Function, held);
            break;
        }
    }
}

// The module map and the generic operations a generation with a flash and
// a module map holds.
std::vector<Expect> ModuleMap(uint64_t MacId)
{
    const bool q70 = MacId == kQ70;
    return {
        {128, Holds::Exactly, q70 ? Fn(_KepQ70IsFlashModuleSupported) : Fn(_KepQ71IsFlashModuleSupported)},
        {131, Holds::Exactly, q70 ? Fn(_KepQ70GetFlashModuleSize) : Fn(_KepQ71GetFlashModuleSize)},
        {149, Holds::Exactly, q70 ? Fn(_KepQ70ReadFlashModule) : Fn(_KepQ71ReadFlashModule)},
        {175, Holds::Exactly, Fn(_KepGenericVerifyNvmModule)},
    };
}

// What every mode keeps.
std::vector<Expect> Kept(uint64_t MacId)
{
    const bool q70 = MacId == kQ70;
    return {
        {129, q70 ? Holds::Exactly : Holds::Empty, Fn(_KepQ70IsFlashModuleSigned)},
        {132, Holds::Exactly, q70 ? Fn(_KepQ70GetFlashModuleSizeFromBuffer) : Fn(_KepQ71GetFlashModuleSizeFromBuffer)},
        {133, Holds::Exactly, q70 ? Fn(_KepQ70GetModuleFromComboImage) : Fn(_KepQ71GetModuleFromComboImage)},
        {134, Holds::Exactly, Fn(_KepOlviGetFlashModulePointerOffset)},
        {135, q70 ? Holds::Empty : Holds::Exactly, Fn(_KepQ71GetFlashModulePointer)},
        {136, Holds::Exactly, q70 ? Fn(_KepQ70GetFlashModuleOffset) : Fn(_KepQ71GetFlashModuleOffset)},
        {147, Holds::Exactly, Fn(_KepFlswReadFlashImage)},
        {169, Holds::Exactly, Fn(_KepOlviAcquireFlashOwnership)},
        {170, Holds::Exactly, Fn(_KepOlviReleaseFlashOwnership)},
    };
}

std::vector<Expect> FlashAccess()
{
    return {
        {144, Holds::Exactly, Fn(KepFlswReadFlash32)},    {145, Holds::Exactly, Fn(KepFlswReadFlash16)},
        {146, Holds::Exactly, Fn(KepFlswReadFlash8)},     {152, Holds::Exactly, Fn(KepFlswWriteFlash32)},
        {153, Holds::Exactly, Fn(KepFlswWriteFlash16)},   {154, Holds::Exactly, Fn(KepFlswWriteFlash8)},
        {150, Holds::Exactly, Fn(_KepEnableFlashWriteNoOp)}, {151, Holds::Exactly, Fn(_KepDisableFlashWriteNoOp)},
        {156, Holds::Exactly, Fn(KepFlswEraseFlashRegion)},
    };
}

// The flash image update's operations of a generation with a module map.
std::vector<Expect> Updates(uint64_t MacId)
{
    const bool q70 = MacId == kQ70;
    return {
        {166, Holds::Exactly, q70 ? Fn(_KepQ70WriteSharedFlashImageEx) : Fn(_KepQ71WriteSharedFlashImageEx)},
        {157, Holds::Exactly, q70 ? Fn(_KepQ70UpdateFlashModule) : Fn(_KepQ71UpdateFlashModule)},
        {171, Holds::Exactly, q70 ? Fn(_KepQ70VerifyFlash) : Fn(_KepQ71VerifyFlash)},
        {174, Holds::Empty, nullptr},
    };
}

std::vector<Expect> WholeFlash()
{
    return {{155, Holds::Exactly, Fn(_KepQ70EraseFlashmage)}, {160, Holds::Exactly, Fn(_KepQ70WriteFlashImageDefault)}};
}

std::vector<Expect> Join(std::vector<std::vector<Expect>> Parts)
{
    std::vector<Expect> all;
    for (const std::vector<Expect> &part : Parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

void InstallFor(uint64_t MacId, uint16_t DeviceId, uint32_t Mode, OlviFlashModuleFake &Fake)
{
    Fake.Adapter().Record()->DeviceId = DeviceId;
    SetFlashMode(Fake, Mode);
    for (uint32_t slot : kSlots) {
        Fake.Adapter().SlotAt(slot) = Fn(Sentinel);
    }
    ASSERT_EQ(KEP_SUCCESS, MacId == kQ70 ? _KepQ70InstallFlashOperations(Fake.Handle())
                                         : _KepQ71InstallFlashOperations(Fake.Handle()));
}

TEST(OlviFlashModuleInstall, SlotsByFlashModeAndDeviceId)
{
    struct Row {
        const char *Name;
        uint32_t Mode;
        bool Blank;
        std::vector<Expect> (*Expected)(uint64_t MacId);
    };
    // A working flash keeps every slot; a blank NVM over a flash the module
    // can reach (valid or in mode 0) writes its whole image the plain way.
    const auto everything = [](uint64_t Mac) {
        return Join({FlashAccess(), ModuleMap(Mac), Kept(Mac), Updates(Mac), WholeFlash(),
                     {{164, Holds::Exactly, Fn(_KepFlswWriteFlashRegion)}}});
    };
    const auto blankWithFlash = [](uint64_t Mac) {
        std::vector<Expect> e = Join({FlashAccess(), Kept(Mac), WholeFlash(),
                                      {{164, Holds::Exactly, Fn(_KepFlswWriteFlashRegion)},
                                       {166, Holds::Exactly, Fn(_KepQ70WriteFlashImage)}}});
        for (uint32_t slot : {128u, 131u, 149u, 157u, 171u, 174u, 175u}) {
            e.push_back({slot, Holds::Empty, nullptr});
        }
        return e;
    };
    const Row rows[] = {
        {"valid flash", OLVI_FLASH_MODE_VALID, false,
         everything},
        {"corrupted firmware keeps everything", OLVI_FLASH_MODE_CORRUPTED, false,
         everything},
        {"mode 0: no whole erase or image write, region writes protected", OLVI_FLASH_MODE_DISABLED, false,
         [](uint64_t Mac) {
             std::vector<Expect> e = Join({FlashAccess(), ModuleMap(Mac), Kept(Mac), Updates(Mac)});
             e.push_back({155, Holds::Empty, nullptr});
             e.push_back({160, Holds::Empty, nullptr});
             e.push_back({164, Holds::Exactly,
                          Mac == kQ70 ? Fn(_KepQ70WriteFlashRegionProtected) : Fn(_KepQ71WriteFlashRegionProtected)});
             return e;
         }},
        {"no flash", OLVI_FLASH_MODE_NO_FLASH, false,
         [](uint64_t Mac) {
             std::vector<Expect> e = Kept(Mac);
             for (uint32_t slot : {144u, 145u, 146u, 150u, 151u, 152u, 153u, 154u, 155u, 156u, 160u, 164u, 166u, 128u,
                                   131u, 149u, 157u, 171u, 174u, 175u}) {
                 e.push_back({slot, Holds::Empty, nullptr});
             }
             return e;
         }},
        {"blank NVM with a valid flash", OLVI_FLASH_MODE_VALID, true,
         blankWithFlash},
        {"blank NVM in mode 0 keeps the plain region write", OLVI_FLASH_MODE_DISABLED, true,
         blankWithFlash},
        {"blank NVM without a flash", OLVI_FLASH_MODE_NO_FLASH, true,
         [](uint64_t Mac) {
             std::vector<Expect> e = Kept(Mac);
             for (uint32_t slot : {144u, 150u, 155u, 156u, 160u, 164u, 128u, 131u, 149u, 157u, 171u, 174u, 175u}) {
                 e.push_back({slot, Holds::Empty, nullptr});
             }
             e.push_back({166, Holds::Exactly, Fn(_KepQ70WriteFlashImage)});
             return e;
         }},
    };
    for (uint64_t mac : {kQ70, kQ71}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(::testing::Message() << "MAC id " << mac << ": " << row.Name);
            OlviFlashModuleFake fake(mac);
            const uint16_t deviceId = row.Blank ? (mac == kQ70 ? OLVI_BLANK_NVM_DEVICE_ID_Q70 : OLVI_BLANK_NVM_DEVICE_ID_Q71)
                                                : (mac == kQ70 ? kPlainQ70 : kPlainQ71);
            ASSERT_NO_FATAL_FAILURE(InstallFor(mac, deviceId, row.Mode, fake));
            Check(fake, row.Expected(mac));
        }
    }
}

// Both blank-NVM device IDs count for either generation.
TEST(OlviFlashModuleInstall, EitherBlankNvmIdCountsForEitherGeneration)
{
    for (uint64_t mac : {kQ70, kQ71}) {
        for (uint16_t deviceId : {OLVI_BLANK_NVM_DEVICE_ID_Q70, OLVI_BLANK_NVM_DEVICE_ID_Q71}) {
            SCOPED_TRACE(::testing::Message() << "MAC id " << mac << std::hex << " device 0x" << deviceId);
            OlviFlashModuleFake fake(mac);
            ASSERT_NO_FATAL_FAILURE(InstallFor(mac, deviceId, OLVI_FLASH_MODE_VALID, fake));
            Check(fake, {{128, Holds::Empty, nullptr}, {144, Holds::Exactly, Fn(KepFlswReadFlash32)}});
        }
    }
    EXPECT_FALSE(_KepOlviIsBlankNvmDeviceId(kPlainQ70));
    EXPECT_FALSE(_KepOlviIsBlankNvmDeviceId(kPlainQ71));
}

// Each installer acts only on its own MAC id.
TEST(OlviFlashModuleInstall, OtherMacIdsAreLeftAlone)
{
    struct Row {
        uint64_t MacId;
        KEP_STATUS (*Installer)(KEP_ADAPTER_HANDLE);
    };
    const Row rows[] = {
        {kQ71, _KepQ70InstallFlashOperations},
        {kQ70, _KepQ71InstallFlashOperations},
        {KEP_MAC_TYPE_1G_71, _KepQ70InstallFlashOperations},
        {KEP_MAC_TYPE_1G_69, _KepQ71InstallFlashOperations},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.MacId);
        OlviFlashModuleFake fake(row.MacId);
        SetFlashMode(fake, OLVI_FLASH_MODE_VALID);
        for (uint32_t slot : kSlots) {
            fake.Adapter().SlotAt(slot) = Fn(Sentinel);
        }
        EXPECT_EQ(KEP_SUCCESS, row.Installer(fake.Handle()));
        for (uint32_t slot : kSlots) {
            EXPECT_EQ(Fn(Sentinel), fake.Adapter().SlotAt(slot)) << "slot " << slot;
        }
    }
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepQ70InstallFlashOperations(UnregisteredHandle()));
}

} // namespace
