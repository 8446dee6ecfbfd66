// The flash layout, ownership and FLA register work of the J46 and J47
// generations over the fake register file: an adapter record with the
// family's operation table whose registers reach the fake and whose shadow
// RAM words come from a word list, so every call goes the way it goes on a
// device (public entry point, table, module, registers).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepadminq.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepflashparts.h"
#include "kepfunctiontable.h"
#include "tesk_fake_device.h"
#include "tesk_flash.h"
#include "tesk_i.h"
#include "tesk_i_functable.h"

namespace {

constexpr uint32_t kFlashFlags = 0x60000000u;
constexpr uint32_t kEecJ46 = 0x10010u;
constexpr uint32_t kFlaJ46 = 0x1001Cu;
constexpr uint32_t kFwsmJ46 = 0x10148u;
constexpr uint32_t kFlop = 0x1013Cu;
constexpr uint32_t kFlashFactsJ47 = 0x11048u;
constexpr uint32_t kSyncJ46 = 0x10160u;
constexpr uint32_t kFlaBusy = 0x40000000u;
constexpr uint32_t kSecondBank = 0x02000000u;

std::vector<uint16_t> *g_words = nullptr;

KEP_STATUS ReadWord(KEP_ADAPTER_HANDLE, uint32_t Offset, uint16_t *Value)
{
    if (g_words == nullptr || Offset >= g_words->size()) {
        return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
    }
    *Value = (*g_words)[Offset];
    return KEP_SUCCESS;
}

struct DeviceOf {
    const char *Name;
    uint16_t DeviceId;
    uint64_t MacType;
};
const DeviceOf kJ46 = {"J46", 0x1528, KEP_MAC_TYPE_10G_J46};
const DeviceOf kJ47 = {"J47", 0x1563, KEP_MAC_TYPE_10G_J47};
const DeviceOf kJ47EmX = {"J47EM_x", 0x15AB, KEP_MAC_TYPE_10G_J47EM_X};
const DeviceOf kJ47EmA = {"J47EM_a", 0x15C4, KEP_MAC_TYPE_10G_J47EM_A};

// One adapter of a generation over the fake register file.
class FlashAdapter {
public:
    explicit FlashAdapter(const DeviceOf &Device, uint32_t InitFlags = kFlashFlags)
        : m_device(Device.DeviceId), m_interface(std::make_unique<TESK_ADAPTER_INTERFACE>()), m_words(128, 0)
    {
        std::memset(static_cast<void *>(m_interface.get()), 0, sizeof(TESK_ADAPTER_INTERFACE));
        m_interface->Hw = *m_device.Hw();
        KEP_ADAPTER_STRUCTURE *record = Record();
        record->AdapterInterface = m_interface.get();
        record->MacType = Device.MacType;
        record->InitFlags = InitFlags;
        // The filler installs the module's register access; the fake's stays.
        auto read = record->FunctionTable.ReadMacRegister32;
        auto write = record->FunctionTable.WriteMacRegister32;
        TESK_FILL_FACTS facts = {};
        facts.MacType = Device.MacType;
        facts.FillerFlags = InitFlags;
        facts.AdapterInitFlags = InitFlags;
        facts.DeviceId = Device.DeviceId;
        facts.OsDescriptorOpen = true;
        _KepTeskFillFunctionTableWithFacts(record, &facts);
        if (IsJ47Family(Device.MacType)) {
            _KepTeskFillFlashFunctionsJ47(record);
        }
        record->FunctionTable.ReadMacRegister32 = read;
        record->FunctionTable.WriteMacRegister32 = write;
        record->FunctionTable.ReadEeprom16 = ReadWord;
        g_words = &m_words;
    }
    ~FlashAdapter() { g_words = nullptr; }

    static bool IsJ47Family(uint64_t Mac)
    {
        return Mac == KEP_MAC_TYPE_10G_J47 || Mac == KEP_MAC_TYPE_10G_J47EM_X || Mac == KEP_MAC_TYPE_10G_J47EM_A;
    }
    KEP_ADAPTER_STRUCTURE *Record() { return m_device.Hw()->back; }
    KEP_ADAPTER_HANDLE Handle() { return Record(); }
    TeskFakeDevice &Device() { return m_device; }
    TESK_ADAPTER_INTERFACE &Interface() { return *m_interface; }
    std::vector<uint16_t> &Words() { return m_words; }
    // The flash size the size queries answer, without mapping.
    // A known flash part, as the identification leaves it.
    void KnowFlashPart() { Record()->FlashInfo.FlashId = KEP_FLASH_ID_GENERIC_JEDEC; }
    void KnowFlashSize(uint32_t Size)
    {
        m_interface->State.FlashKnown = true;
        Record()->FlashInfo.WindowSize = Size;
    }

private:
    TeskFakeDevice m_device;
    std::unique_ptr<TESK_ADAPTER_INTERFACE> m_interface;
    std::vector<uint16_t> m_words;
};

// ---- The module table ------------------------------------------------------------------------

TEST(TeskFlashLayout, ModulesAreSupportedSignedAndPointedAtPerGeneration)
{
    // Pointer words: 1 means the module has none (module 0) or is unknown.
    const struct {
        const DeviceOf *Device;
        uint32_t Module;
        bool Supported;
        bool Signed;
        uint32_t PointerWord;
    } rows[] = {
        {&kJ46, 0, true, false, 1},     {&kJ46, 7, true, false, 5},    {&kJ46, 9, true, false, 4},
        {&kJ46, 12, false, false, 1},   {&kJ46, 21, true, false, 15},  {&kJ46, 22, false, false, 1},
        {&kJ46, 30, true, false, 62},   {&kJ46, 31, false, false, 1},  {&kJ47, 0, true, false, 1},
        {&kJ47, 7, true, true, 5},      {&kJ47, 9, true, true, 4},     {&kJ47, 12, true, false, 77},
        {&kJ47, 21, true, true, 58},    {&kJ47, 22, false, false, 64}, {&kJ47, 30, true, false, 64},
        {&kJ47, 31, false, false, 1},   {&kJ47EmX, 0, true, false, 1}, {&kJ47EmX, 7, true, true, 5},
        {&kJ47EmX, 9, false, false, 4}, {&kJ47EmX, 12, false, false, 77}, {&kJ47EmX, 21, true, true, 58},
        {&kJ47EmX, 22, true, false, 64}, {&kJ47EmX, 30, true, false, 64}, {&kJ47EmA, 7, true, true, 5},
        {&kJ47EmA, 9, false, false, 4}, {&kJ47EmA, 21, true, true, 58}, {&kJ47EmA, 22, true, false, 64},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.Device->Name) + " module " + std::to_string(row.Module));
        FlashAdapter a(*row.Device);
        a.Words()[5] = 0x8040; // an option ROM pointer that reads
        EXPECT_EQ(row.Supported, KepIsFlashModuleSupported(a.Handle(), row.Module));
        EXPECT_EQ(row.Signed, KepIsFlashModuleSigned(a.Handle(), row.Module));
        uint32_t word = 0;
        KEP_STATUS status = KepGetFlashModulePointerOffset(a.Handle(), row.Module, &word);
        if (row.PointerWord == 1) {
            EXPECT_EQ(KEP_INVALID_PARAMETER, status);
        } else {
            EXPECT_EQ(KEP_SUCCESS, status);
            EXPECT_EQ(row.PointerWord, word);
        }
    }
}

TEST(TeskFlashLayout, J47OptionRomExistsOnlyWhenItsPointerReads)
{
    for (const DeviceOf *device : {&kJ47, &kJ47EmX, &kJ47EmA}) {
        SCOPED_TRACE(device->Name);
        FlashAdapter a(*device);
        a.Words()[5] = 0xFFFF;
        EXPECT_FALSE(KepIsFlashModuleSupported(a.Handle(), 7));
        EXPECT_FALSE(KepIsFlashModuleSigned(a.Handle(), 7));
        a.Words()[5] = 0;
        EXPECT_TRUE(KepIsFlashModuleSupported(a.Handle(), 7));
    }
}

// ---- Offsets and sizes -------------------------------------------------------------------------

TEST(TeskFlashLayout, ModuleOffsetsFollowPointersAndTheActiveBank)
{
    const struct {
        const char *Name;
        const DeviceOf *Device;
        uint32_t Module;
        uint16_t Pointer;
        bool SecondBank;
        KEP_STATUS Status;
        uint32_t Offset;
    } rows[] = {
        {"J46 bank 0", &kJ46, 0, 0, false, KEP_SUCCESS, 0},
        {"J46 bank 1", &kJ46, 0, 0, true, KEP_SUCCESS, 0x1000},
        {"J47 bank 1", &kJ47, 0, 0, true, KEP_SUCCESS, 0x4000},
        {"J47EM_a bank 1", &kJ47EmA, 0, 0, true, KEP_SUCCESS, 0x4000},
        {"J46 4 KB units", &kJ46, 7, 0x8040, false, KEP_SUCCESS, 0x40000},
        {"J46 bytes", &kJ46, 21, 0x1234, false, KEP_SUCCESS, 0x1234},
        {"J46 zero is corrupted", &kJ46, 9, 0, false, KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED, 0},
        {"J46 erased is corrupted", &kJ46, 30, 0xFFFF, false, KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED, 0},
        {"J47 zero is the start", &kJ47, 21, 0, false, KEP_SUCCESS, 0},
        {"J47 erased is corrupted", &kJ47, 21, 0xFFFF, false, KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED, 0},
        {"J47 4 KB units", &kJ47, 12, 0x8123, false, KEP_SUCCESS, 0x123000},
        {"J47 unknown module", &kJ47, 3, 0x8001, false, KEP_INVALID_PARAMETER, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        FlashAdapter a(*row.Device);
        const uint32_t eec = row.Device->MacType == KEP_MAC_TYPE_10G_J47EM_A ? 0x15FF8u : kEecJ46;
        a.Device().SetReg(eec, row.SecondBank ? kSecondBank : 0);
        uint32_t word = 0;
        if (row.Module != 0 && KepGetFlashModulePointerOffset(a.Handle(), row.Module, &word) == KEP_SUCCESS) {
            a.Words()[word] = row.Pointer;
        }
        DebugCapture log(0xFFFFFFFFu);
        uint32_t offset = 0xDEADBEEF;
        EXPECT_EQ(row.Status, KepGetFlashModuleOffset(a.Handle(), row.Module, &offset));
        if (row.Status == KEP_SUCCESS) {
            EXPECT_EQ(row.Offset, offset);
        }
        const bool corrupted = row.Status == KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;
        EXPECT_EQ(corrupted, log.Text().find("Shadow RAM pointer corrupted!\n") != std::string::npos);
    }
}

TEST(TeskFlashLayout, J46OptionRomIsCutToTheEndOfTheFlashOrImage)
{
    const struct {
        const char *Name;
        uint32_t FlashSize;
        uint32_t ImageSize; // 0: the device size
        uint32_t Size;
        bool Warned;
    } rows[] = {
        {"1 MB flash", 0x100000, 0, 0x80000, false},
        {"512 KB flash", 0x80000, 0, 0x40000, true},
        {"flash ends at the module", 0x40000, 0, 0, true},
        {"image as large as the flash", 0x80000, 0x100000, 0x80000, false},
        {"short image", 0x100000, 0x60000, 0x20000, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        FlashAdapter a(kJ46);
        a.Words()[5] = 0x8040; // 0x40000
        a.KnowFlashSize(row.FlashSize);
        DebugCapture log(0xFFFFFFFFu);
        uint32_t size = 0;
        if (row.ImageSize == 0) {
            EXPECT_EQ(KEP_SUCCESS, KepGetFlashModuleSize(a.Handle(), 7, &size));
        } else {
            std::vector<uint8_t> image(row.ImageSize, 0xFF);
            EXPECT_EQ(KEP_SUCCESS,
                      KepGetFlashModuleSizeFromBuffer(a.Handle(), 7, image.data(), row.ImageSize, &size));
        }
        EXPECT_EQ(row.Size, size);
        char warning[64];
        std::snprintf(warning, sizeof(warning), "Warning! OROM size decreased to 0x%x", row.Size);
        EXPECT_EQ(row.Warned, log.Text().find(warning) != std::string::npos);
    }
}

TEST(TeskFlashLayout, ModuleSizesOnTheDevice)
{
    const struct {
        const char *Name;
        const DeviceOf *Device;
        uint32_t Module;
        uint16_t FpaWord;
        KEP_STATUS Status;
        uint32_t Size;
    } rows[] = {
        {"J46 shadow RAM", &kJ46, 0, 0, KEP_SUCCESS, 4096},
        {"J46 PHY", &kJ46, 9, 0, KEP_SUCCESS, 0x40000},
        {"J46 firmware", &kJ46, 21, 0, KEP_SUCCESS, 0x40000},
        {"J46 FPA", &kJ46, 30, 0, KEP_SUCCESS, 0x40000},
        {"J46 unsupported", &kJ46, 12, 0, KEP_INVALID_PARAMETER, 0},
        {"J47 shadow RAM", &kJ47, 0, 0xFFFF, KEP_SUCCESS, 0x4000},
        {"J47 module 12", &kJ47, 12, 0xFFFF, KEP_SUCCESS, 2048},
        {"J47EM_x module 22", &kJ47EmX, 22, 0, KEP_SUCCESS, 8192},
        {"J47 firmware", &kJ47, 21, 0x40, KEP_SUCCESS, 0x40000},
        {"J47 option ROM", &kJ47, 7, 0x10, KEP_SUCCESS, 0x10000},
        {"J47 FPA size 0", &kJ47, 30, 0, KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED, 0},
        {"J47 FPA size erased", &kJ47, 9, 0xFFFF, KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        FlashAdapter a(*row.Device);
        a.Words()[5] = 0x8040;
        a.Words()[65] = row.FpaWord;
        a.KnowFlashSize(0x100000);
        DebugCapture log(0xFFFFFFFFu);
        uint32_t size = 0;
        EXPECT_EQ(row.Status, KepGetFlashModuleSize(a.Handle(), row.Module, &size));
        if (row.Status == KEP_SUCCESS) {
            EXPECT_EQ(row.Size, size);
        }
        const bool corrupted = row.Status == KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;
        EXPECT_EQ(corrupted, log.Text().find("Shadow RAM FPA size corrupted!\n") != std::string::npos);
    }
}

TEST(TeskFlashLayout, J47SizesFromAnImageReadItsValidBank)
{
    constexpr uint32_t kBank = 0x4000;
    const struct {
        const char *Name;
        uint8_t FirstByte0;
        uint8_t FirstByte1;
        uint16_t Word65Bank0;
        uint16_t Word65Bank1;
        uint32_t ImageSize;
        uint32_t Module;
        KEP_STATUS Status;
        uint32_t Size;
    } rows[] = {
        {"first bank valid", 0x40, 0x40, 0x20, 0x30, 2 * kBank, 21, KEP_SUCCESS, 0x20000},
        {"second bank valid", 0xFF, 0x7F, 0x20, 0x30, 2 * kBank, 30, KEP_SUCCESS, 0x30000},
        {"module 12 as the FPA", 0x40, 0xFF, 0x02, 0, 2 * kBank, 12, KEP_SUCCESS, 0x2000},
        {"shadow RAM", 0xFF, 0xFF, 0, 0, 2 * kBank, 0, KEP_SUCCESS, 0x4000},
        {"module 22", 0xFF, 0xFF, 0, 0, 2 * kBank, 22, KEP_SUCCESS, 8192},
        {"no valid bank", 0x80, 0xC0, 0x20, 0x20, 2 * kBank, 21, KEP_STATUS_FLASH_IMAGE_BAD, 0},
        {"shorter than two banks", 0x40, 0x40, 0x20, 0x20, 2 * kBank - 1, 21, KEP_STATUS_FLASH_IMAGE_BAD, 0},
        {"FPA size 0", 0x40, 0x40, 0, 0x20, 2 * kBank, 9, KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED, 0},
        {"FPA size erased", 0x00, 0x7F, 0x20, 0xFFFF, 2 * kBank, 7, KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        FlashAdapter a(kJ47);
        a.Words()[5] = 0x8040;
        a.Words()[65] = 0x7; // the device's own FPA size is not the image's
        std::vector<uint8_t> image(2 * kBank, 0xFF);
        image[0] = row.FirstByte0;
        image[kBank] = row.FirstByte1;
        image[130] = static_cast<uint8_t>(row.Word65Bank0);
        image[131] = static_cast<uint8_t>(row.Word65Bank0 >> 8);
        image[kBank + 130] = static_cast<uint8_t>(row.Word65Bank1);
        image[kBank + 131] = static_cast<uint8_t>(row.Word65Bank1 >> 8);
        DebugCapture log(0xFFFFFFFFu);
        uint32_t size = 0;
        EXPECT_EQ(row.Status,
                  KepGetFlashModuleSizeFromBuffer(a.Handle(), row.Module, image.data(), row.ImageSize, &size));
        if (row.Status == KEP_SUCCESS) {
            EXPECT_EQ(row.Size, size);
        }
        const bool corrupted = row.Status == KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;
        EXPECT_EQ(corrupted, log.Text().find("Shadow RAM FPA size offset corrupted!\n") != std::string::npos);
    }
}

TEST(TeskFlashLayout, ValidBankOfAnImage)
{
    const struct {
        const char *Name;
        uint32_t BankBytes;
        uint32_t ImageSize;
        uint8_t First0;
        uint8_t First1;
        bool Found;
        uint32_t Offset;
    } rows[] = {
        {"J46 first", 0x1000, 0x2000, 0x40, 0x40, true, 0},
        {"J46 second", 0x1000, 0x2000, 0xBF, 0x7F, true, 0x1000},
        {"J46 none", 0x1000, 0x2000, 0x3F, 0x80, false, 0},
        {"J46 one bank only", 0x1000, 0x1FFF, 0x40, 0x40, false, 0},
        {"J47 second", 0x4000, 0x8000, 0xFF, 0x55, true, 0x4000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<uint8_t> image(2 * row.BankBytes, 0xFF);
        image[0] = row.First0;
        image[row.BankBytes] = row.First1;
        uint32_t offset = 0xFFFF;
        EXPECT_EQ(row.Found, _KepTeskFindValidShadowRamBank(image.data(), row.ImageSize, row.BankBytes, &offset));
        if (row.Found) {
            EXPECT_EQ(row.Offset, offset);
        }
    }
}

// ---- Ownership, write control, flash facts ---------------------------------------------------

TEST(TeskFlashOwnership, TakesTheEepromSemaphoreRetryingEvery800Ms)
{
    // The shared code waits up to 1 s for the semaphore itself and takes it
    // over from a firmware that keeps it longer; a bit another driver left
    // set fails that try, and the next one, 800 ms later, gets it.
    const struct {
        const char *Name;
        bool FlaBusy;
        uint64_t FirmwareHoldsMs;
        bool OtherDriverLeftIt;
        KEP_STATUS Status;
        uint64_t MinMs;
        uint64_t MaxMs;
    } rows[] = {
        {"free", false, 0, false, KEP_SUCCESS, 0, 100},
        {"firmware holds it for 0.5 s", false, 500, false, KEP_SUCCESS, 450, 600},
        {"firmware never lets go", false, kHoldForever, false, KEP_SUCCESS, 1000, 1100},
        {"another driver left it set", false, 0, true, KEP_SUCCESS, 1800, 1900},
        {"flash busy on every try", true, 0, false, KEP_STATUS_TIMEOUT, 8000, 8000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        FlashAdapter a(kJ46);
        if (row.FlaBusy) {
            a.Device().SetReg(kFlaJ46, kFlaBusy);
        }
        if (row.FirmwareHoldsMs != 0) {
            a.Device().HoldSyncBits(TESK_GSSR_EEP_SM << TESK_GSSR_FW_SHIFT, row.FirmwareHoldsMs);
        }
        if (row.OtherDriverLeftIt) {
            a.Device().SetReg(kSyncJ46, TESK_GSSR_EEP_SM);
        }
        DebugCapture log(0xFFFFFFFFu);
        const uint64_t start = a.Device().ElapsedMs();
        EXPECT_EQ(row.Status, KepAcquireFlashOwnership(a.Handle(), true));
        const uint64_t took = a.Device().ElapsedMs() - start;
        EXPECT_GE(took, row.MinMs);
        EXPECT_LE(took, row.MaxMs);
        const bool timedOut = row.Status == KEP_STATUS_TIMEOUT;
        EXPECT_EQ(timedOut, log.Text().find("Error: Unable to acquire SW semaphore\n") != std::string::npos);
        EXPECT_EQ(!timedOut, (a.Device().Sync() & TESK_GSSR_EEP_SM) != 0);
        if (timedOut) {
            EXPECT_TRUE(a.Device().WritesTo(kSyncJ46).empty());
        } else {
            EXPECT_EQ(KEP_SUCCESS, KepReleaseFlashOwnership(a.Handle()));
            EXPECT_EQ(0u, a.Device().Sync() & TESK_GSSR_EEP_SM);
        }
    }
}

TEST(TeskFlashOwnership, WriteControlSetsOnlyEecBits4And5)
{
    FlashAdapter a(kJ46);
    a.Device().SetReg(kEecJ46, 0xFFFFFFCFu);
    EXPECT_EQ(KEP_SUCCESS, KepEnableFlashWrite(a.Handle()));
    EXPECT_EQ(0xFFFFFFEFu, a.Device().Reg(kEecJ46));
    a.Device().SetReg(kEecJ46, 0x00000030u);
    EXPECT_EQ(KEP_SUCCESS, KepDisableFlashWrite(a.Handle()));
    EXPECT_EQ(0x00000010u, a.Device().Reg(kEecJ46));
}

TEST(TeskFlashFacts, J47FlashModeFromEecFlaAndFwsm)
{
    const struct {
        const char *Name;
        uint32_t Eec;
        uint32_t Fla;
        uint32_t Fwsm;
        uint32_t Mode;
    } rows[] = {
        {"no flash", 0x0, 0x40, 0x8000, TESK_J47_FLASH_MODE_NO_FLASH},
        {"normal", 0x100, 0x40, 0x0, TESK_J47_FLASH_MODE_NORMAL},
        {"blank", 0x100, 0x0, 0x0, TESK_J47_FLASH_MODE_BLANK},
        {"firmware", 0x100, 0x0, 0x8000, TESK_J47_FLASH_MODE_FIRMWARE},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        FlashAdapter a(kJ47);
        a.Device().SetReg(kEecJ46, row.Eec);
        a.Device().SetReg(kFlaJ46, row.Fla);
        a.Device().SetReg(kFwsmJ46, row.Fwsm);
        EXPECT_EQ(row.Mode, KepGetFlashMode(a.Handle()));
    }
}

TEST(TeskFlashFacts, J47RecoveryModeAndPhyReload)
{
    FlashAdapter a(kJ47);
    uint32_t mode = 7;
    EXPECT_EQ(KEP_SUCCESS, KepGetFirmwareRecoveryMode(a.Handle(), &mode));
    EXPECT_EQ(0u, mode);
    a.Device().SetReg(kFwsmJ46, 0x8020);
    DebugCapture log(0xFFFFFFFFu);
    EXPECT_EQ(KEP_SUCCESS, KepGetFirmwareRecoveryMode(a.Handle(), &mode));
    EXPECT_EQ(4u, mode);
    EXPECT_NE(std::string::npos, log.Text().find("WARNING: Firmware is in recovery mode NVM"));

    // The reload pulses bit 6 of the fourth register and then waits a second.
    const uint32_t control = a.Interface().Hw.reg_values->factps_ctrl;
    a.Device().SetReg(control, 0x1);
    const uint64_t start = a.Device().ElapsedMs();
    EXPECT_EQ(KEP_SUCCESS, KepReloadPhyFirmware(a.Handle()));
    EXPECT_GE(a.Device().ElapsedMs() - start, 1000u);
    EXPECT_EQ((std::vector<uint32_t>{0x41, 0x1}), a.Device().WritesTo(control));
}

TEST(TeskFlashFacts, FlashSizeTheNvmDeclares)
{
    const struct {
        const char *Name;
        const DeviceOf *Device;
        uint16_t Word0;
        uint16_t Block; // word 6
        uint16_t BlockWord7;
        uint32_t Facts47; // register 0x11048
        uint32_t Size;
    } rows[] = {
        {"J46 whole size", &kJ46, 0x0400, 0x20, 0x2000, 0, 0x100000},
        {"J46 window taken off", &kJ46, 0x0400, 0x20, 0x0000, 0, 0xE0000},
        {"J46 128 KB kept", &kJ46, 0x0100, 0x20, 0x0000, 0, 0x20000},
        {"J47 whole size", &kJ47, 0x0500, 0, 0, 0x4, 0x200000},
        {"J47 window taken off", &kJ47, 0x0500, 0, 0, 0x0, 0x1C0000},
        {"J47EM_x whole size", &kJ47EmX, 0x0300, 0, 0, 0x4, 0x80000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        FlashAdapter a(*row.Device);
        a.Words()[0] = row.Word0;
        a.Words()[6] = row.Block;
        a.Words()[row.Block + 7] = row.BlockWord7;
        a.Device().SetReg(kFlashFactsJ47, row.Facts47);
        EXPECT_EQ(row.Size, KepGetEepromFlashSize(a.Handle()));
    }
}

TEST(TeskFlashFacts, J46VerificationStartsPastBothBanks)
{
    FlashAdapter a(kJ46);
    uint32_t start = 0x10;
    ASSERT_NE(nullptr, a.Record()->FunctionTable.AdjustFlashVerifyRange);
    EXPECT_EQ(KEP_SUCCESS, a.Record()->FunctionTable.AdjustFlashVerifyRange(a.Handle(), &start));
    EXPECT_EQ(0x2010u, start);
    FlashAdapter b(kJ47);
    EXPECT_EQ(nullptr, b.Record()->FunctionTable.AdjustFlashVerifyRange);
}

TEST(TeskFlashFacts, FlashOpcodesAreWrittenOnlyWhenTheyDiffer)
{
    const struct {
        const char *Name;
        uint32_t Flop;
        bool Written;
    } rows[] = {{"differs", 0x0, true}, {"same", 0xC720, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        FlashAdapter a(kJ46);
        a.Record()->FlashInfo.ChipEraseOpcode = 0xC7;
        a.Record()->FlashInfo.SmallSectorEraseOpcode = 0x20;
        a.Record()->FlashInfo.LargeSectorEraseOpcode = 0xD8;
        a.Device().SetReg(kFlop, row.Flop);
        DebugCapture log(0xFFFFFFFFu);
        EXPECT_EQ(KEP_SUCCESS, _KepTeskSetFlashOpcodes(a.Handle()));
        EXPECT_EQ(0xC720u, a.Device().Reg(kFlop));
        EXPECT_EQ(row.Written, !a.Device().WritesTo(kFlop).empty());
        EXPECT_EQ(row.Written, log.Text().find("Wrote C720 to FLOP register\n") != std::string::npos);
    }
}

// ---- J46 erase -------------------------------------------------------------------------------

TEST(TeskJ46Erase, SectorCommandsKeepTheOtherFlaBitsAndRestoreEec)
{
    const struct {
        const char *Name;
        uint32_t Sector;
        uint32_t Fla;
        KEP_STATUS Status;
        uint32_t Written;
    } rows[] = {
        {"sector 0", 0, 0x0, KEP_SUCCESS, 0x20000000u},
        {"sector 5 keeps the low bits", 5, 0x1FF0003Fu, KEP_SUCCESS, 0x2050003Fu},
        {"last sector", 511, 0x0, KEP_SUCCESS, 0x3FF00000u},
        {"whole device", 0xFFFFFFFFu, 0x10u, KEP_SUCCESS, 0x80000010u},
        {"sector 512 is refused", 512, 0x0, KEP_INVALID_PARAMETER, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        FlashAdapter a(kJ46);
        a.Device().SetReg(kFlaJ46, row.Fla);
        a.Device().SetReg(kEecJ46, 0x0000013Fu);
        EXPECT_EQ(row.Status, _KepJ46EraseFlashSector(a.Handle(), row.Sector));
        if (row.Status != KEP_SUCCESS) {
            EXPECT_TRUE(a.Device().WritesTo(kFlaJ46).empty());
            EXPECT_TRUE(a.Device().WritesTo(kEecJ46).empty());
            continue;
        }
        EXPECT_EQ(std::vector<uint32_t>{row.Written}, a.Device().WritesTo(kFlaJ46));
        // Write control off while the erase runs, then the saved value again.
        EXPECT_EQ((std::vector<uint32_t>{0x0000010Fu, 0x0000013Fu}), a.Device().WritesTo(kEecJ46));
    }
}

TEST(TeskJ46Erase, ASectorThatStaysBusyFailsAfterItsPolls)
{
    FlashAdapter a(kJ46);
    a.Device().WriteHook = [&](uint32_t Offset, uint32_t Value) {
        if (Offset == kFlaJ46) {
            a.Device().SetReg(kFlaJ46, Value | kFlaBusy);
            return true;
        }
        return false;
    };
    DebugCapture log(0xFFFFFFFFu);
    const uint64_t start = a.Device().ElapsedMs();
    EXPECT_EQ(KEP_STATUS_FLASH_WRITE_FAILED, _KepJ46EraseFlashSector(a.Handle(), 3));
    EXPECT_GE(a.Device().ElapsedMs() - start, 99999u);
    EXPECT_NE(std::string::npos,
              log.Text().find("FLA bit indicates flash is busy and is not clearing. Erase did not succeed.\n"));
    a.Device().WriteHook = nullptr;
}

TEST(TeskJ46Erase, RegionErasesItsSectorsAndRetakesOwnershipAfterEveryFourth)
{
    const struct {
        const char *Name;
        uint32_t Start;
        uint32_t Size;
        KEP_STATUS Status;
        std::string Events; // s<n>: sector n erased, R: ownership given back, A: taken
    } rows[] = {
        {"0x5000 from 0x1000", 0x1000, 0x5000, KEP_SUCCESS, "A s1 s2 s3 s4 R A s5 R"},
        {"one byte", 0x3000, 1, KEP_SUCCESS, "A s3 R"},
        {"from sector 0", 0x0, 0x1000 * 9, KEP_SUCCESS, "A s0 s1 s2 s3 s4 R A s5 s6 s7 s8 R A R"},
        {"nothing", 0x2000, 0, KEP_SUCCESS, "A R"},
        {"unaligned start", 0x1800, 0x1000, KEP_INVALID_PARAMETER, ""},
        {"past sector 511", 0x1FE000, 0x3000, KEP_INVALID_PARAMETER, "A s510 s511 R"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        FlashAdapter a(kJ46);
        a.KnowFlashPart();
        std::string events;
        a.Device().WriteHook = [&](uint32_t Offset, uint32_t Value) {
            if (Offset == kFlaJ46 && (Value & 0x20000000u) != 0) {
                events += " s" + std::to_string((Value >> 20) & 0x1FF);
            }
            if (Offset == kSyncJ46) {
                const bool held = (a.Device().Sync() & TESK_GSSR_EEP_SM) != 0;
                const bool taking = (Value & TESK_GSSR_EEP_SM) != 0;
                if (held != taking) {
                    events += taking ? " A" : " R";
                }
            }
            return false;
        };
        DebugCapture log(0xFFFFFFFFu);
        EXPECT_EQ(row.Status, KepEraseFlashRegion(a.Handle(), row.Start, row.Size));
        a.Device().WriteHook = nullptr;
        EXPECT_EQ(row.Events, events.empty() ? events : events.substr(1));
        EXPECT_EQ(0u, a.Device().Sync() & TESK_GSSR_EEP_SM);
        if (row.Start == 0x1FE000) {
            EXPECT_NE(std::string::npos, log.Text().find("Unable to erase sector 200!\n"));
        }
    }
}

TEST(TeskJ46Erase, RegionAndImageEraseNeedOwnership)
{
    FlashAdapter a(kJ46);
    a.KnowFlashPart();
    a.Device().SetReg(kFlaJ46, kFlaBusy);
    DebugCapture log(0xFFFFFFFFu);
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepEraseFlashRegion(a.Handle(), 0x1000, 0x1000));
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepEraseFlashImage(a.Handle()));
    EXPECT_NE(std::string::npos, log.Text().find("Unable to acquire access!\n"));
    EXPECT_TRUE(a.Device().WritesTo(kFlaJ46).empty());

    FlashAdapter b(kJ46);
    b.KnowFlashPart();
    EXPECT_EQ(KEP_SUCCESS, KepEraseFlashImage(b.Handle()));
    EXPECT_EQ(std::vector<uint32_t>{0x80000000u}, b.Device().WritesTo(kFlaJ46));
    EXPECT_EQ(0u, b.Device().Sync() & TESK_GSSR_EEP_SM);
}

// ---- Mapping without flash access ------------------------------------------------------------

TEST(TeskFlashMap, WithoutFlashAccessThereIsNoFlash)
{
    for (const DeviceOf *device : {&kJ46, &kJ47}) {
        SCOPED_TRACE(device->Name);
        FlashAdapter a(*device, 0x20000000u);
        a.Record()->FlashInfo.FlashId = 0x1234;
        a.Record()->FlashInfo.WindowSize = 0x1000;
        a.Record()->FlashInfo.FlashSize = 0x1000;
        DebugCapture log(0xFFFFFFFFu);
        EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST, _KepTeskMapAndIdFlash(a.Handle()));
        EXPECT_EQ(0xFFFFu, a.Record()->FlashInfo.FlashId);
        EXPECT_EQ(0xFFFFu, a.Record()->FlashInfo.IdentifiedFlashId);
        EXPECT_EQ(0u, a.Record()->FlashInfo.WindowSize);
        EXPECT_EQ(0u, a.Record()->FlashInfo.FlashSize);
        EXPECT_NE(std::string::npos, log.Text().find("ERROR: Flash could not be accessed: Flash does not exist\n"));
        uint16_t id = 0;
        EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST, KepGetFlashId(a.Handle(), &id));
        uint32_t size = 7;
        EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST, KepGetFlashSize(a.Handle(), &size));
        EXPECT_FALSE(a.Interface().State.FlashKnown);
    }
}

TEST(TeskFlashMap, TheSpiDescriptionDrivesTheFlaLines)
{
    FlashAdapter a(kJ46);
    _KepTeskInitializeFlashAccess(a.Record());
    const KEP_FLASH_INFO &info = a.Record()->FlashInfo;
    EXPECT_EQ(kFlaJ46, info.BitBangControlRegister);
    EXPECT_EQ(kFlaJ46, info.BitBangDataRegister);
    EXPECT_EQ(0x1u, info.ClockMask);
    EXPECT_EQ(0x2u, info.ChipSelectMask);
    EXPECT_EQ(0x4u, info.DataOutMask);
    EXPECT_EQ(0x8u, info.DataInMask);
    EXPECT_EQ(3u, info.DataInShift);
    ASSERT_NE(nullptr, info.BeforeAccess);
    ASSERT_NE(nullptr, info.AfterAccess);

    // The firmware grants the lines on request.
    a.Device().WriteHook = [&](uint32_t Offset, uint32_t Value) {
        if (Offset == kFlaJ46) {
            a.Device().SetReg(kFlaJ46, (Value & 0x10u) != 0 ? Value | 0x20u : Value & ~0x20u);
            return true;
        }
        return false;
    };
    a.Device().SetReg(kFlaJ46, 0x5u);
    info.BeforeAccess(a.Record());
    // Requested and granted, chip select high, data out and clock low.
    EXPECT_EQ(0x32u, a.Device().Reg(kFlaJ46));
    EXPECT_NE(0u, a.Device().Sync() & TESK_GSSR_EEP_SM);
    info.AfterAccess(a.Record());
    EXPECT_EQ(0u, a.Device().Reg(kFlaJ46) & 0x30u);
    EXPECT_EQ(0u, a.Device().Sync() & TESK_GSSR_EEP_SM);
    a.Device().WriteHook = nullptr;
}

} // namespace
