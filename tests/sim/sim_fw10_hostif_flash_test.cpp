// The J47 family's flash through its firmware's host interface: reads,
// writes and erases (0x30, 0x32, 0x35) reaching the flash bytes of the NVM
// file with the reply layout the family's code reads, the flash
// information (0x37), the refusals that change nothing, and the flash
// faults: refused erases and writes, power cuts during an erase or after a
// write, and a firmware that is busy or never answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_fw10_hostif_flash_host.h"
#include "sim_fw_common.h"

using namespace hostif_flash;

namespace {
constexpr uint32_t kFlash = 0x200000; // nvm_size 0x220000

class SimFw10HostIfFlashTest : public SimFw10HostTest {
protected:
    void Start(const std::string &description) { StartHost("[host]\nvirtual_clock = yes\n" + description); }
};

TEST_F(SimFw10HostIfFlashTest, ReadsCarryTheFlashBytesAfterATwelveByteHeader)
{
    Start(Adapter("j47", 0x1563, 0x40, "nvm_size = 0x220000\n") +
          Adapter("j47ema", 0x15C2, 0x41, "nvm_size = 0x120000\n"));
    const struct {
        const char *name;
        const char *adapter;
        uint32_t address;
        uint16_t count;
    } rows[] = {
        {"one dword at the start", "j47", 0, 4},
        {"the most one command moves", "j47", 0x10000, 1024},
        {"up to the flash's end", "j47", kFlash - 8, 8},
        {"a smaller flash on another generation", "j47ema", 0xFFFF0, 16},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SimDevice *device = Device(row.adapter);
        SetFlashBytes(device, row.address, Pattern(row.count, static_cast<uint8_t>(row.address >> 4)));
        const Mailbox box = Send(device, FlashRead(row.address, row.count), 12 + row.count);
        ASSERT_TRUE(box.completed);
        const uint32_t length = 8u + row.count;
        EXPECT_EQ(box.bytes[0], SIM_FW10_HI_CMD_FLASH_READ);
        EXPECT_EQ(box.Status(), SIM_FW10_HI_STATUS_OK);
        EXPECT_EQ(((box.bytes[2] << 3) & 0xF00u) | box.bytes[1], length);
        const std::vector<uint8_t> data(box.bytes.begin() + 12, box.bytes.begin() + 12 + row.count);
        EXPECT_EQ(data, FlashBytes(device, row.address, row.count));
    }
}

TEST_F(SimFw10HostIfFlashTest, WritesProgramTheFlashAndErasesBlankWholeSectors)
{
    Start(Adapter("j47", 0x1563, 0x42, "nvm_size = 0x220000\n"));
    SimDevice *device = Device("j47");
    const std::vector<uint8_t> before = NvmFile(device);

    // A 12 KiB erase blanks three sectors and nothing next to them.
    SetFlashBytes(device, 0x30000, std::vector<uint8_t>(0x5000, 0x5A));
    ASSERT_EQ(Send(device, FlashErase(0x31000, 3)).Status(), SIM_FW10_HI_STATUS_OK);
    EXPECT_EQ(FlashBytes(device, 0x31000, 0x3000), std::vector<uint8_t>(0x3000, 0xFF));
    EXPECT_EQ(FlashBytes(device, 0x30000, 0x1000), std::vector<uint8_t>(0x1000, 0x5A));
    EXPECT_EQ(FlashBytes(device, 0x34000, 0x1000), std::vector<uint8_t>(0x1000, 0x5A));

    // A 4 KiB erase, then a write of 1024 bytes and one across the
    // sector's end lands byte for byte.
    ASSERT_EQ(Send(device, FlashErase(0x30000, 1)).Status(), SIM_FW10_HI_STATUS_OK);
    const std::vector<uint8_t> data = Pattern(1024, 3);
    const Mailbox written = Send(device, FlashWrite(0x30400, data));
    ASSERT_TRUE(written.completed);
    EXPECT_EQ(written.bytes[0], SIM_FW10_HI_CMD_FLASH_WRITE);
    EXPECT_EQ(written.Status(), SIM_FW10_HI_STATUS_OK);
    EXPECT_EQ(FlashBytes(device, 0x30400, 1024), data);
    EXPECT_EQ(FlashBytes(device, 0x30000, 0x400), std::vector<uint8_t>(0x400, 0xFF));
    ASSERT_EQ(Send(device, FlashWrite(0x30FFC, {1, 2, 3, 4, 5, 6, 7, 8})).Status(), SIM_FW10_HI_STATUS_OK);
    EXPECT_EQ(FlashBytes(device, 0x30FFC, 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    // Programming only clears bits: a second write over the first ANDs.
    ASSERT_EQ(Send(device, FlashWrite(0x32000, {0xF0, 0x0F})).Status(), SIM_FW10_HI_STATUS_OK);
    ASSERT_EQ(Send(device, FlashWrite(0x32000, {0x3C, 0x3C})).Status(), SIM_FW10_HI_STATUS_OK);
    EXPECT_EQ(FlashBytes(device, 0x32000, 2), (std::vector<uint8_t>{0x30, 0x0C}));

    // The Shadow RAM area and the rest of the flash are as they were.
    const std::vector<uint8_t> after = NvmFile(device);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + SIM_FW10_FLASH_BASE + 0x30000, after.begin()));
    EXPECT_TRUE(std::equal(before.begin() + SIM_FW10_FLASH_BASE + 0x35000, before.end(),
                           after.begin() + SIM_FW10_FLASH_BASE + 0x35000));
    // A new process sees what was written.
    m_host->Reload();
    EXPECT_EQ(FlashBytes(Device("j47"), 0x30400, 1024), data);
}

TEST_F(SimFw10HostIfFlashTest, CommandsOutsideTheFlashOrTheirLimitsAnswerAFailureAndChangeNothing)
{
    Start(Adapter("j47", 0x1563, 0x44, "nvm_size = 0x220000\n") + Adapter("j46", 0x1528, 0x45, "nvm_size = 0x120000\n") +
          Adapter("noflash", 0x1563, 0x46, "nvm_size = 0x20000\n"));
    const struct {
        const char *name;
        const char *adapter;
        std::vector<uint8_t> command;
    } rows[] = {
        {"a read past the flash's end", "j47", FlashRead(kFlash - 4, 8)},
        {"a read far beyond the flash", "j47", FlashRead(0xFFFFFFFC, 8)},
        {"a read of nothing", "j47", FlashRead(0, 0)},
        {"a read of more than 1024 bytes", "j47", FlashRead(0, 1028)},
        {"a write past the flash's end", "j47", FlashWrite(kFlash - 2, {0, 0, 0, 0})},
        {"a write naming more bytes than it carries", "j47", FlashWrite(0x1000, {0, 0, 0, 0}, 8)},
        {"a write of more than 1024 bytes", "j47", FlashWrite(0x1000, std::vector<uint8_t>(1028, 0))},
        {"an erase inside a sector", "j47", FlashErase(0x1800, 1)},
        {"an erase of two sectors", "j47", FlashErase(0x1000, 2)},
        {"an erase past the flash's end", "j47", FlashErase(kFlash - 0x2000, 3)},
        {"J46's firmware takes no flash command", "j46", FlashErase(0x1000, 1)},
        {"an adapter without a flash", "noflash", FlashWrite(0, {0, 0, 0, 0})},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        SimDevice *device = Device(row.adapter);
        const std::vector<uint8_t> before = NvmFile(device);
        const Mailbox box = Send(device, row.command);
        ASSERT_TRUE(box.completed);
        EXPECT_EQ(box.bytes[0], row.command[0]);
        EXPECT_EQ(box.Status(), SIM_FW10_HI_STATUS_FAILED);
        EXPECT_TRUE(NvmFile(device) == before);
    }
}

TEST_F(SimFw10HostIfFlashTest, FlashInformationGivesTheSizeAndTheChipsId)
{
    Start(Adapter("jedec", 0x1563, 0x48, "nvm_size = 0x220000\nflash_jedec = 0xEF4015\n") +
          Adapter("legacy", 0x15AD, 0x49, "nvm_size = 0x120000\nflash_legacy_id = 0xBF49\n") +
          Adapter("nochip", 0x15C2, 0x4A, "nvm_size = 0x60000\n"));
    const struct {
        const char *adapter;
        uint32_t size;
        bool idValid;
        uint16_t id;
    } rows[] = {
        {"jedec", 0x200000, true, 0xEF40},
        {"legacy", 0x100000, true, 0xBF49},
        {"nochip", 0x40000, false, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.adapter);
        const Mailbox box = Send(Device(row.adapter), Bare(SIM_FW10_HI_CMD_FLASH_INFO));
        ASSERT_TRUE(box.completed);
        EXPECT_EQ(box.bytes[0], SIM_FW10_HI_CMD_FLASH_INFO);
        EXPECT_EQ(box.bytes[1], 8);
        EXPECT_EQ(box.Status(), SIM_FW10_HI_STATUS_OK);
        EXPECT_EQ(static_cast<uint32_t>(box.bytes[4]) << 24 | box.bytes[5] << 16 | box.bytes[6] << 8 | box.bytes[7],
                  row.size);
        EXPECT_EQ((box.bytes[8] & 0x80) != 0, row.idValid);
        if (row.idValid) {
            EXPECT_EQ(box.bytes[9] << 8 | box.bytes[10], row.id);
        }
    }
}

// Each fault against a sequence of erases and writes: which command fails
// or goes unanswered, what the flash holds afterwards, and whether the
// firmware answers again before the host is reloaded.
TEST_F(SimFw10HostIfFlashTest, FlashFaultsRefuseOrCutThePowerAndLeaveTheRestAsItWas)
{
    const uint32_t area = 0x40000;
    const std::vector<uint8_t> old(0x3000, 0xA5);
    const std::vector<uint8_t> data = Pattern(256, 9);
    // The sequence: erase 12 KiB, write at +0, write at +0x1000, erase 4 KiB at +0x2000.
    enum Expect { Ok, Refused, Unanswered, Skipped };
    const struct {
        const char *fault;
        const char *value;
        Expect steps[4];
        // What the area holds afterwards, per 4 KiB sector: 'o' old, 'b' blank, 'd' the data at its
        // start on a blank sector, 'a' the data programmed over the old bytes (bits cleared only).
        const char *sectors;
    } rows[] = {
        {"erase_fail", "1", {Refused, Ok, Ok, Ok}, "aab"},
        {"erase_fail", "2", {Ok, Ok, Ok, Refused}, "ddb"},
        {"write_fail", "2", {Ok, Ok, Refused, Ok}, "dbb"},
        {"power_cut_write", "1", {Ok, Unanswered, Skipped, Skipped}, "dbb"},
        {"power_cut_erase", "1", {Unanswered, Skipped, Skipped, Skipped}, "boo"},
        {"power_cut_erase", "2", {Ok, Ok, Ok, Unanswered}, "ddb"},
        {"hi_no_answer", "1", {Unanswered, Ok, Ok, Ok}, "aab"},
        {"hi_busy", "always", {Unanswered, Unanswered, Unanswered, Unanswered}, "ooo"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.fault) + " = " + row.value);
        Start(Adapter("j47", 0x1563, 0x4C, "nvm_size = 0x220000\n") + "[faults]\nj47." + row.fault + " = " +
              row.value + "\n");
        SimDevice *device = Device("j47");
        SetFlashBytes(device, area, old);
        const std::vector<uint8_t> commands[4] = {FlashErase(area, 3), FlashWrite(area, data),
                                                  FlashWrite(area + 0x1000, data), FlashErase(area + 0x2000, 1)};
        bool cut = false;
        for (int step = 0; step < 4; step++) {
            SCOPED_TRACE(step);
            if (row.steps[step] == Skipped) {
                ASSERT_TRUE(cut);
                EXPECT_FALSE(Send(device, commands[step]).completed); // nothing answers after the cut
                continue;
            }
            const Mailbox box = Send(device, commands[step]);
            EXPECT_EQ(box.completed, row.steps[step] != Unanswered);
            if (box.completed) {
                EXPECT_EQ(box.Status(), row.steps[step] == Ok ? SIM_FW10_HI_STATUS_OK : SIM_FW10_HI_STATUS_FAILED);
            }
            cut = cut || (row.steps[step] == Unanswered && std::string(row.fault).rfind("power_cut", 0) == 0);
        }
        for (int sector = 0; sector < 3; sector++) {
            SCOPED_TRACE(sector);
            const std::vector<uint8_t> bytes = FlashBytes(device, area + 0x1000u * sector, 0x1000);
            const char kind = row.sectors[sector];
            std::vector<uint8_t> expected(0x1000, kind == 'o' || kind == 'a' ? 0xA5 : 0xFF);
            if (kind == 'a' || kind == 'd') {
                for (size_t i = 0; i < data.size(); i++) {
                    expected[i] = static_cast<uint8_t>(expected[i] & data[i]);
                }
            }
            EXPECT_TRUE(bytes == expected);
        }
        // A reloaded host has its power back.
        if (cut) {
            m_host->Reload();
            EXPECT_TRUE(Send(Device("j47"), Bare(SIM_FW10_HI_CMD_FLASH_INFO)).completed);
        }
        m_host.reset();
    }
}
} // namespace
