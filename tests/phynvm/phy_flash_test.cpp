// The external PHY flash behind the NVR registers, driven through the public
// PHY NVM entry points on a simulated PHY.
#include <gtest/gtest.h>

#include <random>
#include <algorithm>
#include <vector>

#include "kepphyeeprom.h"
#include "kepphyflash.h"
#include "kepphynvm.h"
#include "kepregister.h"
#include "phy_family.h"

namespace {

// Checks the PHY flash layer by running its entry points against a simulated PHY and looking at
// the outcome from three sides: the model's stored bytes and ownership flag, the NVR register
// writes logged for device 30, and the debug text. Tests that count commands let detection or
// other preparation run first, clear the write log and only then start the operation in question.
// Operations take the flash from the PHY's processor and give it back at the end, on failure too,
// unless the caller already held it.
std::vector<uint8_t> RandomImage(size_t Size, uint32_t Seed)
{
    std::mt19937 random(Seed);
    std::vector<uint8_t> image(Size);
    for (auto &byte : image) {
        byte = static_cast<uint8_t>(random());
    }
    return image;
}

// Reads past the driver, straight from the model, so an error made alike in writing and reading
// back still shows.
std::vector<uint8_t> ModelContents(SimPhy *Phy)
{
    std::vector<uint8_t> bytes(SimPhyNvmSize(Phy));
    EXPECT_TRUE(SimPhyReadNvm(Phy, 0, bytes.data(), static_cast<uint32_t>(bytes.size())));
    return bytes;
}

TEST(PhyFlash, ImageWrittenReadAndKeptAcrossRuns)
{
    TempSimHost host(PhyHostDescription("nvr", "phy_flash_id = 0xEF4013\n"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    std::vector<uint8_t> image = RandomImage(0x80000, 7);
    {
        PhyAdapter adapter(SIM_PHY_NVR);
        KEP_PHY_FLASH_INFO info = {};
        ASSERT_EQ(0u, KepGetPhyFlashInfo(adapter.Handle(), &info));
        // The identification 0xEF4013 comes apart as 0xEF and 0x4013. Its last byte, 0x13, goes
        // with the size here: 2 to the power 19 is 0x80000.
        EXPECT_EQ(0xEFu, info.FamilyField0);
        EXPECT_EQ(0x4013u, info.FamilyField1);
        EXPECT_EQ(0x80000u, info.SizeInBytes);
        EXPECT_EQ(1u, info.Detected);

        ProgressSeen().clear();
        ASSERT_EQ(0u, KepWritePhyFlashImage(adapter.Handle(), image.data(), 0x80000, 1, RecordProgress));
        ASSERT_FALSE(ProgressSeen().empty());
        EXPECT_EQ(0u, ProgressSeen().front());
        EXPECT_EQ(100u, ProgressSeen().back());
        EXPECT_EQ(image, ModelContents(adapter.Phy()));
        EXPECT_EQ(0u, adapter.Adapter().Record()->ApiState.PhyFlashOwned);
        EXPECT_FALSE(adapter.Phy()->nvr.hostHolds) << "the PHY's processor has its flash back";
    }
    host.Reload();
    PhyAdapter again(SIM_PHY_NVR);
    std::vector<uint8_t> read(0x80000);
    ASSERT_EQ(0u, KepReadPhyFlashImage(again.Handle(), read.data(), 0x80000, nullptr));
    EXPECT_EQ(image, read);
}

TEST(PhyFlash, WordsAreBigEndianAndBytesStayInRange)
{
    TempSimHost host(PhyHostDescription("nvr"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_NVR);
    // Programming NOR flash can only turn 1 bits into 0, so the writes below need erased bytes to
    // start from.
    ASSERT_EQ(0u, KepErasePhyFlash(adapter.Handle()));
    ASSERT_EQ(0u, KepWritePhyFlash16(adapter.Handle(), 0, 0x1234));
    ASSERT_EQ(0u, KepWritePhyFlash32(adapter.Handle(), 0x100, 0xA1B2C3D4));
    uint8_t model[2] = {};
    SimPhyReadNvm(adapter.Phy(), 0, model, 2);
    EXPECT_EQ(0x12, model[0]);
    EXPECT_EQ(0x34, model[1]);
    uint16_t word = 0;
    uint32_t dword = 0;
    EXPECT_EQ(0u, KepReadPhyFlash16(adapter.Handle(), 0, &word));
    EXPECT_EQ(0x1234u, word);
    EXPECT_EQ(0u, KepReadPhyFlash32(adapter.Handle(), 0x100, &dword));
    EXPECT_EQ(0xA1B2C3D4u, dword);
    uint8_t byte = 0;
    // 0xA1B2C3D4 at 0x100 puts 0xA1 first, so its second byte, 0xB2, is at 0x101.
    EXPECT_EQ(0u, KepReadPhyFlash8(adapter.Handle(), 0x101, &byte));
    EXPECT_EQ(0xB2u, byte);

    // An offset equal to the size passes the entry point; the layer refuses
    // it and still sends write disable.
    DebugCapture debug(0x80180);
    adapter.State().WriteLog.clear();
    EXPECT_EQ(1u, KepWritePhyFlash8(adapter.Handle(), 0x80000, 0x00));
    EXPECT_NE(std::string::npos, debug.Text().find("Specified offset is not in range of flash.\n"));
    std::vector<uint16_t> commands = adapter.WrittenTo(30, 0x0100);
    ASSERT_FALSE(commands.empty());
    // A single 0xC004 shows write disable going out once, even though no byte was programmed.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0xC004), 1);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0xC00B), 0);
    // Beyond the size the entry point refuses before the family.
    EXPECT_EQ(1u, KepWritePhyFlash8(adapter.Handle(), 0x80001, 0x00));
    // The two range messages differ only in the spelling of the last word: flash comes from the
    // layer, FLASH from the entry point. It tells which check refused.
    EXPECT_NE(std::string::npos, debug.Text().find("Specified offset is not in range of FLASH.\n"));
}

TEST(PhyFlash, ShortImageFillsItsLastPageWithErasedBytes)
{
    TempSimHost host(PhyHostDescription("nvr"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_NVR);
    std::vector<uint8_t> image(300, 0x5A);
    KEP_PHY_FLASH_INFO info = {};
    ASSERT_EQ(0u, KepGetPhyFlashInfo(adapter.Handle(), &info));
    // Detection has already run, so its commands are dropped here and the counts below belong to
    // the image write.
    adapter.State().WriteLog.clear();
    ASSERT_EQ(0u, KepWritePhyFlashImage(adapter.Handle(), image.data(), 300, 0, nullptr));
    std::vector<uint16_t> commands = adapter.WrittenTo(30, 0x0100);
    // A command carries 4 bytes, so two 256-byte pages take 128 commands: 63 that keep the page
    // open and one that closes it, twice.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0xC402), 126) << "two pages, kept open";
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0xC002), 2) << "each page closed once";
    std::vector<uint16_t> low = adapter.WrittenTo(30, 0x0105);
    std::vector<uint16_t> high = adapter.WrittenTo(30, 0x0104);
    // 300 bytes fill the first page and 44 bytes of the second. The remaining 212 go out as 0xFF,
    // 4 at a time in the two data registers, which makes 53.
    EXPECT_EQ(std::count(low.begin(), low.end(), 0xFFFF), 53) << "212 bytes of the second page";
    EXPECT_EQ(std::count(high.begin(), high.end(), 0xFFFF), 53);
    EXPECT_EQ(std::count(low.begin(), low.end(), 0x5A5A), 75);
}

TEST(PhyFlash, PartSizesByIdentification)
{
    // Low holds the first two identification bytes swapped and High the third, so 0xEF4018 is
    // looked up as 0x40EF and 0x18. A size of 0 marks a part the layer does not accept.
    struct Row {
        uint16_t Low;
        uint16_t High;
        uint32_t Size;
    } rows[] = {
        {0x401F, 0x00, 0},       {0x241F, 0x00, 0x80000},  {0x231F, 0x00, 0x40000},  {0x261F, 0x00, 0x200000},
        {0x40EF, 0x18, 0x1000000}, {0x40EF, 0x1A, 0},      {0x4020, 0x20, 0x4000000}, {0x40EF, 0xFF, 0x200000},
        {0x20C2, 0x1A, 0x4000000}, {0x20C2, 0x3B, 0x8000000}, {0x20C2, 0x22, 0},    {0x4001, 0x13, 0},
    };
    // The third byte does not fix the size by itself: 0x1A gives 0 after 0x40EF but 0x4000000
    // after 0x20C2, and 0xFF after 0x40EF still gives 0x200000.
    for (const Row &row : rows) {
        EXPECT_EQ(row.Size, _KepAquantiaPhyFlashSizeOf(row.Low, row.High)) << std::hex << row.Low << " " << row.High;
    }
}

TEST(PhyFlash, DetectionOfUnknownPartsAndMissingPhys)
{
    // HasPhy chooses the description, and Message is looked for only when Status is a failure, so
    // successful cases leave it empty.
    struct Case {
        std::string Extra;
        bool HasPhy;
        KEP_STATUS Status;
        uint32_t Size;
        const char *Message;
    } cases[] = {
        {"phy_flash_id = 0xEF401A\n", true, KEP_STATUS_FLASH_DOES_NOT_EXIST, 0, "PHY flash is not available.\n"},
        {"phy_flash_id = 0xEF4018\n", true, 0, 0x1000000, ""},
        {"phy_flash_id = 0x1F2400\n", true, 0, 0x80000, ""},
        // Nobody answers: the NVR control word reads all ones, busy.
        {"", false, KEP_STATUS_TIMEOUT, 0, "Timeout, PHY NVR is busy.\n"},
    };
    for (const Case &c : cases) {
        std::string description = c.HasPhy ? PhyHostDescription("nvr", c.Extra)
                                           : "[host]\nvirtual_clock = yes\n\n[adapter port0]\nlocation = "
                                             "0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\n";
        TempSimHost host(description);
        ASSERT_TRUE(host.Ok()) << host.Error();
        PhyAdapter adapter(SIM_PHY_NVR);
        DebugCapture debug(0x180);
        KEP_PHY_FLASH_INFO info = {};
        EXPECT_EQ(c.Status, KepGetPhyFlashInfo(adapter.Handle(), &info)) << c.Extra;
        EXPECT_EQ(c.Size, info.SizeInBytes) << c.Extra;
        if (c.Status != 0) {
            EXPECT_NE(std::string::npos, debug.Text().find(c.Message));
            std::vector<uint8_t> image(16, 0);
            EXPECT_EQ(c.Status, KepWritePhyFlashImage(adapter.Handle(), image.data(), 16, 0, nullptr))
                << "nothing is written to a flash that was not found";
        }
    }
}

TEST(PhyFlash, SizeMismatchesAreRefused)
{
    TempSimHost host(PhyHostDescription("nvr"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_NVR);
    // One buffer serves both calls: 0x80001 is one byte more than the default part holds and
    // 0x7FFFF one byte less. An image may be shorter than the flash, but a read needs room for all
    // of it.
    std::vector<uint8_t> image(0x80001, 0);
    DebugCapture debug(0x80180);
    EXPECT_EQ(1u, KepWritePhyFlashImage(adapter.Handle(), image.data(), 0x80001, 1, nullptr));
    EXPECT_EQ(1u, KepReadPhyFlashImage(adapter.Handle(), image.data(), 0x7FFFF, nullptr));
    std::string text = debug.Text();
    EXPECT_NE(std::string::npos, text.find("Flash size is too small to fit image.\n"));
    EXPECT_NE(std::string::npos, text.find("Buffer is too small to fit image.\n"));
}

TEST(PhyFlash, FlashHeldByThePhyProcessorUntilTaken)
{
    TempSimHost host(PhyHostDescription("nvr"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_NVR);
    SimPhy *phy = adapter.Phy();
    ASSERT_NE(nullptr, phy);
    // A JEDEC read before the host took the interface goes nowhere.
    uint16_t low = 0;
    SimPhyMdioWrite(phy, 0, 30, 0x0100, 0x809F);
    SimPhyMdioRead(phy, 0, 30, 0x0105, &low);
    EXPECT_EQ(0u, low);
    ASSERT_EQ(0u, _KepAquantiaAcquirePhyFlash(adapter.Handle()));
    SimPhyMdioWrite(phy, 0, 30, 0x0100, 0x809F);
    SimPhyMdioRead(phy, 0, 30, 0x0105, &low);
    EXPECT_EQ(0x40EFu, low);
    ASSERT_EQ(0u, _KepAquantiaReleasePhyFlash(adapter.Handle()));
    EXPECT_FALSE(phy->nvr.hostHolds);

    // The processor that never lets go: 300 polls, then the refusal.
    host.SetFault("port0.phy_busy", "always");
    // A new adapter starts with zeroed counters, so the 300 reads below are those of this one
    // attempt.
    PhyAdapter busy(SIM_PHY_NVR);
    DebugCapture debug(0x80180);
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepAcquirePhyFlashOwnership(busy.Handle()));
    EXPECT_EQ(300u, busy.ReadsOf(30, 0x0100));
    std::string text = debug.Text();
    size_t timeout = text.find("Timeout, PHY NVR is busy.\n");
    ASSERT_NE(std::string::npos, timeout) << text;
    // Searching from the first message on also checks the order of the two.
    EXPECT_NE(std::string::npos, text.find("Waiting for NVR interface timeout.\n", timeout)) << text;
    EXPECT_EQ(0u, busy.Adapter().Record()->ApiState.PhyFlashOwned);
    uint8_t byte = 0;
    // A read without ownership tries to take the flash itself and so runs into the same timeout.
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepReadPhyFlash8(busy.Handle(), 0, &byte));
}

TEST(PhyFlash, FirmwareVersionsOfTheNvrPhy)
{
    TempSimHost host(PhyHostDescription("nvr", "phy_firmware = 0x0123\n"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_NVR);
    uint16_t version = 0;
    DebugCapture trace(0x80);
    EXPECT_EQ(0u, KepGetPhyFirmwareVersion(adapter.Handle(), &version));
    EXPECT_EQ(0x0123u, version);
    EXPECT_NE(std::string::npos, trace.Text().find("Read PHY Register page 0x001e, offset 0x00000020 = 0x0123\n"))
        << "the layer reads through the traced PHY entry point";
    SimPhyMdioWrite(adapter.Phy(), 0, 30, 0xC885, 0x0045);
    SimPhyMdioWrite(adapter.Phy(), 0, 30, 0xC88F, 0x0067);
    char text[32] = {};
    EXPECT_EQ(0u, _KepTamskerGetPhyFirmwareVersionExString(adapter.Handle(), 0, text, sizeof text));
    // 0x0123 gives 1.23, 0x0045 in 0xC885 gives 4.5 and 0x0067 in 0xC88F gives 67. The first is
    // split into bytes and the second into 4-bit digits, all printed in hexadecimal.
    EXPECT_STREQ("1.23.4.5.67", text);
    KEP_PHY_FIRMWARE_VERSION record = {};
    EXPECT_EQ(1u, _KepTamskerGetPhyFirmwareVersionEx(adapter.Handle(), 1, &record));
    // One failed register read is enough to fail both the number and the text, with the read's own
    // status.
    adapter.FailRead(30, 0x0020, KEP_STATUS_IO_FAILURE);
    EXPECT_EQ(KEP_STATUS_IO_FAILURE, _KepAquantiaGetExternalPhyFirmwareVersion(adapter.Handle(), &version));
    EXPECT_EQ(KEP_STATUS_IO_FAILURE, _KepTamskerGetPhyFirmwareVersionExString(adapter.Handle(), 0, text, sizeof text));
}

TEST(PhyFlash, DataFlashNeedsNoWriteEnable)
{
    TempSimHost host(PhyHostDescription("nvr", "phy_flash_id = 0x1F2400\n"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_NVR);
    KEP_PHY_FLASH_INFO info = {};
    ASSERT_EQ(0u, KepGetPhyFlashInfo(adapter.Handle(), &info));
    ASSERT_EQ(0u, KepErasePhyFlash(adapter.Handle()));
    adapter.State().WriteLog.clear();
    ASSERT_EQ(0u, KepWritePhyFlash8(adapter.Handle(), 0x10, 0x3C));
    uint8_t byte = 0;
    ASSERT_EQ(0u, KepReadPhyFlash8(adapter.Handle(), 0x10, &byte));
    EXPECT_EQ(0x3C, byte);
    std::vector<uint16_t> commands = adapter.WrittenTo(30, 0x0100);
    // This part is programmed without a separate write enable, 0xC006, so none may be logged.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0xC006), 0);
    // The write and the read each take and release the flash on their own, hence two checks.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x80D7), 2) << "the page-size check at each take";
}

TEST(PhyFlash, DataFlashWithOtherPagesIsSwitchedAndAsksForAPowerOnReset)
{
    TempSimHost host(PhyHostDescription("nvr", "phy_flash_id = 0x1F2400\n"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_NVR);
    KEP_PHY_FLASH_INFO info = {};
    ASSERT_EQ(0u, KepGetPhyFlashInfo(adapter.Handle(), &info));
    // Set after detection, so the part is known and the next take is the one that meets the wrong
    // page size.
    adapter.Phy()->nvr.powerOfTwoPages = false;
    DebugCapture debug(0x180);
    // The take fails even though the switch command is sent, because the part still needs a
    // power-on reset before it can be used.
    EXPECT_EQ(KEP_STATUS_FLASH_WRITE_FAILED, KepAcquirePhyFlashOwnership(adapter.Handle()));
    EXPECT_EQ(0u, adapter.Adapter().Record()->ApiState.PhyFlashOwned);
    std::string text = debug.Text();
    size_t first = text.find("PHY flash page size is not supported.\n");
    ASSERT_NE(std::string::npos, first) << text;
    // The search starts at the previous hit, as does the next one, so the three messages have to
    // come in this order.
    size_t changed = text.find("PHY flash page size is changed.\n", first);
    ASSERT_NE(std::string::npos, changed);
    EXPECT_NE(std::string::npos, text.find("PowerOn reset is required.\n", changed));
    EXPECT_TRUE(adapter.Phy()->nvr.powerOfTwoPages) << "the page-size command reached the part";
    EXPECT_EQ((std::vector<uint16_t>{0x802A}), adapter.WrittenTo(30, 0x0105));
}

TEST(PhyFlash, OwnershipIsGivenBackOnlyByWhoTookIt)
{
    TempSimHost host(PhyHostDescription("nvr"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_NVR);
    KEP_ADAPTER_API_STATE &state = adapter.Adapter().Record()->ApiState;
    KEP_PHY_FLASH_INFO info = {};
    ASSERT_EQ(0u, KepGetPhyFlashInfo(adapter.Handle(), &info));

    // A caller holding the flash keeps it through the layer's operations.
    ASSERT_EQ(0u, KepAcquirePhyFlashOwnership(adapter.Handle()));
    ASSERT_EQ(0u, KepErasePhyFlash(adapter.Handle()));
    ASSERT_EQ(0u, KepWritePhyFlash8(adapter.Handle(), 4, 0x11));
    std::vector<uint8_t> buffer(0x80000);
    ASSERT_EQ(0u, KepReadPhyFlashImage(adapter.Handle(), buffer.data(), 0x80000, nullptr));
    EXPECT_EQ(0x11, buffer[4]);
    // The operations found the flash already owned and left the release to the caller, who does it
    // below.
    EXPECT_EQ(1u, state.PhyFlashOwned);
    EXPECT_TRUE(adapter.Phy()->nvr.hostHolds);
    ASSERT_EQ(0u, KepReleasePhyFlashOwnership(adapter.Handle()));
    EXPECT_FALSE(adapter.Phy()->nvr.hostHolds);

    // A read that fails half-way still gives the flash back.
    adapter.FailRead(30, 0x0104, KEP_STATUS_IO_FAILURE);
    DebugCapture debug(0x80180);
    // The data read fails after the flash has been taken, so the release on the error path is what
    // clears the flag.
    EXPECT_EQ(KEP_STATUS_IO_FAILURE, KepReadPhyFlashImage(adapter.Handle(), buffer.data(), 0x80000, nullptr));
    EXPECT_NE(std::string::npos, debug.Text().find("Can't read data from PHY flash."));
    EXPECT_EQ(0u, state.PhyFlashOwned);
    EXPECT_FALSE(adapter.Phy()->nvr.hostHolds);
}

TEST(PhyHostDescription, ExternalPhyKeysAndFault)
{
    // The numbers are each one above the largest value for their width: 8 bits for the address, 24
    // for the flash identification, 16 for the firmware.
    const char *bad[] = {"external_phy = spi\n", "phy_address = 0x100\n", "phy_flash_id = 0x1000000\n",
                         "phy_firmware = 0x10000\n"};
    for (const char *line : bad) {
        TempSimHost host("[host]\n\n[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\n" +
                         std::string(line));
        EXPECT_FALSE(host.Ok()) << line;
    }
    TempSimHost host(PhyHostDescription("qeb", "phy_address = 3\nphy_firmware = 0x0203\n"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    std::string error;
    EXPECT_TRUE(host.SetFault("port0.phy_busy", "3", &error)) << error;
    // A refused value leaves the earlier setting in place; the reads below still see the count of
    // 3.
    EXPECT_FALSE(host.SetFault("port0.phy_busy", "sometimes", &error));
    SimPhy *phy = SimPhyFind("port0");
    ASSERT_NE(nullptr, phy);
    EXPECT_EQ(3u, phy->adapter->phyAddress);
    uint16_t status = 0;
    for (int i = 0; i < 3; i++) {
        SimPhyMdioRead(phy, 0, 30, 0xF84A, &status);
        // The mask picks three status bits. While busy they read 0x0200; an absent PHY's all ones
        // would give 0x0700 and fail as well.
        EXPECT_EQ(0x0200, status & 0x0700) << "busy for the first three reads";
    }
    SimPhyMdioRead(phy, 0, 30, 0xF84A, &status);
    EXPECT_EQ(0, status & 0x0700);
}

} // namespace
