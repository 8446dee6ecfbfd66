// The family's shared code against the simulated NVM of each older
// 10-gigabit generation: the generated content passes the generation's own
// checksum and PBA readers (or fails them where the description broke it),
// buffer writes through the serial EEPROM, EEWR or the host interface read
// back word for word, the page size the shared code detects is the part's,
// and the checksum update commits the Shadow RAM into the flash bank that
// the next process finds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "family_adapter_fixture.h"
#include "kepbytes.h"
#include "kepvendorid.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw10.h"
#include "sim_fw10_shared_code_host.h"
#include "tesk_api.h"
#include "tesk_type.h"

namespace {
// The adapter's description given the generation's own lines.
FamilyAdapterSetup NvmSetup(uint16_t DeviceId, const std::string &Lines)
{
    FamilyAdapterSetup setup;
    setup.DeviceId = DeviceId;
    setup.AdapterLines = Lines;
    return setup;
}

class SharedCodeOnNvm : public SharedCodeOnFamilyAdapter {
public:
    SharedCodeOnNvm(uint16_t DeviceId, const std::string &Lines)
        : SharedCodeOnFamilyAdapter(NvmSetup(DeviceId, Lines))
    {
    }

    FamilyAdapter &Adapter() { return *m_adapter; }
    uint16_t FileWord(uint32_t Byte) const
    {
        const std::vector<uint8_t> bytes = m_adapter->Nvm(Byte, 2);
        return KepGetLe16(bytes.data());
    }
};

struct Generation {
    const char *name;
    uint16_t deviceId;
    std::string lines;
    int32_t checksumStatus; // what the generation's validation answers
    const char *pba;
    uint16_t words;         // EEPROM or Shadow RAM words the shared code finds
};

const Generation kGenerations[] = {
    {"J21", 0x10C6, "", 0, "G12345-000", 16384},
    {"J21, 8 address bits, legacy PBA", 0x10C6, "eeprom_address_bits = 8\neeprom_pba = 0x12345678\n", 0, "123456-078", 256},
    {"J23, broken checksum", 0x10FB, "eeprom_checksum = broken\n", -2, "G12345-000", 16384},
    {"J46 with its flash", 0x1528, "nvm_size = 0x30000\neeprom_pba = H98765-001\n", 0, "H98765-001", 2048},
    {"J46, broken checksum", 0x1528, "eeprom_checksum = broken\n", -2, "G12345-000", 2048},
    {"J47 with its flash", 0x1563, "nvm_size = 0x40000\n", 0, "G12345-000", 8192},
    {"J46 with the default flash and its modules", 0x1528, "flash_jedec = 0xEF4014\n", 0, "G12345-000", 2048},
    {"J47EM_a with the default flash and its modules", 0x15C2, "flash_jedec = 0xEF4015\n", 0, "G12345-000", 8192},
    {"J47EM_x, broken checksum", 0x15AD, "eeprom_checksum = broken\n", -2, "G12345-000", 8192},
    {"J47EM_a, legacy PBA", 0x15C2, "eeprom_pba = 0x12345678\n", 0, "123456-078", 8192},
    {"J47EM_a, legacy PBA written out", 0x15C2, "eeprom_pba = 123456-078\n", 0, "123456-078", 8192},
};

TEST(SimFw10NvmSharedCode, GeneratedContentPassesTheGenerationsChecksumAndPbaReaders)
{
    for (const Generation &g : kGenerations) {
        SCOPED_TRACE(g.name);
        SharedCodeOnNvm adapter(g.deviceId, g.lines);
        ASSERT_TRUE(adapter.Ok()) << adapter.Error();
        ASSERT_EQ(tesk_init_eeprom_params(adapter.Hw()), 0);
        EXPECT_EQ(adapter.Hw()->eeprom.word_size, g.words);
        uint16_t computed = 0;
        EXPECT_EQ(tesk_validate_eeprom_checksum(adapter.Hw(), &computed), g.checksumStatus);
        uint16_t stored = 0;
        ASSERT_EQ(tesk_read_eeprom(adapter.Hw(), 0x3F, &stored), 0);
        EXPECT_EQ(computed == stored, g.checksumStatus == 0);
        uint8_t pba[32] = {};
        ASSERT_EQ(tesk_read_pba_string(adapter.Hw(), pba, sizeof pba), 0);
        EXPECT_STREQ(reinterpret_cast<const char *>(pba), g.pba);
        // The LAN address of port 0, through the generation's read road.
        uint16_t pointer = 0;
        uint16_t mac[3] = {};
        ASSERT_EQ(tesk_read_eeprom(adapter.Hw(), 9, &pointer), 0);
        ASSERT_EQ(tesk_read_eeprom_buffer(adapter.Hw(), static_cast<uint16_t>(pointer + 1), 3, mac), 0);
        EXPECT_EQ(mac[0], 0xAA00);
        EXPECT_EQ(mac[1], 0x003B);
        EXPECT_EQ(mac[2], 0x0000);
    }
}

TEST(SimFw10NvmSharedCode, BufferWritesReadBackAndTheUpdatedChecksumHoldsInTheNextProcess)
{
    for (const Generation &g : kGenerations) {
        if (g.checksumStatus != 0) {
            continue;
        }
        SCOPED_TRACE(g.name);
        SharedCodeOnNvm adapter(g.deviceId, g.lines);
        ASSERT_TRUE(adapter.Ok()) << adapter.Error();
        // Words inside the PBA-free area after the generated sections.
        const uint16_t first = 0xC4;
        std::vector<uint16_t> words(20);
        for (size_t i = 0; i < words.size(); i++) {
            words[i] = static_cast<uint16_t>(0x3C00 + 17 * i);
        }
        ASSERT_EQ(tesk_write_eeprom_buffer(adapter.Hw(), first, static_cast<uint16_t>(words.size()), words.data()),
                  0);
        std::vector<uint16_t> back(words.size());
        ASSERT_EQ(tesk_read_eeprom_buffer(adapter.Hw(), first, static_cast<uint16_t>(back.size()), back.data()), 0);
        EXPECT_EQ(back, words);
        // A changed covered word breaks the checksum; the update mends it.
        uint16_t version = 0;
        ASSERT_EQ(tesk_read_eeprom(adapter.Hw(), 0x2A, &version), 0);
        ASSERT_EQ(tesk_write_eeprom(adapter.Hw(), 0x2A, static_cast<uint16_t>(version + 1)), 0);
        EXPECT_EQ(tesk_validate_eeprom_checksum(adapter.Hw(), nullptr), -2);
        ASSERT_EQ(tesk_update_eeprom_checksum(adapter.Hw()), 0);
        EXPECT_EQ(tesk_validate_eeprom_checksum(adapter.Hw(), nullptr), 0);
        const uint16_t checksum = adapter.FileWord(2 * 0x3F);
        // A Shadow RAM with a flash behind it was committed: one bank is
        // valid, and it holds the words now (a revision-0 J46 commits twice,
        // so which bank that is depends on the generation).
        if (g.deviceId != 0x10C6 && g.deviceId != 0x10FB && g.lines.find("nvm_size") != std::string::npos) {
            uint32_t valid = 0;
            for (uint32_t bank = 0; bank < 2; bank++) {
                const uint32_t at = SIM_FW10_FLASH_BASE + bank * 2u * g.words;
                if ((adapter.FileWord(at) & 0xC0) != 0x40) {
                    continue;
                }
                valid++;
                EXPECT_EQ(adapter.FileWord(at + 2 * 0x3F), checksum) << "bank " << bank;
                EXPECT_EQ(adapter.FileWord(at + 2 * first), words[0]) << "bank " << bank;
            }
            EXPECT_EQ(valid, 1u);
        }
        // A new process: the same words, a valid checksum.
        adapter.Adapter().Reload();
        tesk_hw fresh{};
        fresh.back = adapter.Hw()->back;
        fresh.vendor_id = KEP_VENDOR_ID;
        fresh.device_id = g.deviceId;
        ASSERT_EQ(tesk_init_shared_code(&fresh), 0);
        EXPECT_EQ(tesk_validate_eeprom_checksum(&fresh, nullptr), 0);
        ASSERT_EQ(tesk_read_eeprom_buffer(&fresh, first, static_cast<uint16_t>(back.size()), back.data()), 0);
        EXPECT_EQ(back, words);
    }
}

TEST(SimFw10NvmSharedCode, ALargeSerialWriteDetectsThePartsPageSize)
{
    // The detection writes 128 words as one command from the write's start,
    // which must begin a 128-word block for the pattern to wrap in one page.
    const struct {
        const char *lines;
        uint16_t first;
        uint16_t pageWords;
    } rows[] = {
        {"eeprom_page = 32\n", 0x100, 16},
        {"eeprom_page = 64\n", 0x180, 32},
        {"eeprom_page = 8\neeprom_address_bits = 8\n", 0, 4},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.lines);
        SharedCodeOnNvm adapter(0x10FB, row.lines);
        ASSERT_TRUE(adapter.Ok()) << adapter.Error();
        ASSERT_EQ(tesk_init_eeprom_params(adapter.Hw()), 0);
        const uint16_t first = row.first;
        std::vector<uint16_t> words(150);
        for (size_t i = 0; i < words.size(); i++) {
            words[i] = static_cast<uint16_t>(0x9000 + i);
        }
        ASSERT_EQ(tesk_write_eeprom_buffer(adapter.Hw(), first, static_cast<uint16_t>(words.size()), words.data()),
                  0);
        EXPECT_EQ(adapter.Hw()->eeprom.word_page_size, row.pageWords);
        for (size_t i = 0; i < words.size(); i++) {
            ASSERT_EQ(adapter.FileWord(2 * (first + static_cast<uint32_t>(i))), words[i]) << "word " << i;
        }
    }
}
} // namespace

namespace {
// A serial EEPROM whose EEC bit 8 reads clear: the shared code reads it by
// bit-banging with the settings the module's detection gives it.
TEST(SimFw10NvmSharedCode, AnEepromWithoutItsPresentBitIsReadByBitBanging)
{
    const struct {
        const char *lines;
        uint16_t addressBits;
        uint16_t words;
    } rows[] = {
        {"eeprom_valid = no\n", 16, 16384},
        {"eeprom_valid = no\neeprom_address_bits = 8\n", 8, 256},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.lines);
        SharedCodeOnNvm adapter(0x10FB, row.lines);
        ASSERT_TRUE(adapter.Ok()) << adapter.Error();
        ASSERT_EQ(tesk_init_eeprom_params(adapter.Hw()), 0);
        EXPECT_EQ(adapter.Hw()->eeprom.type, 3u); // none: detection is the module's
        adapter.Hw()->eeprom.type = 1;
        adapter.Hw()->eeprom.address_bits = row.addressBits;
        adapter.Hw()->eeprom.word_size = row.words;
        std::vector<uint16_t> words(row.words);
        ASSERT_EQ(tesk_read_eeprom_buffer(adapter.Hw(), 0, row.words, words.data()), 0);
        for (uint32_t i = 0; i < row.words; i++) {
            ASSERT_EQ(words[i], adapter.FileWord(2 * i)) << "word " << i;
        }
        EXPECT_EQ(tesk_validate_eeprom_checksum(adapter.Hw(), nullptr), 0);
    }
}
} // namespace
