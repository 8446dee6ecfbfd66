// The J63 flash road of the module against a fake firmware: flash
// ownership and the flash mode, the valid Shadow RAM bank and the module
// offsets on the device and in an image, reads in pieces that never cross
// 4 KB with busy retries, and the write-activate flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepflash.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_module_fake_fw.h"

namespace {

constexpr uint32_t kAllDebug = 0xFFFFFFFFu;

size_t Count(const std::string &Text, const char *Part)
{
    size_t n = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) {
        ++n;
    }
    return n;
}

TEST(TeskJ63ModuleFlashTest, FlashModeFollowsTheNvmRegisters)
{
    struct Case {
        const char *Name;
        uint32_t AccessRegister; // 0xB6108: bit 6 set when the flash is in use
        bool GlobalBlank;
        bool FlashModeBit; // 0xB6138 bit 1, kept at start
        uint32_t Mode;
    };
    const Case cases[] = {
        {"normal", 0x40, false, false, TESK_J63_FLASH_MODE_NORMAL},
        {"debug", 0x40, false, true, TESK_J63_FLASH_MODE_DEBUG},
        {"blank", 0x00, false, false, TESK_J63_FLASH_MODE_BLANK},
        {"blank with the mode bit", 0x00, false, true, TESK_J63_FLASH_MODE_BLANK},
        {"global blank", 0x00, true, false, TESK_J63_FLASH_MODE_GLOBAL_BLANK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskJ63FakeFw fw;
        fw.Record()->FunctionTable.WriteMacRegister32(fw.Handle(), 0xB6108u, c.AccessRegister);
        ASSERT_EQ(KEP_SUCCESS, _KepJ63ReadDebugFlashInfo(fw.Handle()));
        fw.Interface().State.J63Nvm.GlobalBlankFlashDetected = c.GlobalBlank;
        fw.Interface().State.J63Nvm.FlashSizeBit = c.FlashModeBit;
        EXPECT_EQ(c.Mode, KepGetFlashMode(fw.Handle()));
    }
}

TEST(TeskJ63ModuleFlashTest, OwnershipIsTakenOnceAndGivenBackOnce)
{
    TeskJ63FakeFw fw;
    DebugCapture capture(kAllDebug);
    // The operation itself (the access layer's entry would first give a
    // write ownership back to take a read one).
    ASSERT_EQ(KEP_SUCCESS, _KepJ63AcquireFlashOwnership(fw.Handle(), true));
    ASSERT_EQ(KEP_SUCCESS, _KepJ63AcquireFlashOwnership(fw.Handle(), false));
    const auto requests = fw.CommandsOf(0x0008);
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(1u, requests[0].Param16(0)); // the NVM resource
    EXPECT_EQ(2u, requests[0].Param16(2)); // for write
    EXPECT_TRUE(fw.Interface().State.J63Flash.FlashOwned);
    EXPECT_EQ(KEP_SUCCESS, _KepJ63ReleaseFlashOwnership(fw.Handle()));
    EXPECT_EQ(KEP_SUCCESS, _KepJ63ReleaseFlashOwnership(fw.Handle()));
    EXPECT_EQ(1u, fw.CommandsOf(0x0009).size());
    EXPECT_FALSE(fw.Interface().State.J63Flash.FlashOwned);
    const std::string text = capture.Text();
    EXPECT_EQ(1u, Count(text, "Flash ownership already taken - skipping\n"));
    EXPECT_EQ(1u, Count(text, "Flash ownership not taken - skipping\n"));
    EXPECT_EQ(1u, Count(text, "FLASH ownership succesfully acquired (Write) \n"));
}

TEST(TeskJ63ModuleFlashTest, OwnershipInBlankModesAndWhenTheResourceIsHeld)
{
    {
        SCOPED_TRACE("global blank flash");
        TeskJ63FakeFw fw;
        fw.Interface().State.J63Nvm.BlankFlashDetected = true;
        fw.Interface().State.J63Nvm.GlobalBlankFlashDetected = true;
        EXPECT_EQ(KEP_SUCCESS, KepAcquireFlashOwnership(fw.Handle(), true));
        EXPECT_FALSE(fw.Interface().State.J63Flash.FlashOwned);
        EXPECT_EQ(KEP_SUCCESS, KepReleaseFlashOwnership(fw.Handle()));
        EXPECT_TRUE(fw.Commands.empty());
    }
    struct Case {
        uint16_t AciStatus;
        KEP_STATUS Status;
    };
    const Case cases[] = {{1, KEP_STATUS_RESOURCE_BUSY}, {14, KEP_STATUS_ADMINQ_COMMAND_FAILED}};
    for (const Case &c : cases) {
        SCOPED_TRACE("resource refused with " + std::to_string(c.AciStatus));
        TeskJ63FakeFw fw;
        fw.ResourceStatus = c.AciStatus;
        EXPECT_EQ(c.Status, KepAcquireFlashOwnership(fw.Handle(), false));
        EXPECT_FALSE(fw.Interface().State.J63Flash.FlashOwned);
        // The tools' window is free again.
        EXPECT_EQ(0, fw.Interface().State.ToolsAciNesting);
    }
}

TEST(TeskJ63ModuleFlashTest, ValidShadowRamBankOnTheDevice)
{
    struct Case {
        const char *Name;
        uint16_t First;
        uint16_t Second;
        KEP_STATUS Status;
        uint32_t Offset;
    };
    const Case cases[] = {
        {"first", 0x0040, 0xFFFF, KEP_SUCCESS, 0},
        {"second", 0x00FF, 0x0078, KEP_SUCCESS, 0x10000},
        {"both", 0x0040, 0x0070, KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE, 0},
        {"neither", 0x0080, 0x00C0, KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskJ63FakeFw fw;
        fw.PutFlash16(0, c.First);
        fw.PutFlash16(0x10000, c.Second);
        uint32_t offset = 0xDEAD;
        EXPECT_EQ(c.Status, _KepJ63GetShadowRamValidBankOffset(fw.Handle(), &offset));
        if (c.Status == KEP_SUCCESS) {
            EXPECT_EQ(c.Offset, offset);
        }
        // The single reads ask for flash only, module 0.
        for (const TeskJ63FakeCommand &read : fw.CommandsOf(0x0701)) {
            EXPECT_EQ(0u, read.Param16(4));
            EXPECT_EQ(0x81u, read.Params[3]);
            EXPECT_EQ(2u, read.Param16(6));
        }
    }
}

TEST(TeskJ63ModuleFlashTest, ModuleOffsetsOnTheDevice)
{
    struct Case {
        const char *Name;
        uint32_t Module;
        uint16_t Pointer;
        uint16_t SizeUnits;
        uint16_t Control;
        KEP_STATUS Status;
        uint32_t Offset;
    };
    const Case cases[] = {
        {"NVM in the second bank", TESK_J63_MODULE_NVM, 0x8010, 0x100, 0x0060, KEP_SUCCESS, 0x110000},
        {"NVM in the first bank", TESK_J63_MODULE_NVM, 0x8010, 0x100, 0x0040, KEP_SUCCESS, 0x10000},
        {"option ROM counted in words", TESK_J63_MODULE_OPTION_ROM, 0x1000, 0x10, 0x0048, KEP_SUCCESS, 0x12000},
        {"netlist", TESK_J63_MODULE_NETLIST, 0x8200, 0x20, 0x0050, KEP_SUCCESS, 0x220000},
        {"shadow RAM", TESK_J63_MODULE_SHADOW_RAM, 0, 0, 0x0040, KEP_SUCCESS, 0},
        {"a module J63 lacks", 1, 0, 0, 0x0040, KEP_INVALID_PARAMETER, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskJ63FakeFw fw(0x400000u);
        fw.PutShadowRamWord(0, c.Control);
        fw.PutFlash16(0x10000, 0xFFFF);
        uint32_t pointerWord = 0;
        uint32_t sizeWord = 0;
        if (c.Module == TESK_J63_MODULE_NVM) {
            pointerWord = 0x42;
            sizeWord = 0x43;
        } else if (c.Module == TESK_J63_MODULE_OPTION_ROM) {
            pointerWord = 0x44;
            sizeWord = 0x45;
        } else if (c.Module == TESK_J63_MODULE_NETLIST) {
            pointerWord = 0x46;
            sizeWord = 0x47;
        }
        if (pointerWord != 0) {
            fw.PutShadowRamWord(pointerWord, c.Pointer);
            fw.PutShadowRamWord(sizeWord, c.SizeUnits);
        }
        uint32_t offset = 0xDEAD;
        EXPECT_EQ(c.Status, KepGetFlashModuleOffset(fw.Handle(), c.Module, &offset));
        if (c.Status == KEP_SUCCESS) {
            EXPECT_EQ(c.Offset, offset);
        }
    }
}

// A combined image of two Shadow RAM banks and what follows, the valid
// bank's words set by the test.
struct Image {
    std::vector<uint8_t> Bytes = std::vector<uint8_t>(0x40000, 0xFF);
    uint32_t Bank = 0;
    void Word(uint32_t Word, uint16_t Value)
    {
        Bytes.at(Bank + 2 * Word) = static_cast<uint8_t>(Value);
        Bytes.at(Bank + 2 * Word + 1) = static_cast<uint8_t>(Value >> 8);
    }
};

TEST(TeskJ63ModuleFlashTest, ModuleOffsetsAndModulesInAnImage)
{
    struct Case {
        const char *Name;
        uint32_t Bank;
        uint16_t Control;
        uint32_t Module;
        KEP_STATUS Status;
        uint32_t Offset;
        uint32_t Size;
    };
    // NVM at 0x20000 (4 KB units), 0x8000 bytes a bank; option ROM at word
    // 0x7000 (byte 0xE000), 0x2000 bytes; netlist at 0x30000, 0x1000 bytes.
    const Case cases[] = {
        {"NVM, first bank valid", 0, 0x0040, TESK_J63_MODULE_NVM, KEP_SUCCESS, 0x20000, 0x8000},
        {"NVM, second bank active", 0x10000, 0x0060, TESK_J63_MODULE_NVM, KEP_SUCCESS, 0x28000, 0x8000},
        {"option ROM counted in words, second bank", 0, 0x0048, TESK_J63_MODULE_OPTION_ROM, KEP_SUCCESS, 0x10000,
         0x2000},
        {"netlist", 0, 0x0040, TESK_J63_MODULE_NETLIST, KEP_SUCCESS, 0x30000, 0x1000},
        {"shadow RAM of the second bank", 0x10000, 0x0040, TESK_J63_MODULE_SHADOW_RAM, KEP_SUCCESS, 0x10000,
         0x10000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskJ63FakeFw fw;
        Image image;
        image.Bytes[c.Bank == 0 ? 0x10000 : 0] = 0xFF; // the other bank not valid
        image.Bank = c.Bank;
        image.Word(0, c.Control);
        image.Word(0x42, 0x8020);
        image.Word(0x43, 0x8);
        image.Word(0x44, 0x7000);
        image.Word(0x45, 0x2);
        image.Word(0x46, 0x8030);
        image.Word(0x47, 0x1);
        uint32_t offset = 0;
        EXPECT_EQ(c.Status, _KepJ63GetFlashModuleOffsetFromImage(fw.Handle(), image.Bytes.data(),
                                                                 static_cast<uint32_t>(image.Bytes.size()),
                                                                 c.Module, &offset));
        EXPECT_EQ(c.Offset, offset);
        void *start = nullptr;
        uint32_t size = 0;
        EXPECT_EQ(c.Status, KepGetModuleFromComboImage(fw.Handle(), c.Module, image.Bytes.data(),
                                                       static_cast<uint32_t>(image.Bytes.size()), &start, &size));
        EXPECT_EQ(image.Bytes.data() + c.Offset, start);
        EXPECT_EQ(c.Size, size);
        // No firmware traffic: the image answers everything.
        EXPECT_TRUE(fw.Commands.empty());
    }
    // A module that would run past the end of the image is refused.
    TeskJ63FakeFw fw;
    Image image;
    image.Word(0, 0x0040);
    image.Word(0x42, 0x803F);
    image.Word(0x43, 0x8);
    void *start = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER,
              KepGetModuleFromComboImage(fw.Handle(), TESK_J63_MODULE_NVM, image.Bytes.data(),
                                         static_cast<uint32_t>(image.Bytes.size()), &start, &size));
    // Both banks valid.
    image.Bytes[0x10000] = 0x40;
    uint32_t offset = 0;
    EXPECT_EQ(KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE,
              _KepJ63GetShadowRamValidBankOffsetFromImage(fw.Handle(), image.Bytes.data(),
                                                          static_cast<uint32_t>(image.Bytes.size()), &offset));
}

TEST(TeskJ63ModuleFlashTest, BufferReadsNeverCrossA4KbPage)
{
    struct Case {
        const char *Name;
        uint32_t Offset;
        uint32_t Length;
        std::vector<std::pair<uint32_t, uint32_t>> Pieces; // offset, length
    };
    const Case cases[] = {
        {"from the middle of a page", 0x800, 0x1800, {{0x800, 0x800}, {0x1000, 0x1000}}},
        {"aligned", 0x2000, 0x2000, {{0x2000, 0x1000}, {0x3000, 0x1000}}},
        {"inside one page", 0x10, 0x20, {{0x10, 0x20}}},
        {"three pieces", 0xF00, 6000, {{0xF00, 256}, {0x1000, 4096}, {0x2000, 1648}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskJ63FakeFw fw;
        for (uint32_t i = 0; i < 0x5000; ++i) {
            fw.Flash[i] = static_cast<uint8_t>(i * 7 + 3);
        }
        std::vector<uint8_t> buffer(c.Length, 0);
        ASSERT_EQ(KEP_SUCCESS, KepReadFlashBuffer(fw.Handle(), c.Offset, buffer.data(), c.Length));
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), fw.Flash.begin() + c.Offset));
        const auto reads = fw.CommandsOf(0x0701);
        ASSERT_EQ(c.Pieces.size(), reads.size());
        for (size_t i = 0; i < reads.size(); ++i) {
            EXPECT_EQ(c.Pieces[i].first, reads[i].NvmOffset());
            EXPECT_EQ(c.Pieces[i].second, reads[i].Param16(6));
            EXPECT_EQ(i + 1 == reads.size(), (reads[i].Params[3] & 0x01u) != 0);
        }
        // Read ownership was taken for the read and given back.
        EXPECT_EQ(1u, fw.CommandsOf(0x0008).size());
        EXPECT_EQ(1u, fw.CommandsOf(0x0009).size());
    }
    TeskJ63FakeFw fw;
    std::vector<uint8_t> buffer(0x100, 0);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadFlashBuffer(fw.Handle(), 0x1FFF80u, buffer.data(), 0x100));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadFlashBuffer(fw.Handle(), 0, buffer.data(), 0));
}

TEST(TeskJ63ModuleFlashTest, BusyPiecesAreRetriedWithTheResourceGivenBack)
{
    // The send path itself asks a busy firmware ten times before the read
    // sees the failure; the read then retries the piece up to 4 times.
    constexpr uint32_t kSendAttempts = 10;
    struct Case {
        uint32_t BusyFailures; // failures the read sees
        KEP_STATUS Status;
    };
    const Case cases[] = {{0, KEP_SUCCESS}, {1, KEP_SUCCESS}, {4, KEP_SUCCESS}, {5, KEP_STATUS_ADMINQ_COMMAND_FAILED}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.BusyFailures) + " busy failures");
        TeskJ63FakeFw fw;
        fw.Flash[0x100] = 0x5A;
        fw.BusyReads = c.BusyFailures * kSendAttempts;
        std::vector<uint8_t> buffer(0x10, 0);
        DebugCapture capture(kAllDebug);
        const uint64_t start = fw.NowMs();
        EXPECT_EQ(c.Status, KepReadFlashBuffer(fw.Handle(), 0x100, buffer.data(), 0x10));
        const uint32_t retries = c.BusyFailures < 4 ? c.BusyFailures : 4;
        EXPECT_GE(fw.NowMs() - start, 50u * retries);
        EXPECT_EQ(retries, Count(capture.Text(), "Reacquire NVM semaphore\n"));
        EXPECT_EQ(1u + retries, fw.CommandsOf(0x0009).size());
        EXPECT_EQ(c.Status == KEP_SUCCESS ? 0x5A : 0xFF, buffer[0]);
        EXPECT_FALSE(fw.Interface().State.J63Flash.FlashOwned);
    }
}

TEST(TeskJ63ModuleFlashTest, ModuleReads)
{
    TeskJ63FakeFw fw(0x400000u);
    fw.PutShadowRamWord(0, 0x0040);
    fw.PutFlash16(0x10000, 0xFFFF);
    fw.PutShadowRamWord(0x43, 0x10); // NVM 64 KB a bank
    fw.ModuleBase[0x42] = 0x100000;
    fw.Flash[0x100000 + 0x1234] = 0xA5;
    uint8_t byte = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadFlashModule(fw.Handle(), TESK_J63_MODULE_NVM, 0x1234, &byte, 1));
    EXPECT_EQ(0xA5, byte);
    const auto reads = fw.CommandsOf(0x0701);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(0x42u, reads.back().Param16(4));
    EXPECT_EQ(0x1234u, reads.back().NvmOffset());
    // An offset at the module's end reads nothing and succeeds; a range
    // past it is refused.
    fw.ClearCommands();
    EXPECT_EQ(KEP_SUCCESS, KepReadFlashModule(fw.Handle(), TESK_J63_MODULE_NVM, 0x10000, &byte, 1));
    for (const TeskJ63FakeCommand &read : fw.CommandsOf(0x0701)) {
        EXPECT_NE(0x42u, read.Param16(4));
    }
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadFlashModule(fw.Handle(), TESK_J63_MODULE_NVM, 0xFFFF, &byte, 2));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63ReadFlashModule(fw.Handle(), 1, 0, &byte, 1));
}

TEST(TeskJ63ModuleFlashTest, WriteActivateFlagsFollowTheUpdateFlags)
{
    struct Case {
        const char *Name;
        uint32_t Flags;
        bool Sent;
        uint16_t Command;
        bool EmprAllowed;
    };
    const Case cases[] = {
        {"no flags", 0, true, 0x100, false},
        {"EMP reset allowed", 0x80, true, 0x02, true},
        {"PCIe reset and option ROM", 0x400 | 0x2000, true, 0x14, false},
        {"no reset beats the others", 0x200 | 0x80 | 0x1000, true, 0x08, false},
        {"netlist with revert", 0x4000 | 0x10000, true, 0x66, false},
        {"revert alone", 0x10000, true, 0x46, false},
        {"all three modules", 0x1000 | 0x2000 | 0x4000, true, 0x3E, false},
        {"skipped", 0x8000 | 0x1000, false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskJ63FakeFw fw;
        EXPECT_EQ(KEP_SUCCESS, KepWriteActivate(fw.Handle(), c.Flags));
        const auto sent = fw.CommandsOf(0x0707);
        ASSERT_EQ(c.Sent ? 1u : 0u, sent.size());
        if (c.Sent) {
            EXPECT_EQ(c.Command, static_cast<uint16_t>((sent[0].Params[2] << 8) | sent[0].Params[3]));
            // Write ownership taken for the command and given back.
            EXPECT_EQ(2u, fw.CommandsOf(0x0008)[0].Param16(2));
            EXPECT_EQ(1u, fw.CommandsOf(0x0009).size());
        }
        EXPECT_EQ(c.EmprAllowed, fw.Interface().State.J63Flash.EmprAllowed);
    }
}

TEST(TeskJ63ModuleFlashTest, WriteActivateOnAFirmwareWithoutIt)
{
    struct Case {
        uint16_t AciStatus;
        uint32_t Flags;
        KEP_STATUS Status;
    };
    const Case cases[] = {
        {17, 0x80, KEP_SUCCESS},
        {3, 0x1000, KEP_SUCCESS},
        {17, 0, KEP_STATUS_NOT_IMPLEMENTED},
        {14, 0x80, KEP_STATUS_ADMINQ_COMMAND_FAILED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.AciStatus) + " for flags " + std::to_string(c.Flags));
        TeskJ63FakeFw fw;
        fw.ActivateStatus = c.AciStatus;
        EXPECT_EQ(c.Status, KepWriteActivate(fw.Handle(), c.Flags));
        EXPECT_FALSE(fw.Interface().State.J63Flash.FlashOwned);
        EXPECT_EQ(0, fw.Interface().State.ToolsAciNesting);
    }
}

} // namespace
