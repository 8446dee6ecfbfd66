// The 10-gigabit module's EEPROM and shadow RAM operations over a fake
// EEPROM behind the shared code's operation slots: the adapter record gets
// its operation table from the family's filler, so every access goes the
// way it goes on a device (public entry point, module, shared code). The
// fake counts what reached it, so a refusal that touches the hardware
// shows.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "tesk_i.h"
#include "tesk_i_eeprom.h"
#include "tesk_i_functable.h"
#include "tesk_nvm_blocks.h"
#include "test_adapter.h"

namespace {

constexpr uint32_t kEepromFlags = 0x20000000u | 0x40000000u;

// A fake EEPROM as the shared code's EEPROM operations see it.
struct FakeEeprom {
    std::vector<uint16_t> Words;
    uint32_t InitType = 1;      // the type init_params reports
    uint16_t InitAddressBits = 16;
    int32_t InitStatus = 0;
    // validate_checksum passes only with this address width (0: any).
    uint16_t ChecksumNeedsBits = 0;
    bool ChecksumValid = true;
    bool BufferWriteFails = false;
    uint32_t Reads = 0;
    uint32_t Writes = 0;
    uint32_t BufferWrites = 0;
    uint32_t ChecksumChecks = 0;
    uint32_t ChecksumUpdates = 0;
    std::vector<uint32_t> WrittenWords;
    // The protected blocks of the device's content and of a new image.
    std::vector<tesk_protected_block> DeviceBlocks;
    std::vector<tesk_protected_block> ImageBlocks;
    const uint16_t *NewImage = nullptr;
    uint32_t BlockWrites = 0;
    std::vector<uint32_t> BlocksWritten; // index of each block written, in order
};

FakeEeprom *g_fake = nullptr;

int32_t FakeInit(tesk_hw *Hw)
{
    Hw->eeprom.type = g_fake->InitType;
    Hw->eeprom.word_size = static_cast<uint16_t>(g_fake->Words.size());
    Hw->eeprom.address_bits = g_fake->InitAddressBits;
    return g_fake->InitStatus;
}

int32_t FakeRead(tesk_hw *, uint16_t Offset, uint16_t *Data)
{
    g_fake->Reads++;
    if (Offset >= g_fake->Words.size()) {
        return -1;
    }
    *Data = g_fake->Words[Offset];
    return 0;
}

int32_t FakeReadBuffer(tesk_hw *Hw, uint16_t Offset, uint16_t Words, uint16_t *Data)
{
    for (uint16_t i = 0; i < Words; i++) {
        if (FakeRead(Hw, static_cast<uint16_t>(Offset + i), &Data[i]) != 0) {
            return -1;
        }
    }
    return 0;
}

int32_t FakeWrite(tesk_hw *, uint16_t Offset, uint16_t Data)
{
    g_fake->Writes++;
    if (Offset >= g_fake->Words.size()) {
        return -1;
    }
    g_fake->WrittenWords.push_back(Offset);
    g_fake->Words[Offset] = Data;
    return 0;
}

int32_t FakeWriteBuffer(tesk_hw *Hw, uint16_t Offset, uint16_t Words, uint16_t *Data)
{
    g_fake->BufferWrites++;
    if (g_fake->BufferWriteFails) {
        return -1;
    }
    for (uint16_t i = 0; i < Words; i++) {
        if (FakeWrite(Hw, static_cast<uint16_t>(Offset + i), Data[i]) != 0) {
            return -1;
        }
    }
    return 0;
}

int32_t FakeValidate(tesk_hw *Hw, uint16_t *Checksum)
{
    g_fake->ChecksumChecks++;
    *Checksum = 0xBABA;
    if (g_fake->ChecksumNeedsBits != 0 && Hw->eeprom.address_bits != g_fake->ChecksumNeedsBits) {
        return -2;
    }
    return g_fake->ChecksumValid ? 0 : -2;
}

int32_t FakeUpdateChecksum(tesk_hw *)
{
    g_fake->ChecksumUpdates++;
    return 0;
}

const std::vector<tesk_protected_block> &BlocksOf(const uint16_t *Image)
{
    return Image != nullptr && Image == g_fake->NewImage ? g_fake->ImageBlocks : g_fake->DeviceBlocks;
}

int32_t FakeGetBlocks(tesk_hw *, tesk_protected_block *List, uint32_t *Count, uint32_t Filter, uint16_t *Image,
                      uint32_t)
{
    uint32_t n = 0;
    for (const tesk_protected_block &b : BlocksOf(Image)) {
        if ((b.category & Filter) == 0) {
            continue;
        }
        if (List != nullptr) {
            if (n >= *Count) {
                return -25;
            }
            List[n] = b;
        }
        n++;
    }
    *Count = n;
    return 0;
}

int32_t FakeReadBlocks(tesk_hw *, tesk_protected_block *List, uint32_t Length, uint16_t *, uint32_t)
{
    for (uint32_t i = 0; i < Length; i++) {
        for (uint32_t w = 0; w < List[i].size; w++) {
            List[i].data[w] = g_fake->Words[List[i].index + w];
        }
    }
    return 0;
}

int32_t FakeWriteBlocks(tesk_hw *, tesk_protected_block *List, uint32_t Length, uint16_t *Image, uint32_t)
{
    for (uint32_t i = 0; i < Length; i++) {
        g_fake->BlockWrites++;
        g_fake->BlocksWritten.push_back(List[i].index);
        for (uint32_t w = 0; w < List[i].size; w++) {
            Image[List[i].index + w] = List[i].data[w];
        }
    }
    return 0;
}

uint32_t g_flashMode = 0;
uint32_t FlashModeOf(KEP_ADAPTER_HANDLE) { return g_flashMode; }

// One adapter of a generation with the family's operation table and a
// fake EEPROM of the given words.
class ModuleAdapter {
public:
    ModuleAdapter(uint64_t MacType, uint16_t DeviceId, std::vector<uint16_t> Words, uint32_t InitFlags = kEepromFlags,
                  uint8_t Function = 0)
        : m_interface(std::make_unique<TESK_ADAPTER_INTERFACE>())
    {
        m_fake.Words = std::move(Words);
        g_fake = &m_fake;
        std::memset(static_cast<void *>(m_interface.get()), 0, sizeof(TESK_ADAPTER_INTERFACE));
        KEP_ADAPTER_STRUCTURE *record = m_adapter.Record();
        record->AdapterInterface = m_interface.get();
        record->MacType = MacType;
        record->DeviceId = DeviceId;
        record->InitFlags = InitFlags;
        record->DeviceLocation.DeviceFunction = static_cast<uint8_t>(Function << 5);
        tesk_hw &hw = m_interface->Hw;
        hw.back = record;
        tesk_eeprom_operations &ops = hw.eeprom.ops;
        ops.init_params = FakeInit;
        ops.read = FakeRead;
        ops.read_buffer = FakeReadBuffer;
        ops.write = FakeWrite;
        ops.write_buffer = FakeWriteBuffer;
        ops.validate_checksum = FakeValidate;
        ops.update_checksum = FakeUpdateChecksum;
        ops.get_protected_blocks = FakeGetBlocks;
        ops.read_protected_blocks = FakeReadBlocks;
        ops.write_protected_blocks = FakeWriteBlocks;
        TESK_FILL_FACTS facts = {};
        facts.MacType = MacType;
        facts.FillerFlags = InitFlags;
        facts.AdapterInitFlags = InitFlags;
        facts.DeviceId = DeviceId;
        facts.OsDescriptorOpen = true;
        _KepTeskFillFunctionTableWithFacts(record, &facts);
    }
    ~ModuleAdapter() { g_fake = nullptr; }

    KEP_ADAPTER_HANDLE Handle() const { return m_adapter.Handle(); }
    KEP_ADAPTER_STRUCTURE *Record() const { return m_adapter.Record(); }
    tesk_hw *Hw() { return &m_interface->Hw; }
    FakeEeprom &Fake() { return m_fake; }
    std::vector<uint16_t> &Words() { return m_fake.Words; }

private:
    TestAdapter m_adapter;
    std::unique_ptr<TESK_ADAPTER_INTERFACE> m_interface;
    FakeEeprom m_fake;
};

std::vector<uint16_t> Blank(uint32_t Words) { return std::vector<uint16_t>(Words, 0); }

// ---- Word access and detection -----------------------------------------------------------------

TEST(TeskModuleEeprom, RefusedBufferAccessesNeverReachTheEeprom)
{
    ModuleAdapter a(KEP_MAC_TYPE_10G_J23, 0x10FB, Blank(256));
    uint32_t size = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(a.Handle(), &size));
    ASSERT_EQ(256u, size);
    uint16_t buffer[4] = {};
    const struct {
        const char *Name;
        uint32_t First;
        uint32_t Count;
        uint16_t *Buffer;
    } rows[] = {
        {"no words", 0, 0, buffer},
        {"one past the end", 253, 4, buffer},
        {"no buffer", 0, 2, nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        const uint32_t reads = a.Fake().Reads;
        const uint32_t writes = a.Fake().Writes + a.Fake().BufferWrites;
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskReadEepromBuffer16(a.Handle(), row.First, row.Count, row.Buffer));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskWriteEepromBuffer16(a.Handle(), row.First, row.Count, row.Buffer));
        EXPECT_EQ(reads, a.Fake().Reads);
        EXPECT_EQ(writes, a.Fake().Writes + a.Fake().BufferWrites);
    }
    // The last words themselves are read.
    a.Words()[255] = 0x1234;
    EXPECT_EQ(KEP_SUCCESS, _KepTeskReadEepromBuffer16(a.Handle(), 252, 4, buffer));
    EXPECT_EQ(0x1234, buffer[3]);
    uint16_t word = 0;
    EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, KepReadEeprom16(a.Handle(), 256, &word));
    EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, KepWriteEeprom16(a.Handle(), 256, 1));
}

TEST(TeskModuleEeprom, SharedCodeResultsMapToAccessLayerStatuses)
{
    ModuleAdapter a(KEP_MAC_TYPE_10G_J46, 0x1528, Blank(64));
    a.Fake().InitType = 2;
    uint16_t word = 0;
    a.Hw()->eeprom.ops.read = [](tesk_hw *, uint16_t, uint16_t *) -> int32_t { return -1; };
    a.Hw()->eeprom.ops.write = [](tesk_hw *, uint16_t, uint16_t) -> int32_t { return -1; };
    EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, KepReadEeprom16(a.Handle(), 1, &word));
    EXPECT_EQ(KEP_STATUS_EEPROM_WRITE_FAILED, KepWriteEeprom16(a.Handle(), 1, 1));
    uint16_t buffer[2] = {};
    a.Hw()->eeprom.ops.read_buffer = nullptr;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadEepromBuffer16(a.Handle(), 0, 2, buffer));
    // A buffer write the shared code reports with -37 is done.
    a.Hw()->eeprom.ops.write_buffer = [](tesk_hw *, uint16_t, uint16_t, uint16_t *) -> int32_t { return -37; };
    EXPECT_EQ(KEP_SUCCESS, KepWriteEepromBuffer16(a.Handle(), 0, 2, buffer));
    a.Hw()->eeprom.ops.write_buffer = [](tesk_hw *, uint16_t, uint16_t, uint16_t *) -> int32_t { return -1; };
    EXPECT_EQ(KEP_STATUS_EEPROM_WRITE_FAILED, KepWriteEepromBuffer16(a.Handle(), 0, 2, buffer));
    a.Fake().ChecksumValid = false;
    uint16_t checksum = 0;
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD, KepCalculateEepromChecksum(a.Handle(), &checksum));
    EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, KepValidateEepromChecksum(a.Handle()));
    EXPECT_FALSE(_KepTeskIsEepromChecksumValid(a.Handle()));
    a.Fake().ChecksumValid = true;
    EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(a.Handle()));
    EXPECT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(a.Handle()));
    EXPECT_EQ(1u, a.Fake().ChecksumUpdates);
}

TEST(TeskModuleEeprom, SizeWordCodesReplaceOnlyBits8To11)
{
    const struct {
        const char *Name;
        uint16_t AddressBits; // 16: 0x8000 words, 8: 256 words
        uint16_t Word0;
        uint16_t Expected;
    } rows[] = {
        {"0x8000 words", 16, 0x0000, 0x0900},
        {"256 words", 8, 0x0000, 0x0200},
        {"256 words, other fields kept", 8, 0xF0FF, 0xF2FF},
        {"0x8000 words, old code replaced", 16, 0x5F3C, 0x593C},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        ModuleAdapter a(KEP_MAC_TYPE_10G_J21, 0x10C6, Blank(0x8000));
        _KepTeskSetEepromMode(a.Record(), row.AddressBits);
        a.Record()->EepromInfo.SettingsKnown = 1;
        a.Words()[0] = row.Word0;
        uint16_t word = 0;
        ASSERT_EQ(KEP_SUCCESS, KepCalculateEepromSizeWord(a.Handle(), &word));
        EXPECT_EQ(row.Expected, word);
        // On the device it is written only when it differs.
        bool changed = false;
        EXPECT_EQ(KEP_SUCCESS, KepUpdateEepromSizeWord(a.Handle(), nullptr, 0, &changed));
        EXPECT_EQ(row.Expected != row.Word0, changed);
        EXPECT_EQ(row.Expected, a.Words()[0]);
        EXPECT_EQ(KEP_SUCCESS, KepVerifyEepromSizeWord(a.Handle()));
        // Into an image, from the image's own word 0.
        uint16_t image[4] = {row.Word0, 1, 2, 3};
        a.Words()[0] = 0x0000;
        EXPECT_EQ(KEP_SUCCESS, KepUpdateEepromSizeWord(a.Handle(), image, 1, &changed));
        EXPECT_EQ(row.Expected, image[0]);
        EXPECT_EQ(row.Expected != row.Word0, changed);
        if (row.Expected != 0) {
            EXPECT_EQ(KEP_STATUS_EEPROM_SIZE_INCORRECT, KepVerifyEepromSizeWord(a.Handle()));
        }
    }
}

TEST(TeskModuleEeprom, SizeWordIsKeptOnlyOnAnSpiEeprom)
{
    ModuleAdapter a(KEP_MAC_TYPE_10G_J46, 0x1528, Blank(64));
    a.Fake().InitType = 2;
    uint32_t size = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(a.Handle(), &size));
    EXPECT_EQ(KEP_EEPROM_KIND_SHADOW_RAM, a.Record()->EepromInfo.Kind);
    uint16_t image[2] = {0x1234, 0};
    bool changed = true;
    EXPECT_EQ(KEP_SUCCESS, _KepTeskUpdateEepromSizeWord(a.Handle(), image, 1, &changed));
    EXPECT_TRUE(changed); // untouched
    EXPECT_EQ(0x1234, image[0]);
    EXPECT_EQ(KEP_SUCCESS, _KepTeskVerifyEepromSizeWord(a.Handle()));
}

TEST(TeskModuleEeprom, SizeWithoutEepromAccessIsZero)
{
    ModuleAdapter a(KEP_MAC_TYPE_10G_J23, 0x10FB, Blank(256), 0x40000000u);
    uint32_t size = 77;
    EXPECT_EQ(KEP_SUCCESS, KepGetEepromSize(a.Handle(), &size));
    EXPECT_EQ(0u, size);
    EXPECT_EQ(0u, a.Fake().Reads);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskGetEepromSize(a.Handle(), nullptr));
}

TEST(TeskModuleEeprom, StoredSettingsByGenerationAndAddressWidth)
{
    const struct {
        const char *Name;
        uint64_t MacType;
        uint16_t DeviceId;
        uint32_t InitType;
        uint16_t InitBits;
        uint16_t ChecksumNeedsBits;
        bool Valid;
        bool Workable;
        uint16_t BitsAfter;
        uint32_t Checks;
    } rows[] = {
        {"J23, 8-bit fails, 16-bit passes", KEP_MAC_TYPE_10G_J23, 0x10FB, 1, 8, 16, true, true, 16, 2},
        {"J23, 16-bit passes at once", KEP_MAC_TYPE_10G_J23, 0x10FB, 1, 16, 16, true, true, 16, 1},
        {"J21, both fail: the width stays switched", KEP_MAC_TYPE_10G_J21, 0x10C6, 1, 16, 0, false, false, 8, 2},
        {"J47 shadow RAM: no checksum check", KEP_MAC_TYPE_10G_J47, 0x1563, 2, 0, 0, false, true, 0, 0},
        {"J46 shadow RAM is checked", KEP_MAC_TYPE_10G_J46, 0x1528, 2, 0, 0, true, true, 0, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        ModuleAdapter a(row.MacType, row.DeviceId, Blank(256));
        a.Fake().ChecksumNeedsBits = row.ChecksumNeedsBits;
        a.Fake().ChecksumValid = row.Valid;
        a.Hw()->eeprom.type = row.InitType;
        a.Hw()->eeprom.word_size = 256;
        a.Hw()->eeprom.address_bits = row.InitBits;
        EXPECT_EQ(row.Workable, _KepTeskAreStoredSettingsWorkable(a.Record()));
        EXPECT_EQ(row.BitsAfter, a.Record()->EepromInfo.AddressBits);
        EXPECT_EQ(row.BitsAfter, a.Hw()->eeprom.address_bits);
        EXPECT_EQ(row.Checks, a.Fake().ChecksumChecks);
    }
}

TEST(TeskModuleEeprom, InitializationBySettingsAndGeneration)
{
    const struct {
        const char *Name;
        uint64_t MacType;
        uint16_t DeviceId;
        uint32_t InitType;
        bool ChecksumValid;
        KEP_STATUS Expected;
        bool SettingsKnown;
        uint32_t Size;
        uint16_t SemaphoreDelay;
    } rows[] = {
        {"J23, valid stored settings", KEP_MAC_TYPE_10G_J23, 0x10FB, 1, true, KEP_SUCCESS, false, 512, 10},
        {"J46, failed stored check still succeeds", KEP_MAC_TYPE_10G_J46, 0x1528, 2, false, KEP_SUCCESS, false,
         512, 0},
        // The fake EEPROM takes writes, so the 16-bit trial works and the
        // marker probe finds its 512 words.
        {"J21, failed check: detected by trial", KEP_MAC_TYPE_10G_J21, 0x10C6, 1, false, KEP_SUCCESS, true, 512, 0},
        {"J23, no EEPROM in EEC: detected by trial", KEP_MAC_TYPE_10G_J23, 0x10FB, 3, false, KEP_SUCCESS, true, 512,
         0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        ModuleAdapter a(row.MacType, row.DeviceId, Blank(512));
        a.Fake().InitType = row.InitType;
        a.Fake().ChecksumValid = row.ChecksumValid;
        a.Words()[511] = 0x5A5A;
        EXPECT_EQ(row.Expected, _KepTeskInitializeEepromSettings(a.Handle()));
        EXPECT_EQ(row.SettingsKnown, a.Record()->EepromInfo.SettingsKnown != 0);
        EXPECT_EQ(row.Size, a.Record()->EepromInfo.SizeInWords);
        EXPECT_EQ(row.SemaphoreDelay, a.Hw()->eeprom.semaphore_delay);
        // The trial and the probe put the device's words back.
        EXPECT_EQ(0x5A5A, a.Words()[511]);
    }
}

TEST(TeskModuleEeprom, DetectionThatFindsNoWorkingModeFails)
{
    ModuleAdapter a(KEP_MAC_TYPE_10G_J21, 0x10C6, Blank(512));
    a.Fake().InitType = 3;
    a.Fake().ChecksumValid = false;
    // Writes are lost: the trial never reads its pattern back.
    a.Hw()->eeprom.ops.write = [](tesk_hw *, uint16_t, uint16_t) -> int32_t { return 0; };
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD, _KepTeskInitializeEepromSettings(a.Handle()));
    EXPECT_EQ(0, a.Record()->EepromInfo.SettingsKnown);
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD, KepManuallyDetectEeprom(a.Handle()));
    // The information says that nothing usable was found.
    EXPECT_EQ(KEP_EEPROM_KIND_SPI, a.Record()->EepromInfo.Kind);
    EXPECT_EQ(256u, a.Record()->EepromInfo.SizeInWords); // the last mode tried
}

TEST(TeskModuleEeprom, ReadOnlyWords)
{
    const struct {
        uint32_t Word;
        bool ReadOnly;
    } rows[] = {{2, false}, {3, true}, {9, true}, {15, true}, {16, false}, {42, false}, {43, true}, {44, false}};
    ModuleAdapter a(KEP_MAC_TYPE_10G_J47, 0x1563, Blank(64));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Word);
        EXPECT_EQ(row.ReadOnly, KepIsNvmWordProtected(a.Handle(), row.Word));
    }
}

// ---- Identity words ------------------------------------------------------------------------------

// A J23 NVM with a serial block at word 0x40 (swap word at +5, serial MAC
// at +17) and LAN blocks at 0x60 and 0x70.
std::vector<uint16_t> J23Words(bool Swap)
{
    std::vector<uint16_t> w = Blank(256);
    w[6] = 0x40;
    w[0x40 + 5] = Swap ? 0x0008 : 0x0000;
    w[9] = 0x60;
    w[10] = 0x70;
    for (uint16_t i = 0; i < 3; i++) {
        w[0x61 + i] = static_cast<uint16_t>(0x1100 + i);
        w[0x71 + i] = static_cast<uint16_t>(0x2200 + i);
        w[0x51 + i] = static_cast<uint16_t>(0x3300 + i);
    }
    return w;
}

TEST(TeskModuleEeprom, PortNumbersFollowTheSwapBit)
{
    const struct {
        const char *Name;
        uint16_t DeviceId;
        bool Swap;
        uint8_t Function;
        uint32_t Port;
        uint8_t FirstMacByte;
    } rows[] = {
        {"J23 no swap, function 0", 0x10FB, false, 0, 0, 0x00},
        {"J23 no swap, function 1", 0x10FB, false, 1, 1, 0x00},
        {"J23 swap, function 0", 0x10FB, true, 0, 1, 0x00},
        {"J23 swap, function 1", 0x10FB, true, 1, 0, 0x00},
        {"0x10C7 swap, function 0", 0x10C7, true, 0, 0, 0x00},
        {"0x10C7 swap, function 1", 0x10C7, true, 1, 1, 0x00},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        ModuleAdapter a(KEP_MAC_TYPE_10G_J23, row.DeviceId, J23Words(row.Swap), kEepromFlags, row.Function);
        a.Fake().InitType = 1;
        EXPECT_EQ(row.Port, KepGetPortNumber(a.Handle()));
        // The LAN address is the one of the port's block.
        uint8_t mac[6] = {};
        ASSERT_EQ(KEP_SUCCESS, KepReadMacAddressFromEeprom(a.Handle(), TESK_MAC_ADDRESS_LAN, mac));
        EXPECT_EQ(row.Port == 0 ? 0x11 : 0x22, mac[1]);
        EXPECT_EQ(0x00, mac[0]);
        EXPECT_EQ(0x01, mac[2]);
    }
}

TEST(TeskModuleEeprom, SerialMacAddressByLocation)
{
    const struct {
        const char *Name;
        uint64_t MacType;
        uint16_t DeviceId;
        uint16_t Pointer;
        KEP_STATUS Read;
        uint32_t First; // where the address is read from
    } rows[] = {
        {"J23: pointer + 17", KEP_MAC_TYPE_10G_J23, 0x10FB, 0x40, KEP_SUCCESS, 0x51},
        {"J46: pointer + 17", KEP_MAC_TYPE_10G_J46, 0x1528, 0x40, KEP_SUCCESS, 0x51},
        {"J47: pointer + 4", KEP_MAC_TYPE_10G_J47, 0x1563, 0x40, KEP_SUCCESS, 0x44},
        {"J21: none", KEP_MAC_TYPE_10G_J21, 0x10C6, 0x40, KEP_STATUS_FEATURE_NOT_SUPPORTED, 0},
        {"J47EM_x: none", KEP_MAC_TYPE_10G_J47EM_X, 0x15AB, 0x40, KEP_STATUS_FEATURE_NOT_SUPPORTED, 0},
        {"J23, pointer 0xFFFF", KEP_MAC_TYPE_10G_J23, 0x10FB, 0xFFFF, KEP_STATUS_FEATURE_NOT_SUPPORTED, 0},
        {"J23, pointer past the EEPROM", KEP_MAC_TYPE_10G_J23, 0x10FB, 0x100, KEP_STATUS_FEATURE_NOT_SUPPORTED, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<uint16_t> words = Blank(256);
        words[6] = row.Pointer;
        for (uint16_t i = 0; i < 3; i++) {
            words[0x51 + i] = static_cast<uint16_t>(0xA100 + i);
            words[0x44 + i] = static_cast<uint16_t>(0xB100 + i);
        }
        ModuleAdapter a(row.MacType, row.DeviceId, words);
        a.Fake().InitType = row.MacType >= KEP_MAC_TYPE_10G_J46 ? 2 : 1;
        uint8_t mac[6] = {};
        EXPECT_EQ(row.Read, KepReadMacAddressFromEepromByIndex(a.Handle(), TESK_MAC_ADDRESS_SERIAL, mac, 0));
        if (row.Read == KEP_SUCCESS) {
            EXPECT_EQ(words[row.First] & 0xFF, mac[0]);
            EXPECT_EQ(words[row.First + 2] >> 8, mac[5]);
        }
        // A write where there is no location writes nothing.
        const uint32_t writes = a.Fake().Writes;
        const uint8_t address[6] = {1, 2, 3, 4, 5, 6};
        const KEP_STATUS written = _KepTeskWriteSerialMacAddress(a.Handle(), nullptr, 0, address);
        if (row.Read == KEP_SUCCESS) {
            EXPECT_EQ(KEP_SUCCESS, written);
            EXPECT_EQ(0x0201, a.Words()[row.First]);
            EXPECT_EQ(0x0605, a.Words()[row.First + 2]);
        } else {
            EXPECT_EQ(writes, a.Fake().Writes);
        }
    }
    ModuleAdapter j23(KEP_MAC_TYPE_10G_J23, 0x10FB, Blank(256));
    uint8_t mac[6] = {};
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_SUPPORTED,
              KepReadMacAddressFromEepromByIndex(j23.Handle(), TESK_MAC_ADDRESS_LAN, mac, 0));
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_SUPPORTED, KepReadMacAddressFromEeprom(j23.Handle(), 4, mac));
    uint16_t words[3] = {};
    std::vector<uint16_t> tiny(5, 0);
    uint32_t location = 0;
    bool found = true;
    EXPECT_EQ(KEP_STATUS_CONFIGURATION_FAILED,
              _KepTeskGetSerialMacAddressLocation(j23.Record(), tiny.data(), 5, &location, &found));
    EXPECT_FALSE(found);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepITeskReadSerialMacAddress(j23.Handle(), nullptr));
    (void)words;
}

TEST(TeskModuleEeprom, LanAddressWritesCopyToSerialAndAlternateSan)
{
    std::vector<uint16_t> words = J23Words(false);
    words[55] = 0x80;
    ModuleAdapter a(KEP_MAC_TYPE_10G_J23, 0x10FB, words, kEepromFlags, 1);
    a.Fake().InitType = 1;
    uint8_t address[6] = {0x10, 0x11, 0x20, 0x21, 0x30, 0x31};
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacAddressToEeprom(a.Handle(), TESK_MAC_ADDRESS_LAN, address));
    // Port 1: its own block and the second alternate slot; no serial copy.
    EXPECT_EQ(0x1110, a.Words()[0x71]);
    EXPECT_EQ(0x3130, a.Words()[0x73]);
    EXPECT_EQ(0x1110, a.Words()[0x83]);
    EXPECT_EQ(0x0000, a.Words()[0x80]);
    EXPECT_EQ(0x3300, a.Words()[0x51]);

    ModuleAdapter port0(KEP_MAC_TYPE_10G_J23, 0x10FB, words, kEepromFlags, 0);
    port0.Fake().InitType = 1;
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacAddressToEeprom(port0.Handle(), TESK_MAC_ADDRESS_LAN, address));
    EXPECT_EQ(0x1110, port0.Words()[0x61]);
    EXPECT_EQ(0x1110, port0.Words()[0x51]); // serial copy on J23 port 0
    EXPECT_EQ(0x1110, port0.Words()[0x80]);
}

TEST(TeskModuleEeprom, NvmVersionTexts)
{
    const struct {
        const char *Name;
        uint64_t MacType;
        uint16_t DeviceId;
        uint16_t Word24;
        uint16_t Word41;
        uint16_t Word42;
        const char *Text;
    } rows[] = {
        {"J47", KEP_MAC_TYPE_10G_J47, 0x1563, 0x1A05, 0, 0, "1.05"},
        {"J47EM_a", KEP_MAC_TYPE_10G_J47EM_A, 0x15C4, 0x2310, 0, 0, "2.10"},
        {"J46", KEP_MAC_TYPE_10G_J46, 0x1528, 0x2345, 0, 0, "2.34.5"},
        {"J23", KEP_MAC_TYPE_10G_J23, 0x10FB, 0xFFFF, 0x0102, 0x0304, "0102.0304"},
        {"J21", KEP_MAC_TYPE_10G_J21, 0x10C6, 0xFFFF, 0xABCD, 0x0001, "ABCD.0001"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<uint16_t> words = Blank(64);
        words[24] = row.Word24;
        words[41] = row.Word41;
        words[42] = row.Word42;
        ModuleAdapter a(row.MacType, row.DeviceId, words);
        a.Fake().InitType = row.MacType >= KEP_MAC_TYPE_10G_J46 ? 2 : 1;
        char text[TESK_NVM_VERSION_TEXT_SIZE];
        std::memset(text, 'x', sizeof(text));
        ASSERT_EQ(KEP_SUCCESS, KepGetNvmVersionString(a.Handle(), text));
        EXPECT_STREQ(row.Text, text);
    }
    ModuleAdapter a(KEP_MAC_TYPE_10G_J47, 0x1563, Blank(64));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskGetNvmVersionString(a.Handle(), nullptr));
}

TEST(TeskModuleEeprom, ETrackIdWordsAndWrite)
{
    const struct {
        const char *Name;
        uint16_t Low;
        uint16_t High;
        uint32_t ETrack;
    } rows[] = {
        {"high word marked", 0x1234, 0x8000, 0x80001234u},
        {"halves swapped", 0x8001, 0x0567, 0x80010567u},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<uint16_t> words = Blank(64);
        words[45] = row.Low;
        words[46] = row.High;
        ModuleAdapter a(KEP_MAC_TYPE_10G_J47, 0x1563, words);
        a.Fake().InitType = 2;
        uint32_t etrack = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadETrackId(a.Handle(), &etrack));
        EXPECT_EQ(row.ETrack, etrack);
        EXPECT_EQ(KEP_SUCCESS, KepWriteETrackId(a.Handle(), 0x8000ABCDu));
        EXPECT_EQ(0xABCD, a.Words()[45]);
        EXPECT_EQ(0x8000, a.Words()[46]);
    }
}

TEST(TeskModuleEeprom, ManageabilityCrcsWithoutABlockOrWithBadFlashImages)
{
    const struct {
        const char *Name;
        uint64_t MacType;
        uint16_t DeviceId;
        uint32_t ImageWords; // 0: the device
        uint16_t Bank0Word0;
        uint16_t Bank1Word0;
        uint16_t Word15;
        KEP_STATUS Expected;
    } rows[] = {
        {"J23 device, base 0xFFFF", KEP_MAC_TYPE_10G_J23, 0x10FB, 0, 0, 0, 0xFFFF, KEP_SUCCESS},
        {"J47 device, base 0", KEP_MAC_TYPE_10G_J47, 0x1563, 0, 0, 0, 0x0000, KEP_SUCCESS},
        {"J46 image, base 0xFFFF", KEP_MAC_TYPE_10G_J46, 0x1528, 64, 0, 0, 0xFFFF, KEP_SUCCESS},
        {"J46 flash image, no bank signed 01", KEP_MAC_TYPE_10G_J46, 0x1528, 4096, 0x0080, 0x00C0, 0x8001,
         KEP_STATUS_EEPROM_IMAGE_BAD},
        {"J46 flash image too short", KEP_MAC_TYPE_10G_J46, 0x1528, 4095, 0x0040, 0x0040, 0x8001,
         KEP_STATUS_EEPROM_IMAGE_BAD},
        {"J46 flash image, word 15 not in units", KEP_MAC_TYPE_10G_J46, 0x1528, 4096, 0x0040, 0, 0x0100,
         KEP_STATUS_EEPROM_IMAGE_BAD},
        {"J46 flash image, second bank, module past the end", KEP_MAC_TYPE_10G_J46, 0x1528, 8192, 0x0000, 0x0040,
         0x8001, KEP_STATUS_FLASH_IMAGE_BAD},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<uint16_t> words = Blank(64);
        words[15] = row.Word15;
        ModuleAdapter a(row.MacType, row.DeviceId, words);
        a.Fake().InitType = row.MacType >= KEP_MAC_TYPE_10G_J46 ? 2 : 1;
        std::vector<uint16_t> image(row.ImageWords, 0);
        if (row.ImageWords > 0) {
            image[0] = row.Bank0Word0;
            image[15] = row.Word15;
        }
        if (row.ImageWords > 2048) {
            image[2048] = row.Bank1Word0;
            image[2048 + 15] = row.Word15;
        }
        const uint32_t writes = a.Fake().Writes;
        EXPECT_EQ(row.Expected, KepUpdateManageabilityCrcs(a.Handle(), row.ImageWords != 0 ? image.data() : nullptr,
                                                           row.ImageWords));
        EXPECT_EQ(writes, a.Fake().Writes);
    }
}

TEST(TeskModuleEeprom, ManageabilityModuleCrcIsStoredAndChecked)
{
    // A J23 NVM whose manageability block at 0x40 points (relative word 5)
    // to a module of 4 words at 0x50.
    std::vector<uint16_t> words = Blank(1024);
    words[15] = 0x40;
    words[0x45] = 0x50;
    words[0x50] = 0x0004;
    words[0x51] = 0x1234;
    words[0x52] = 0x5678;
    words[0x53] = 0x9ABC;
    ModuleAdapter a(KEP_MAC_TYPE_10G_J23, 0x10FB, words);
    a.Fake().InitType = 1;
    EXPECT_EQ(KEP_STATUS_EEPROM_MODULE_CRC_MISMATCH, _KepTeskUpdateManageabilityCrcs(a.Handle(), nullptr, 0, false));
    ASSERT_EQ(KEP_SUCCESS, _KepTeskUpdateManageabilityCrcs(a.Handle(), nullptr, 0, true));
    EXPECT_EQ(0x04, a.Words()[0x50] & 0xFF);
    EXPECT_NE(0x00, a.Words()[0x50] >> 8);
    EXPECT_EQ(KEP_SUCCESS, _KepTeskUpdateManageabilityCrcs(a.Handle(), nullptr, 0, false));
    a.Words()[0x52] ^= 1;
    EXPECT_EQ(KEP_STATUS_EEPROM_MODULE_CRC_MISMATCH, _KepTeskUpdateManageabilityCrcs(a.Handle(), nullptr, 0, false));
    EXPECT_EQ(2u, _KepTeskGetManageabilityCrcKind(a.Handle(), nullptr, 0));
}

TEST(TeskModuleEeprom, J46Module6CrcIsCrc8OfTheModuleWithItsCrcByteAsZero)
{
    // The manageability block at 0x40; its relative word 6 points to a
    // module of 4 words at 0x50.
    std::vector<uint16_t> words = Blank(1024);
    words[0x46] = 0x50;
    words[0x50] = 0xAA04;  // the high byte holds the CRC and counts as 0
    words[0x51] = 0x1234;
    words[0x52] = 0x5678;
    words[0x53] = 0x9ABC;
    ModuleAdapter a(KEP_MAC_TYPE_10G_J46, 0x1528, words);
    a.Fake().InitType = 2;
    uint32_t module = 0;
    uint16_t first = 0;
    uint8_t crc = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepTeskCalculateModuleCrc(a.Handle(), nullptr, 0, nullptr, 0, 0x40, &module, &first, &crc));
    EXPECT_EQ(0x50u, module);
    EXPECT_EQ(0xAA04, first);
    // CRC-8, polynomial 0x07 (check value 0xF4), over 04 00 34 12 78 56 BC 9A.
    EXPECT_EQ(0x1C, crc);
    EXPECT_EQ(KEP_STATUS_EEPROM_MODULE_CRC_MISMATCH,
              _KepTeskEvaluateModule6Crc(a.Handle(), nullptr, 0, nullptr, 0, 0x40, false));
    ASSERT_EQ(KEP_SUCCESS, _KepTeskEvaluateModule6Crc(a.Handle(), nullptr, 0, nullptr, 0, 0x40, true));
    EXPECT_EQ(0x1C04, a.Words()[0x50]);
    EXPECT_EQ(KEP_SUCCESS, _KepTeskEvaluateModule6Crc(a.Handle(), nullptr, 0, nullptr, 0, 0x40, false));
    // No module: nothing to check.
    a.Words()[0x46] = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepTeskCalculateModuleCrc(a.Handle(), nullptr, 0, nullptr, 0, 0x40, &module, &first, &crc));
    EXPECT_EQ(0u, module);
}

// ---- Image writes ------------------------------------------------------------------------------

TEST(TeskModuleEeprom, AddressPreservationByImageLength)
{
    // The device's port blocks at 0x20 and 0x28; the image's at 0x30 and 0x38.
    std::vector<uint16_t> device = Blank(128);
    device[9] = 0x20;
    device[10] = 0x28;
    for (uint16_t i = 0; i < 3; i++) {
        device[0x21 + i] = static_cast<uint16_t>(0xD000 + i);
        device[0x29 + i] = static_cast<uint16_t>(0xE000 + i);
    }
    const struct {
        const char *Name;
        uint32_t ImageWords;
        uint16_t DeviceWord9;
        bool Port0;
        bool Port1;
    } rows[] = {
        {"9 words: neither", 9, 0x20, false, false},
        {"10 words: port 0 only", 10, 0x20, true, false},
        {"64 words: both", 64, 0x20, true, true},
        {"device word 9 is 0xFFFF", 64, 0xFFFF, false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<uint16_t> words = device;
        words[9] = row.DeviceWord9;
        ModuleAdapter a(KEP_MAC_TYPE_10G_J21, 0x10C6, words);
        // The pointers in the image point inside a 64-word image.
        std::vector<uint16_t> image(64, 0x7777);
        image[8] = 0x7777;
        image[9] = 0x04;  // port 0 address at 5..7, inside a 10-word image
        image[10] = 0x38; // port 1 address at 0x39..
        image.resize(row.ImageWords);
        _KepTeskPreserveMacAddressesInImage(a.Record(), image.data(), row.ImageWords);
        EXPECT_EQ(row.Port0 ? 0xD000 : 0x7777, image[5]);
        EXPECT_EQ(row.Port0 ? 0xD002 : 0x7777, image[7]);
        EXPECT_EQ(0x7777, image[8]);
        if (row.ImageWords > 0x39) {
            EXPECT_EQ(row.Port1 ? 0xE000 : 0x7777, image[0x39]);
        }
    }
}

TEST(TeskModuleEeprom, ImageWriteKeepsDeviceWordsAndRecomputesTheChecksum)
{
    // J23: port blocks, the SAN block at 0x50, the serial block at 0x60
    // (serial MAC at 0x71), an alternate SAN block in the image at 0x58.
    std::vector<uint16_t> device = Blank(256);
    device[9] = 0x20;
    device[10] = 0x28;
    device[40] = 0x50;
    device[6] = 0x60;
    for (uint16_t i = 0; i < 6; i++) {
        device[0x50 + i] = static_cast<uint16_t>(0x5A00 + i);
    }
    for (uint16_t i = 0; i < 3; i++) {
        device[0x21 + i] = static_cast<uint16_t>(0xD000 + i);
        device[0x29 + i] = static_cast<uint16_t>(0xE000 + i);
        device[0x71 + i] = static_cast<uint16_t>(0xC000 + i);
    }
    ModuleAdapter a(KEP_MAC_TYPE_10G_J23, 0x10FB, device);
    a.Fake().InitType = 1;
    std::vector<uint16_t> image(256, 0x1111);
    image[9] = 0x20;
    image[10] = 0x28;
    image[40] = 0x50;
    image[6] = 0x60;
    image[55] = 0x58;
    image[0] = 0x0000;
    ASSERT_EQ(KEP_SUCCESS, KepWriteEepromImage(a.Handle(), image.data(), 256, 0, nullptr));
    const std::vector<uint16_t> &after = a.Words();
    const struct {
        uint32_t Word;
        uint16_t Value;
    } expect[] = {
        {0x21, 0xD000}, {0x23, 0xD002}, {0x29, 0xE000}, {0x50, 0x5A00}, {0x55, 0x5A05}, {0x58, 0xFFFF},
        {0x5D, 0xFFFF}, {0x71, 0xC000}, {0x73, 0xC002}, {0x80, 0x1111}, {0x00, 0x0200},
    };
    for (const auto &e : expect) {
        SCOPED_TRACE(e.Word);
        EXPECT_EQ(e.Value, after[e.Word]);
    }
    EXPECT_EQ(1u, a.Fake().BufferWrites);
    EXPECT_EQ(1u, a.Fake().ChecksumUpdates);
}

TEST(TeskModuleEeprom, SharedImageWriteWordByWord)
{
    const struct {
        const char *Name;
        uint64_t MacType;
        uint16_t DeviceId;
        uint32_t FlashMode;
        bool BufferFails;
        bool WithCurrent;
        uint32_t BufferWrites;
        uint32_t WordWrites;
    } rows[] = {
        {"J47EM_x, flash mode 0, equal words skipped", KEP_MAC_TYPE_10G_J47EM_X, 0x15AB, 0, false, true, 0, 2},
        {"J47EM_x, flash mode 0, no current image", KEP_MAC_TYPE_10G_J47EM_X, 0x15AB, 0, false, false, 0, 16},
        {"J47EM_x, flash mode 1: one buffer write", KEP_MAC_TYPE_10G_J47EM_X, 0x15AB, 1, false, true, 1, 16},
        {"J47, flash mode 0: one buffer write", KEP_MAC_TYPE_10G_J47, 0x1563, 0, false, true, 1, 16},
        {"J47, failed buffer write falls back", KEP_MAC_TYPE_10G_J47, 0x1563, 0, true, true, 1, 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        ModuleAdapter a(row.MacType, row.DeviceId, Blank(16));
        a.Fake().InitType = 2;
        a.Fake().BufferWriteFails = row.BufferFails;
        g_flashMode = row.FlashMode;
        a.Record()->FunctionTable.GetFlashMode = FlashModeOf;
        std::vector<uint16_t> image(16, 0);
        image[3] = 0x3333;
        image[12] = 0xCCCC;
        std::vector<uint16_t> current(16, 0);
        ASSERT_EQ(KEP_SUCCESS, KepWriteSharedEepromImage(a.Handle(), image.data(), 16, 1, 1,
                                                         row.WithCurrent ? current.data() : nullptr));
        EXPECT_EQ(row.BufferWrites, a.Fake().BufferWrites);
        EXPECT_EQ(row.WordWrites, a.Fake().Writes);
        EXPECT_EQ(0x3333, a.Words()[3]);
        EXPECT_EQ(0xCCCC, a.Words()[12]);
        EXPECT_EQ(1u, a.Fake().ChecksumUpdates);
    }
}

TEST(TeskModuleEeprom, FailedWordWriteStopsAndLeavesTheChecksum)
{
    ModuleAdapter a(KEP_MAC_TYPE_10G_J47EM_X, 0x15AB, Blank(16));
    a.Fake().InitType = 2;
    g_flashMode = 0;
    a.Record()->FunctionTable.GetFlashMode = FlashModeOf;
    a.Hw()->eeprom.ops.write = [](tesk_hw *Hw, uint16_t Offset, uint16_t Data) -> int32_t {
        return Offset == 5 ? -1 : FakeWrite(Hw, Offset, Data);
    };
    std::vector<uint16_t> image(16, 0x4242);
    EXPECT_EQ(KEP_STATUS_EEPROM_WRITE_FAILED, KepWriteSharedEepromImage(a.Handle(), image.data(), 16, 1, 1, nullptr));
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4}), a.Fake().WrittenWords);
    EXPECT_EQ(0u, a.Fake().ChecksumUpdates);
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD, _KepTeskWriteSharedEepromImage(a.Handle(), nullptr, 16, 1, 1, nullptr));
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD, _KepTeskWriteSharedEepromImage(a.Handle(), image.data(), 0, 1, 1, nullptr));
    // An adapter opened without EEPROM access has nothing to write to.
    a.Record()->InitFlags = 0x40000000u;
    const uint32_t writes = a.Fake().Writes;
    EXPECT_EQ(KEP_STATUS_EEPROM_WRITE_FAILED, KepWriteSharedEepromImage(a.Handle(), image.data(), 16, 1, 1, nullptr));
    EXPECT_EQ(writes, a.Fake().Writes);
    EXPECT_EQ(0u, a.Fake().ChecksumUpdates);
}

TEST(TeskModuleEeprom, FlashPointersAndSizeFieldKeptOnShadowRam)
{
    const struct {
        const char *Name;
        uint64_t MacType;
        uint16_t DeviceId;
        std::vector<uint32_t> Kept;
        std::vector<uint32_t> NotKept;
    } rows[] = {
        {"J46", KEP_MAC_TYPE_10G_J46, 0x1528, {62, 15, 4, 5}, {64, 58}},
        {"J47", KEP_MAC_TYPE_10G_J47, 0x1563, {64, 58, 4, 5}, {62, 15}},
        {"J47EM_a", KEP_MAC_TYPE_10G_J47EM_A, 0x15C4, {64, 58, 5}, {4, 62, 15}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<uint16_t> device(128, 0xA0A0);
        device[0] = 0x0500;
        ModuleAdapter a(row.MacType, row.DeviceId, device);
        a.Fake().InitType = 2;
        uint32_t size = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(a.Handle(), &size));
        std::vector<uint16_t> image(128, 0x0B0B);
        image[0] = 0xF8FF;
        _KepTeskPreserveFlashPointersInImage(a.Record(), image.data(), 128);
        for (uint32_t w : row.Kept) {
            SCOPED_TRACE(w);
            EXPECT_EQ(0xA0A0, image[w]);
        }
        for (uint32_t w : row.NotKept) {
            SCOPED_TRACE(w);
            EXPECT_EQ(0x0B0B, image[w]);
        }
        EXPECT_EQ(0xFDFF, image[0]); // bits 8-10 from the device, the rest the image's
    }
    // An SPI EEPROM has no flash pointers to keep.
    ModuleAdapter j23(KEP_MAC_TYPE_10G_J23, 0x10FB, std::vector<uint16_t>(128, 0xA0A0));
    uint32_t size = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(j23.Handle(), &size));
    std::vector<uint16_t> image(128, 0x0B0B);
    _KepTeskPreserveFlashPointersInImage(j23.Record(), image.data(), 128);
    EXPECT_EQ(std::vector<uint16_t>(128, 0x0B0B), image);
}

tesk_protected_block Block(uint32_t Index, uint32_t Size, uint32_t Category = 0x1)
{
    tesk_protected_block b = {};
    b.index = Index;
    b.category = Category;
    b.size = Size;
    b.word_mask = 0xFFFF;
    return b;
}

TEST(TeskModuleEeprom, KeepConfigurationMergesProtectedBlocks)
{
    const struct {
        const char *Name;
        std::vector<tesk_protected_block> Device;
        std::vector<tesk_protected_block> Image;
        KEP_STATUS Expected;
        std::vector<uint32_t> KeptWords; // image words that take the device's value
        std::vector<uint32_t> NewWords;  // image words that stay the new image's
        std::vector<uint32_t> Written;   // the blocks written into the image, in order
    } rows[] = {
        {"every block kept, in the device's order", {Block(0x10, 2), Block(0x20, 1)},
         {Block(0x20, 1), Block(0x10, 2)}, KEP_SUCCESS, {0x10, 0x11, 0x20}, {0x12, 0x21}, {0x10, 0x20}},
        {"a block the image lacks is dropped, the others keep their order",
         {Block(0x20, 1), Block(0x18, 1), Block(0x10, 1)},
         {Block(0x10, 1), Block(0x20, 1)},
         KEP_SUCCESS,
         {0x10, 0x20},
         {0x18},
         {0x20, 0x10}},
        {"another size in the new image", {Block(0x10, 2)}, {Block(0x10, 3)}, KEP_STATUS_CANNOT_MERGE_EEPROM_IMAGES,
         {},
         {0x10, 0x11},
         {}},
        {"blocks of another category are not kept", {Block(0x10, 1, 0x2)}, {Block(0x10, 1, 0x2)}, KEP_SUCCESS,
         {},
         {0x10},
         {}},
        {"blocks sharing an index word are told apart by their offset",
         {[] {
             tesk_protected_block b = Block(0x10, 2);
             b.offset = 4;
             return b;
         }()},
         {Block(0x10, 1),
          [] {
              tesk_protected_block b = Block(0x10, 2);
              b.offset = 4;
              return b;
          }()},
         KEP_SUCCESS,
         {0x10, 0x11},
         {0x12},
         {0x10}},
        {"same index, other offset: another block",
         {Block(0x10, 1)},
         {[] {
             tesk_protected_block b = Block(0x10, 2);
             b.offset = 4;
             return b;
         }()},
         KEP_SUCCESS,
         {},
         {0x10},
         {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        std::vector<uint16_t> device(64, 0xDDDD);
        ModuleAdapter a(KEP_MAC_TYPE_10G_J47, 0x1563, device);
        a.Fake().InitType = 2;
        std::vector<uint16_t> image(64, 0x1111);
        a.Fake().DeviceBlocks = row.Device;
        a.Fake().ImageBlocks = row.Image;
        a.Fake().NewImage = image.data();
        const KEP_STATUS status =
            KepWriteEepromImageKeepConfig(a.Handle(), image.data(), 64, 1, nullptr, 0x1, nullptr, 0);
        EXPECT_EQ(row.Expected, status);
        EXPECT_EQ(row.Written, a.Fake().BlocksWritten);
        for (uint32_t w : row.KeptWords) {
            SCOPED_TRACE(w);
            EXPECT_EQ(0xDDDD, image[w]);
        }
        for (uint32_t w : row.NewWords) {
            SCOPED_TRACE(w);
            EXPECT_EQ(0x1111, image[w]);
        }
        if (status == KEP_SUCCESS) {
            EXPECT_EQ(image[0x30], a.Words()[0x30]);
            EXPECT_EQ(1u, a.Fake().BufferWrites);
        } else {
            // Nothing reached the device.
            EXPECT_EQ(0u, a.Fake().Writes);
            EXPECT_EQ(0u, a.Fake().BufferWrites);
            EXPECT_EQ(0xDDDD, a.Words()[0x10]);
        }
    }
}

TEST(TeskModuleEeprom, KeepConfigurationIntoTheImageOnly)
{
    ModuleAdapter a(KEP_MAC_TYPE_10G_J47, 0x1563, std::vector<uint16_t>(64, 0xDDDD));
    a.Fake().InitType = 2;
    std::vector<uint16_t> image(64, 0x1111);
    a.Fake().DeviceBlocks = {Block(0x08, 2)};
    a.Fake().ImageBlocks = {Block(0x08, 2)};
    a.Fake().NewImage = image.data();
    EXPECT_EQ(KEP_SUCCESS, KepWriteEepromImageKeepConfig(a.Handle(), image.data(), 64, 0, nullptr, 0x1, nullptr, 0));
    EXPECT_EQ(0xDDDD, image[0x09]);
    EXPECT_EQ(0u, a.Fake().Writes);
    a.Hw()->eeprom.ops.get_protected_blocks = nullptr;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED,
              KepWriteEepromImageKeepConfig(a.Handle(), image.data(), 64, 1, nullptr, 0x1, nullptr, 0));
    EXPECT_EQ(0u, a.Fake().Writes);
}

TEST(TeskModuleEeprom, ShadowRamImageToBuffer)
{
    std::vector<uint16_t> device = Blank(64);
    device[9] = 0x10;
    device[0x11] = 0xD00D;
    ModuleAdapter a(KEP_MAC_TYPE_10G_J47, 0x1563, device);
    a.Fake().InitType = 2;
    std::vector<uint16_t> source(64, 0x1111);
    source[9] = 0x10;
    std::vector<uint16_t> destination(32, 0);
    ASSERT_EQ(KEP_SUCCESS, KepWriteShadowRamImageToBuffer(a.Handle(), source.data(), 64, 0, destination.data(), 32));
    EXPECT_EQ(0xD00D, destination[0x11]);
    EXPECT_EQ(0x1111, destination[31]);
    EXPECT_EQ(0u, a.Fake().Writes + a.Fake().BufferWrites);
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD,
              KepWriteShadowRamImageToBuffer(a.Handle(), source.data(), 64, 0, nullptr, 32));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepTeskWriteShadowRamImageToBuffer(nullptr, source.data(), 64, 0,
                                                                         destination.data(), 32));
}

} // namespace
