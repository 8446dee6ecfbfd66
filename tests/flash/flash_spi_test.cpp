// The serial flash over the bit-banged lines, against the simulated chip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash_test_adapter.h"
#include "flash_test_folder.h"
#include "kepflashspi.h"
#include "sim_control.h"
#include "sim_spi_flash.h"

namespace {
using Bytes = std::vector<uint8_t>;

bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// The transactions the chip saw, without the status polls.
std::vector<Bytes> Commands(SimDevice *device)
{
    std::vector<Bytes> commands;
    for (const Bytes &t : SimFlashTransactions(device)) {
        if (t[0] != 0x05) {
            commands.push_back(t);
        }
    }
    return commands;
}

KEP_STATUS WriteStatusSlot(KEP_ADAPTER_HANDLE Handle, uint8_t Unprotect)
{
    return _KepSerialFlashWriteStatusRegister(Handle, Unprotect);
}
} // namespace

TEST(SerialFlashIdentification, JedecAndLegacyIdsNameTheirParts)
{
    struct Case {
        uint32_t Jedec;
        uint16_t Legacy;
        uint32_t FlashSize;
        uint16_t Id;
        const char *Name;
        uint32_t Size;
    } cases[] = {
        {0xEF4010, 0, 0x10000, 0xEF40, "Winbond W25Q Family", 0x10000},
        {0x202011, 0, 0x20000, 0x20FD, "Numonyx M25P10", 0x20000},
        {0x202014, 0, 0x10000, 0x20FE, "Numonyx M25P", 0x100000},
        {0x208015, 0, 0x10000, 0x20FB, "Numonyx M25PE16", 0x200000},
        {0x1F6604, 0, 0x10000, 0x1F66, "Atmel 25FS Family", 0x80000},
        {0, 0xBF49, 0x20000, 0xBF49, "SST 25VF010", 0x20000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FlashTestAdapter adapter({c.Jedec, c.Legacy, c.FlashSize});
        ASSERT_TRUE(adapter.Ok()) << adapter.Error();
        ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(adapter.Record()));
        EXPECT_EQ(c.Id, adapter.Info().FlashId);
        EXPECT_EQ(c.Id, adapter.Info().IdentifiedFlashId);
        EXPECT_STREQ(c.Name, adapter.Info().PartName);
        EXPECT_EQ(c.Size, adapter.Info().FlashSize);
        EXPECT_EQ(c.Size, adapter.Info().IdentifiedFlashSize);
        EXPECT_EQ(1, adapter.Info().SerialFlashIdentified);
    }
}

TEST(SerialFlashIdentification, APartMissingFromTheTableIsNotIdentified)
{
    FlashTestAdapter adapter({0x123456, 0, 0x10000});
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST, KepIdentifySerialFlash(adapter.Record()));
    EXPECT_EQ(0xFDFD, adapter.Info().FlashId);
    EXPECT_EQ(0xFDFD, adapter.Info().IdentifiedFlashId);
    EXPECT_EQ(0, adapter.Info().SerialFlashIdentified);
    // JEDEC, then the three legacy commands.
    std::vector<uint8_t> firsts;
    for (const Bytes &t : SimFlashTransactions(adapter.Device())) {
        firsts.push_back(t[0]);
    }
    EXPECT_EQ((Bytes{0x9F, 0x90, 0xAB, 0x15}), firsts);

    // A Numonyx family ID with a capacity byte no refinement knows.
    FlashTestAdapter numonyx({0x202018, 0, 0x10000});
    ASSERT_TRUE(numonyx.Ok());
    EXPECT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(numonyx.Record()));
    EXPECT_STREQ("Numonyx M25P Family", numonyx.Info().PartName);
}

TEST(SerialFlashIdentification, UnprotectedPartsClearTheirBlockProtection)
{
    FlashTestAdapter adapter({0, 0xBF49, 0x20000});
    ASSERT_TRUE(adapter.Ok());
    adapter.Table().SerialFlashWriteStatusRegister = WriteStatusSlot;
    ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(adapter.Record()));
    std::vector<Bytes> commands = Commands(adapter.Device());
    ASSERT_GE(commands.size(), 2u);
    // A word-program part enables the status write with 0x50.
    EXPECT_EQ((Bytes{0x50}), commands[commands.size() - 2]);
    EXPECT_EQ((Bytes{0x01, 0x02}), commands.back());
}

TEST(SerialFlashIdentification, ApplyingNeedsAnAdapterAndARecord)
{
    FlashTestAdapter adapter;
    ASSERT_TRUE(adapter.Ok());
    const KEP_FLASH_PART *record = &_KepGetBuiltInFlashParts()[33]; // "Numonyx N25Q064A"
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepApplyFlashPartInfo(nullptr, record, 0x800000));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepApplyFlashPartInfo(adapter.Record(), nullptr, 0x800000));
    ASSERT_EQ(KEP_SUCCESS, KepApplyFlashPartInfo(adapter.Record(), record, 0x400000)); // the caller's size wins
    const KEP_FLASH_INFO &info = adapter.Info();
    EXPECT_EQ(0x20BB, info.FlashId);
    EXPECT_EQ(0x400000u, info.FlashSize);
    EXPECT_EQ(0x400000u, info.IdentifiedFlashSize);
    EXPECT_EQ(0x1000u, info.SmallSectorSize);
    EXPECT_EQ(0x10000u, info.LargeSectorSize);
    EXPECT_EQ(0xC7, info.ChipEraseOpcode);
    EXPECT_EQ(0x20, info.SmallSectorEraseOpcode);
    EXPECT_EQ(0xD8, info.LargeSectorEraseOpcode);
    EXPECT_EQ(0x03, info.ReadOpcode);
    EXPECT_EQ(0x02, info.ProgramOpcode);
    EXPECT_EQ(0x0006, info.WriteEnableOpcodes);
    EXPECT_EQ(1, info.Unprotect);
    EXPECT_EQ(0u, info.WriteStrategy);
    EXPECT_EQ(1, info.SerialFlashIdentified);
}

TEST(SerialFlashStatusRegister, ProtectAndUnprotectBytes)
{
    FlashTestAdapter adapter;
    ASSERT_TRUE(adapter.Ok());
    ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(adapter.Record()));
    SimFlashClearTransactions(adapter.Device());
    EXPECT_EQ(KEP_SUCCESS, _KepSerialFlashWriteStatusRegister(adapter.Handle(), 0));
    EXPECT_EQ(0xBC, SimFlashStatusRegister(adapter.Device()));
    EXPECT_EQ(KEP_SUCCESS, _KepSerialFlashWriteStatusRegister(adapter.Handle(), 1));
    EXPECT_EQ(0x00, SimFlashStatusRegister(adapter.Device()));
    EXPECT_EQ((std::vector<Bytes>{{0x06}, {0x01, 0xBE}, {0x06}, {0x01, 0x02}}), Commands(adapter.Device()));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepSerialFlashWriteStatusRegister(nullptr, 1));
}

TEST(SerialFlashErase, SectorsAreErasedOneCommandEach)
{
    FlashTestAdapter adapter;
    ASSERT_TRUE(adapter.Ok());
    ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(adapter.Record()));
    adapter.FillFlash(0, Bytes(0x4000, 0x00));
    SimFlashClearTransactions(adapter.Device());
    ASSERT_EQ(KEP_SUCCESS, KepSerialEraseFlashSectors(adapter.Handle(), 0, 0x3000));
    std::vector<Bytes> transactions = SimFlashTransactions(adapter.Device());
    std::vector<Bytes> expected = {{0x06}, {0x06}, {0x20, 0x00, 0x00, 0x00}, {0x05},
                                   {0x06}, {0x06}, {0x20, 0x00, 0x10, 0x00}, {0x05},
                                   {0x06}, {0x06}, {0x20, 0x00, 0x20, 0x00}, {0x05}};
    EXPECT_EQ(expected, transactions);
    EXPECT_EQ(Bytes(0x3000, 0xFF), adapter.Flash(0, 0x3000));
    EXPECT_EQ(Bytes(0x1000, 0x00), adapter.Flash(0x3000, 0x1000));
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepSerialEraseFlashSectors(adapter.Handle(), 0, 0));
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepSerialEraseFlashRegion(nullptr, 0, 0x1000));
}

TEST(SerialFlashErase, ChipEraseAndImageErase)
{
    FlashTestAdapter adapter;
    ASSERT_TRUE(adapter.Ok());
    ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(adapter.Record()));
    adapter.FillFlash(0, Bytes(0x10000, 0x00));
    ASSERT_EQ(KEP_SUCCESS, KepSerialEraseFlashImage(adapter.Handle()));
    EXPECT_EQ(Bytes(0x10000, 0xFF), adapter.Flash(0, 0x10000));

    adapter.FillFlash(0, Bytes(0x10000, 0x00));
    SimFlashClearTransactions(adapter.Device());
    // 0x1000 small sectors do not cover 0x2000 bytes: the 64 KiB large sector is taken.
    ASSERT_EQ(KEP_SUCCESS, _KepSerialFlashEraseForImage(adapter.Handle(), 0x2000));
    EXPECT_EQ((std::vector<Bytes>{{0x06}, {0x06}, {0xD8, 0, 0, 0}}), Commands(adapter.Device()));
    EXPECT_EQ(Bytes(0x10000, 0xFF), adapter.Flash(0, 0x10000));
}

TEST(SerialFlashErase, APartWithoutChipEraseIsErasedSectorBySector)
{
    FlashTestAdapter adapter({0x9D7B10, 0, 0x10000}); // "PMC 25LV512": no chip-erase opcode
    ASSERT_TRUE(adapter.Ok());
    ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(adapter.Record()));
    adapter.FillFlash(0, Bytes(0x10000, 0x00));
    SimFlashClearTransactions(adapter.Device());
    ASSERT_EQ(KEP_SUCCESS, KepSerialEraseFlashImage(adapter.Handle()));
    EXPECT_EQ(Bytes(0x10000, 0xFF), adapter.Flash(0, 0x10000));
    size_t erases = 0;
    for (const Bytes &t : Commands(adapter.Device())) {
        erases += t[0] == 0xD8 ? 1 : 0;
    }
    EXPECT_EQ(2u, erases); // two 32 KiB large sectors
}

TEST(SerialFlashErase, AnUnidentifiedPartWithoutChipEraseIsRefused)
{
    FlashTestAdapter adapter;
    ASSERT_TRUE(adapter.Ok());
    adapter.Table().EraseFlashImage = KepSerialEraseFlashImage;
    EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST, KepSerialEraseFlashImage(adapter.Handle()));
}

TEST(SerialFlashErase, ABusyChipThatNeverFinishesFailsEveryRoad)
{
    FlashTestFolder folder;
    FlashTestAdapter adapter;
    ASSERT_TRUE(adapter.Ok());
    ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(adapter.Record()));
    adapter.FillFlash(0, Bytes(0x100, 0x00));
    ASSERT_TRUE(adapter.SetFault("flash_busy", "always"));
    SimClockUseVirtual(true);

    uint64_t start = SimClockNow();
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepSerialEraseFlashSectors(adapter.Handle(), 0, 0x1000));
    // 100 polls of 100 ms (the clock counts nanoseconds; the bit clocks add a little).
    EXPECT_GE(SimClockNow() - start, 10000000000u);
    EXPECT_LT(SimClockNow() - start, 10100000000u);
    EXPECT_TRUE(Contains(folder.DebugText(), "Timeout error on erase\n"));

    start = SimClockNow();
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepSerialEraseFlashImage(adapter.Handle()));
    EXPECT_GE(SimClockNow() - start, 60000000000u); // 600 polls of 100 ms
    EXPECT_LT(SimClockNow() - start, 60100000000u);
    EXPECT_EQ(Bytes(0x100, 0x00), adapter.Flash(0, 0x100));

    Bytes data = FlashTestPattern(16);
    EXPECT_EQ(KEP_STATUS_FLASH_WRITE_FAILED,
              _KepAtmelSerialFlashWriteImage(adapter.Handle(), data.data(), 16, 0x1000, nullptr));
    EXPECT_TRUE(Contains(folder.DebugText(), "_KepAtmelSerialFlashWriteImage: Flash write failed for offset 0x0\n"));
}

TEST(SerialFlashErase, ASlowChipIsWaitedFor)
{
    FlashTestAdapter adapter;
    ASSERT_TRUE(adapter.Ok());
    ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(adapter.Record()));
    ASSERT_TRUE(adapter.SetFault("flash_busy", "5"));
    SimClockUseVirtual(true);
    adapter.FillFlash(0, Bytes(0x1000, 0x00));
    EXPECT_EQ(KEP_SUCCESS, KepSerialEraseFlashSectors(adapter.Handle(), 0, 0x1000));
    EXPECT_EQ(Bytes(0x1000, 0xFF), adapter.Flash(0, 0x1000));
    Bytes data = FlashTestPattern(600);
    EXPECT_EQ(KEP_SUCCESS, _KepAtmelSerialFlashWriteImage(adapter.Handle(), data.data(), 600, 0, nullptr));
    EXPECT_EQ(data, adapter.Flash(0, 600));
}

TEST(SerialFlashProgram, PagesAreCutAtThePartsPageBoundaries)
{
    FlashTestAdapter adapter;
    ASSERT_TRUE(adapter.Ok());
    ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(adapter.Record()));
    Bytes data = FlashTestPattern(600, 7);
    SimFlashClearTransactions(adapter.Device());
    ASSERT_EQ(KEP_SUCCESS, _KepAtmelSerialFlashWriteImage(adapter.Handle(), data.data(), 600, 0x1F0, nullptr));
    EXPECT_EQ(data, adapter.Flash(0x1F0, 600));
    EXPECT_EQ(Bytes(0x1F0, 0xFF), adapter.Flash(0, 0x1F0));
    std::vector<Bytes> programs;
    for (const Bytes &t : Commands(adapter.Device())) {
        if (t[0] == 0x02) {
            programs.push_back(t);
        }
    }
    // 0x1F0-0x1FF, 0x200-0x2FF, 0x300-0x3FF, 0x400-0x447
    EXPECT_EQ((std::vector<Bytes>{{0x02, 0x00, 0x01, 0xF0}, {0x02, 0x00, 0x02, 0x00}, {0x02, 0x00, 0x03, 0x00},
                                  {0x02, 0x00, 0x04, 0x00}}),
              programs);

    Bytes read(600);
    ASSERT_EQ(KEP_SUCCESS, KepSerialReadFlashImageFromOffset(adapter.Handle(), 600, read.data(), 0x1F0, nullptr, 0));
    EXPECT_EQ(data, read);
    uint8_t byte = 0;
    uint16_t word = 0;
    uint32_t dword = 0;
    EXPECT_EQ(KEP_SUCCESS, KepSerialReadFlash8(adapter.Handle(), 0x1F1, &byte));
    EXPECT_EQ(data[1], byte);
    EXPECT_EQ(KEP_SUCCESS, KepSerialReadFlash16(adapter.Handle(), 0x1F2, &word));
    EXPECT_EQ(data[2] | data[3] << 8, word);
    EXPECT_EQ(KEP_SUCCESS, KepSerialReadFlash32(adapter.Handle(), 0x1F4, &dword));
    EXPECT_EQ(static_cast<uint32_t>(data[4] | data[5] << 8 | data[6] << 16) | static_cast<uint32_t>(data[7]) << 24,
              dword);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSerialReadFlash8(adapter.Handle(), 0, nullptr));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepSerialReadFlash8(nullptr, 0, &byte));
}

TEST(SerialFlashProgram, WordProgramWritesAutoIncrementedWords)
{
    FlashTestAdapter adapter({0, 0xBF49, 0x20000});
    ASSERT_TRUE(adapter.Ok());
    ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(adapter.Record()));
    Bytes data = FlashTestPattern(700, 3);
    ASSERT_EQ(KEP_SUCCESS, _KepSstSerialFlashWriteImage(adapter.Handle(), data.data(), 700, 0x1000, nullptr));
    EXPECT_EQ(data, adapter.Flash(0x1000, 700));
    EXPECT_EQ(0xFF, adapter.Flash(0x1000 + 700, 1)[0]);

    // The byte writes program without a write enable of their own.
    ASSERT_EQ(KEP_SUCCESS, KepSerialWriteFlash32(adapter.Handle(), 0x3000, 0x44332211));
    EXPECT_EQ(Bytes(4, 0xFF), adapter.Flash(0x3000, 4));
}

TEST(SerialFlashProgram, ProgrammersNeedAnIdentifiedSize)
{
    FlashTestFolder folder;
    FlashTestAdapter adapter;
    ASSERT_TRUE(adapter.Ok());
    adapter.Info().FlashSize = 0;
    Bytes data(4, 0);
    EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST,
              _KepAtmelSerialFlashWriteImage(adapter.Handle(), data.data(), 4, 0, nullptr));
    EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST,
              _KepSstSerialFlashWriteImage(adapter.Handle(), data.data(), 4, 0, nullptr));
    EXPECT_TRUE(Contains(folder.DebugText(), "Failed to read flash chip size\n"));
}
