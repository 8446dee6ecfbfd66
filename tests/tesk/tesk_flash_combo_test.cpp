// Cutting modules out of J46 and J47 combined images, and the J47 image
// validation against the running modules, on a test adapter whose layout
// slots give the generation's pointer words and module sizes: the valid
// bank, empty pointers, pointers in bytes and in 4 KB units, a module past
// the image's end, the J47 option ROM switch and module 22 specials; the
// header fields compared, each flag on its own.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "tesk_flash.h"
#include "test_adapter.h"

namespace {

constexpr uint32_t kJ46Bank = 0x1000;
constexpr uint32_t kJ47Bank = 0x4000;
constexpr KEP_STATUS kEmpty = 0xC86A2036u;
constexpr KEP_STATUS kBad = 0xC86A2010u;

// The layout the slots answer from.
struct Layout {
    std::map<uint32_t, uint32_t> PointerWord; // supported modules and their pointer words
    std::map<uint32_t, uint32_t> Size;        // module sizes
    std::map<uint32_t, bool> Signed;
    std::map<uint32_t, std::vector<uint8_t>> Device; // the running modules' bytes
};
Layout *gLayout = nullptr;

bool Supported(KEP_ADAPTER_HANDLE, uint32_t Module)
{
    return Module == TESK_FLASH_MODULE_SHADOW_RAM || gLayout->PointerWord.count(Module) != 0;
}
bool Signed(KEP_ADAPTER_HANDLE, uint32_t Module) { return gLayout->Signed[Module]; }
KEP_STATUS PointerWord(KEP_ADAPTER_HANDLE, uint32_t Module, uint32_t *Word)
{
    auto found = gLayout->PointerWord.find(Module);
    *Word = found == gLayout->PointerWord.end() ? 1 : found->second;
    return KEP_SUCCESS;
}
KEP_STATUS SizeFromBuffer(KEP_ADAPTER_HANDLE, uint32_t Module, void *, uint32_t, uint32_t *Size)
{
    *Size = gLayout->Size.at(Module);
    return KEP_SUCCESS;
}
KEP_STATUS ReadModule(KEP_ADAPTER_HANDLE, uint32_t Module, uint32_t Offset, void *Buffer, uint32_t Length)
{
    const std::vector<uint8_t> &bytes = gLayout->Device.at(Module);
    if (Offset + Length > bytes.size()) {
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    std::memcpy(Buffer, bytes.data() + Offset, Length);
    return KEP_SUCCESS;
}
bool NoOptIn(KEP_ADAPTER_HANDLE) { return false; }

void PutWord(std::vector<uint8_t> &Image, uint32_t Byte, uint16_t Value)
{
    Image[Byte] = static_cast<uint8_t>(Value & 0xFF);
    Image[Byte + 1] = static_cast<uint8_t>(Value >> 8);
}
void PutDword(uint8_t *At, uint32_t Value)
{
    for (int i = 0; i < 4; i++) {
        At[i] = static_cast<uint8_t>(Value >> (8 * i));
    }
}

class TeskComboImageTest : public ::testing::Test {
protected:
    void Use(uint64_t MacType, Layout Facts)
    {
        m_layout = std::move(Facts);
        gLayout = &m_layout;
        m_adapter.Record()->MacType = MacType;
        KEP_ADAPTER_FUNCTION_TABLE &table = m_adapter.Table();
        table.IsFlashModuleSupported = Supported;
        table.IsFlashModuleSigned = Signed;
        table.GetFlashModulePointerOffset = PointerWord;
        table.GetFlashModuleSizeFromBuffer = SizeFromBuffer;
        table.ReadFlashModule = ReadModule;
        table.IsOptInSupported = NoOptIn;
        m_adapter.AttachEeprom(0x800);
    }
    void TearDown() override { gLayout = nullptr; }

    TestAdapter m_adapter;
    Layout m_layout;
};

Layout J46Layout()
{
    Layout facts;
    facts.PointerWord = {{7, 5}, {9, 4}, {21, 15}, {30, 62}};
    facts.Size = {{0, kJ46Bank}, {7, 0x2000}, {9, 0x1000}, {21, 0x4000}, {30, 0x4000}};
    return facts;
}

Layout J47Layout()
{
    Layout facts;
    facts.PointerWord = {{7, 5}, {9, 4}, {12, 77}, {21, 58}, {22, 64}, {30, 64}};
    facts.Size = {{0, kJ47Bank}, {7, 0x2000}, {9, 0x2000}, {12, 2048}, {21, 0x2000}, {22, 8192}, {30, 0x2000}};
    return facts;
}

TEST_F(TeskComboImageTest, J46ModulesAreFoundThroughTheValidBank)
{
    struct Case {
        const char *Name;
        uint8_t FirstBankByte;
        uint8_t SecondBankByte;
        uint32_t ImageSize;
        uint32_t Module;
        uint16_t Pointer; // written into the valid bank (the second one when both are)
        KEP_STATUS Status;
        uint32_t Offset; // of the module in the image
        uint32_t Size;
        const char *Log;
    };
    const Case cases[] = {
        {"first bank valid, shadow RAM", 0x40, 0xFF, 0x20000, 0, 0, KEP_SUCCESS, 0, kJ46Bank, nullptr},
        {"first bank 0x3F, second 0x41", 0x3F, 0x41, 0x20000, 0, 0, KEP_SUCCESS, kJ46Bank, kJ46Bank, nullptr},
        {"first bank 0x80, second 0x7F", 0x80, 0x7F, 0x20000, 21, 0x8004, KEP_SUCCESS, 0x4000, 0x4000, nullptr},
        {"pointer in 4 KB units", 0x40, 0xFF, 0x20000, 21, 0x8010, KEP_SUCCESS, 0x10000, 0x4000, nullptr},
        {"pointer in bytes", 0x40, 0xFF, 0x20000, 9, 0x3000, KEP_SUCCESS, 0x3000, 0x1000, nullptr},
        {"module ends at the image end", 0x40, 0xFF, 0x20000, 21, 0x801C, KEP_SUCCESS, 0x1C000, 0x4000, nullptr},
        {"empty pointer 0", 0x40, 0xFF, 0x20000, 21, 0x0000, kEmpty, 0, 0, "Pointer for module 21 is empty\n"},
        {"empty pointer 0xFFFF", 0x40, 0xFF, 0x20000, 7, 0xFFFF, kEmpty, 0, 0, "Pointer for module 7 is empty\n"},
        {"module past the image end", 0x40, 0xFF, 0x20000, 21, 0x801D, kBad, 0, 0,
         "Corrupted image detected!\nModuleOffset + ModuleSize exceeds buffer size\n"},
        {"module starting past the image end", 0x40, 0xFF, 0x20000, 21, 0x8040, kBad, 0, 0,
         "Corrupted image detected!\n"},
        {"no valid bank", 0x3F, 0xC0, 0x20000, 21, 0x8004, kBad, 0, 0x4000,
         "No valid Shadow RAM bank found in image!\n"},
        {"image shorter than both banks", 0x40, 0x40, 0x1FFF, 0, 0, kBad, 0, kJ46Bank, "Given image is too small!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Use(KEP_MAC_TYPE_10G_J46, J46Layout());
        std::vector<uint8_t> image(c.ImageSize, 0xA5);
        image[0] = c.FirstBankByte;
        if (c.ImageSize > kJ46Bank) {
            image[kJ46Bank] = c.SecondBankByte;
        }
        const uint32_t bank = (c.FirstBankByte & 0xC0) == 0x40 ? 0 : kJ46Bank;
        uint32_t word = 0;
        if (c.Module != 0 && m_layout.PointerWord.count(c.Module) != 0) {
            word = m_layout.PointerWord[c.Module];
            PutWord(image, bank + 2 * word, c.Pointer);
            // The other bank's pointer differs: only the valid one counts.
            PutWord(image, (bank ^ kJ46Bank) + 2 * word, 0x8001);
        }
        DebugCapture log(0xFFFFFFFFu);
        void *start = nullptr;
        uint32_t size = 0xDEAD;
        EXPECT_EQ(_KepJ46GetModuleFromComboImage(m_adapter.Handle(), c.Module, image.data(), c.ImageSize, &start,
                                                 &size),
                  c.Status);
        EXPECT_EQ(size, c.Size);
        const std::string text = log.Text();
        if (c.Status == KEP_SUCCESS) {
            EXPECT_EQ(start, image.data() + c.Offset);
        } else {
            EXPECT_NE(text.find("Error: _KepJ46GetModuleFromComboImage returned " +
                                std::string(c.Status == kEmpty ? "c86a2036" : "c86a2010")),
                      std::string::npos)
                << text;
        }
        if (c.Log != nullptr) {
            EXPECT_NE(text.find(c.Log), std::string::npos) << text;
        }
    }
}

TEST_F(TeskComboImageTest, RefusesWhatCannotBeCut)
{
    Use(KEP_MAC_TYPE_10G_J46, J46Layout());
    std::vector<uint8_t> image(0x20000, 0x40);
    void *start = nullptr;
    uint32_t size = 0;
    struct Case {
        const char *Name;
        uint32_t Module;
        void *Image;
        void **Start;
    };
    const Case cases[] = {
        {"unsupported module", 12, image.data(), &start},
        {"module above 30", 31, image.data(), &start},
        {"no image", 21, nullptr, &start},
        {"no out pointer", 21, image.data(), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(_KepJ46GetModuleFromComboImage(m_adapter.Handle(), c.Module, c.Image, 0x20000, c.Start, &size),
                  KEP_INVALID_PARAMETER);
    }
}

TEST_F(TeskComboImageTest, J47SpecialsOfTheOptionRomAndModule22)
{
    struct Case {
        const char *Name;
        uint32_t Module;
        uint16_t Word16;     // of the valid (second) bank
        uint16_t BankWord64; // module 22's word in the valid bank
        uint16_t ImageWord64; // the same word counted from the image start
        uint8_t Module22FirstByte;
        KEP_STATUS Status;
        uint32_t Offset;
        uint32_t Size;
        bool EmptyLogged;
    };
    const Case cases[] = {
        {"option ROM found", 7, 0x0000, 0x8010, 0x8010, 0x00, KEP_SUCCESS, 0x10000, 0x2000, false},
        {"option ROM switched off by word 16 bit 11", 7, 0x0800, 0x8010, 0x8010, 0x00, kEmpty, 0, 0x2000, false},
        {"other bits of word 16 leave it", 7, 0xF7FF, 0x8010, 0x8010, 0x00, KEP_SUCCESS, 0x10000, 0x2000, false},
        {"module 22 pointer from the image start", 22, 0, 0x8012, 0x8014, 0x5A, KEP_SUCCESS, 0x14000, 8192, false},
        {"module 22 erased is empty", 22, 0, 0x8012, 0x8014, 0xFF, kEmpty, 0, 0, true},
        {"module 22 empty pointer at the image start", 22, 0, 0x8012, 0xFFFF, 0x5A, kEmpty, 0, 0, true},
        {"free area from the valid bank", 30, 0, 0x8012, 0x8014, 0x5A, KEP_SUCCESS, 0x12000, 0x2000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Use(KEP_MAC_TYPE_10G_J47, J47Layout());
        std::vector<uint8_t> image(0x20000, 0x00);
        image[0] = 0x3F;
        image[kJ47Bank] = 0x41;
        PutWord(image, kJ47Bank + 2 * 16, c.Word16);
        PutWord(image, kJ47Bank + 2 * 5, 0x8010);
        PutWord(image, kJ47Bank + 2 * 64, c.BankWord64);
        PutWord(image, 2 * 64, c.ImageWord64);
        image[0x14000] = c.Module22FirstByte;
        DebugCapture log(0xFFFFFFFFu);
        void *start = nullptr;
        uint32_t size = 0xDEAD;
        EXPECT_EQ(_KepJ47GetModuleFromComboImage(m_adapter.Handle(), c.Module, image.data(), 0x20000, &start, &size),
                  c.Status);
        EXPECT_EQ(size, c.Size);
        const std::string text = log.Text();
        if (c.Status == KEP_SUCCESS) {
            EXPECT_EQ(start, image.data() + c.Offset);
        } else {
            EXPECT_NE(text.find("Error: _KepJ47GetModuleFromComboImage returned c86a2036"), std::string::npos);
        }
        EXPECT_EQ(text.find("is empty") != std::string::npos, c.EmptyLogged) << text;
    }
}

TEST_F(TeskComboImageTest, J47MinimumImageHoldsBothBanks)
{
    Use(KEP_MAC_TYPE_10G_J47, J47Layout());
    std::vector<uint8_t> image(0x8000, 0x40);
    void *start = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(_KepJ47GetModuleFromComboImage(m_adapter.Handle(), 0, image.data(), 0x8000, &start, &size),
              KEP_SUCCESS);
    EXPECT_EQ(start, image.data());
    EXPECT_EQ(size, kJ47Bank);
    EXPECT_EQ(_KepJ47GetModuleFromComboImage(m_adapter.Handle(), 0, image.data(), 0x7FFF, &start, &size), kBad);
}

// A J47 image with a signed firmware module (21) whose header the test
// writes, and the same header running on the device.
class TeskValidateImageTest : public TeskComboImageTest {
protected:
    static constexpr uint32_t kModuleAt = 0x10000;
    static constexpr uint32_t kModuleSize = 0x2000;

    void SetUp() override
    {
        Layout facts = J47Layout();
        facts.PointerWord = {{21, 58}, {30, 64}};
        facts.Signed[21] = true;
        Use(KEP_MAC_TYPE_10G_J47, facts);
        m_image.assign(0x20000, 0x00);
        m_image[0] = 0x40;
        PutWord(m_image, 2 * 58, 0x8010);
        PutWord(m_image, 2 * 64, 0x8018);
        PutWord(m_image, 2 * 65, 0x0002);
        uint8_t *header = m_image.data() + kModuleAt;
        PutDword(header + 24, kModuleSize);
        PutDword(header + 40, 5);
        PutDword(header + 60, 0x00112233);
        for (uint32_t i = 0; i < 260; i++) {
            header[128 + i] = static_cast<uint8_t>(i * 7);
        }
        header[644] = 0x63;
        header[645] = 0x15;
        m_layout.Device[21].assign(header, header + kModuleSize);
        m_adapter.Eeprom()[65] = 0x0002;
    }

    uint8_t *DeviceHeader() { return m_layout.Device[21].data(); }

    std::vector<uint8_t> m_image;
};

TEST_F(TeskValidateImageTest, EachHeaderFieldIsComparedUnderItsFlag)
{
    struct Case {
        const char *Name;
        uint32_t Flags;
        uint32_t Field; // device byte changed, or none
        KEP_STATUS Status;
        const char *Log;
    };
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    const Case cases[] = {
        {"all equal, all flags", 0x3F, kNone, KEP_SUCCESS, nullptr},
        {"LAD id differs", 0x04, 60, kBad, "ERROR 0xC86A2010: LAD ModuleID for module 21 do not match\n"},
        {"LAD id differs, flag clear", 0x3B, 60, KEP_SUCCESS, nullptr},
        {"module size differs", 0x08, 25, kBad, "ERROR 0xC86A2010: Module Size for module 21 do not match\n"},
        {"device ID differs", 0x10, 645, kBad, "ERROR 0xC86A2010: Device ID for module 21 do not match\n"},
        {"key differs in its last byte", 0x20, 128 + 259, kBad,
         "ERROR 0xC86A2010: RSA Private Key for module 21 do not match\n"},
        {"key differs, flag clear", 0x1F, 128 + 259, KEP_SUCCESS, nullptr},
        {"higher image revision passes", 0x01, kNone, KEP_SUCCESS, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        if (c.Field != kNone) {
            DeviceHeader()[c.Field] ^= 0x01;
        }
        DebugCapture log(0xFFFFFFFFu);
        EXPECT_EQ(_KepJ47ValidateImageForUpdate(m_adapter.Handle(), c.Flags, m_image.data(),
                                                static_cast<uint32_t>(m_image.size())),
                  c.Status);
        if (c.Log != nullptr) {
            EXPECT_NE(log.Text().find(c.Log), std::string::npos) << log.Text();
        }
    }
}

TEST_F(TeskValidateImageTest, FreeAreaSizeWordMustMatchTheDevice)
{
    struct Case {
        const char *Name;
        uint16_t DeviceWord65;
        uint32_t Flags;
        KEP_STATUS Status;
    };
    const Case cases[] = {
        {"same size", 0x0002, 0x02, KEP_SUCCESS},
        {"other size", 0x0003, 0x02, kBad},
        {"other size, flag clear", 0x0003, 0x3D, KEP_SUCCESS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        m_adapter.Eeprom()[65] = c.DeviceWord65;
        DebugCapture log(0xFFFFFFFFu);
        EXPECT_EQ(_KepJ47ValidateImageForUpdate(m_adapter.Handle(), c.Flags, m_image.data(),
                                                static_cast<uint32_t>(m_image.size())),
                  c.Status);
        EXPECT_EQ(log.Text().find("ERROR 0xC86A2010: FPA Module 30 size mismatch\n") != std::string::npos,
                  c.Status != KEP_SUCCESS);
    }
}

TEST_F(TeskValidateImageTest, ImageModuleThatCannotBeCutOutFails)
{
    PutWord(m_image, 2 * 58, 0x801F); // 0x1F000 + 0x2000 passes the image end
    DebugCapture log(0xFFFFFFFFu);
    EXPECT_EQ(_KepJ47ValidateImageForUpdate(m_adapter.Handle(), 0x04, m_image.data(),
                                            static_cast<uint32_t>(m_image.size())),
              kBad);
    EXPECT_NE(log.Text().find("ERROR 0xC86A2010: Cannot get module 21 from image\n"), std::string::npos);
}

} // namespace
