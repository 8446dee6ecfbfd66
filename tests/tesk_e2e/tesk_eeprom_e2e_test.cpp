// The EEPROM and Shadow RAM of the older 10-gigabit generations end to end
// on a simulated host: an adapter of J21, J23, J46 and J47 opens in this
// process with the update tool's flags, and through the access layer its
// NVM reads as the host description made it (size, words, checksum, MAC
// address, NVM version text, ETrack ID); a broken checksum is seen and
// mended; an image written over it keeps the device's MAC addresses (and,
// on J47, its protected configuration words), gets its checksum
// recomputed, and reads back word for word after the host is loaded
// again. flashwright's inventory of the same host shows what each NVM holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device_i.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "program_runner.h"
#include "sim_control.h"
#include "sim_host_fixture.h"
#include "tesk_i_eeprom.h"

namespace {

constexpr uint32_t kUpdateFlags = 0x68001020u;
constexpr uint32_t kChecksumWord = 0x3F;
constexpr uint32_t kLanPort0Pointer = 9;
constexpr uint32_t kMacWords = 3;

struct Generation {
    const char *Name;
    const char *Section;
    uint16_t DeviceId;
    uint64_t MacType;
    uint32_t Bus;
    const char *Mac;          // host description form
    uint8_t MacBytes[6];
    const char *NvmVersion;   // host description value
    const char *VersionText;  // what the access layer reports
    uint32_t ETrack;
    uint32_t Kind;            // of the EEPROM information
    const char *Pba;          // host description value
};

const Generation kGenerations[] = {
    {"J21", "j21", 0x10C6, KEP_MAC_TYPE_10G_J21, 0x11, "00:1B:21:3C:4D:50", {0x00, 0x1B, 0x21, 0x3C, 0x4D, 0x50},
     "0x01020304", "0102.0304", 0x80001A21u, KEP_EEPROM_KIND_SPI, "H12321-001"},
    {"J23", "j23", 0x10FB, KEP_MAC_TYPE_10G_J23, 0x12, "00:1B:21:3C:4E:50", {0x00, 0x1B, 0x21, 0x3C, 0x4E, 0x50},
     "0x00050007", "0005.0007", 0x80001A23u, KEP_EEPROM_KIND_SPI, "H12323-001"},
    {"J46", "j46", 0x1528, KEP_MAC_TYPE_10G_J46, 0x13, "00:1B:21:3C:4F:50", {0x00, 0x1B, 0x21, 0x3C, 0x4F, 0x50},
     "0x2345", "2.34.5", 0x80001A46u, KEP_EEPROM_KIND_SHADOW_RAM, "H12346-001"},
    {"J47", "j47", 0x1563, KEP_MAC_TYPE_10G_J47, 0x14, "00:1B:21:3C:50:50", {0x00, 0x1B, 0x21, 0x3C, 0x50, 0x50},
     "0x1A05", "1.05", 0x80001A47u, KEP_EEPROM_KIND_SHADOW_RAM, "H12347-001"},
};

std::string Section(const Generation &G)
{
    char text[512];
    std::snprintf(text, sizeof(text),
                  "[adapter %s]\nlocation = 0000:%02x:00.0\ndevice = 0x%04X\ndriver = teskn\nfamily = 10g\n"
                  "mac_address = %s\neeprom_version = %s\neeprom_etrack = 0x%08X\neeprom_pba = %s\n",
                  G.Section, G.Bus, G.DeviceId, G.Mac, G.NvmVersion, G.ETrack, G.Pba);
    return text;
}

std::string HostOf(const std::vector<Generation> &Generations)
{
    std::string text = "[host]\nuid = 0\nvirtual_clock = yes\n";
    for (const Generation &g : Generations) {
        text += Section(g);
    }
    return text;
}

// The adapter of one generation, opened in this process.
class TeskEepromOnSim : public ::testing::TestWithParam<Generation> {
protected:
    void SetUp() override
    {
        m_host = std::make_unique<TempSimHost>(HostOf({GetParam()}));
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
        Open();
    }
    void TearDown() override
    {
        Close();
        SimClockUseVirtual(false);
        m_host.reset();
    }

    void Open()
    {
        KepResetLayerStateForTest();
        SimClockUseVirtual(true);
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
        m_osUp = true;
        uint32_t count = KepGetDeviceCount();
        std::vector<KEP_DEVICE_LOCATION> locations(count != 0 ? count : 1);
        ASSERT_EQ(KEP_SUCCESS, KepScanForDevices(locations.data(), &count));
        bool found = false;
        KEP_DEVICE_LOCATION location = {};
        for (uint32_t i = 0; i < count; i++) {
            if (locations[i].Bus == GetParam().Bus) {
                location = locations[i];
                found = true;
            }
        }
        ASSERT_TRUE(found);
        ASSERT_EQ(KEP_SUCCESS, KepInitializeAdapter(location, nullptr, &m_handle, kUpdateFlags));
    }
    void Close()
    {
        if (m_handle != nullptr) {
            EXPECT_EQ(KEP_SUCCESS, KepReleaseAdapter(m_handle));
            m_handle = nullptr;
        }
        if (m_osUp) {
            ExitOsStateForTest();
            m_osUp = false;
        }
    }
    // Closes the adapter, loads the host from its directory and opens it again.
    void Reopen()
    {
        Close();
        m_host->Reload();
        Open();
    }

    std::vector<uint16_t> ReadAll()
    {
        uint32_t size = 0;
        EXPECT_EQ(KEP_SUCCESS, KepGetEepromSize(m_handle, &size));
        std::vector<uint16_t> words(size);
        EXPECT_EQ(KEP_SUCCESS, KepReadEepromBuffer16(m_handle, 0, size, words.data()));
        return words;
    }

    std::unique_ptr<TempSimHost> m_host;
    KEP_ADAPTER_HANDLE m_handle = nullptr;
    bool m_osUp = false;
};

TEST_P(TeskEepromOnSim, IdentityWordsAndChecksumAreWhatTheHostMade)
{
    const Generation &g = GetParam();
    ASSERT_EQ(g.MacType, KepGetMacType(m_handle));
    uint32_t size = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(m_handle, &size));
    EXPECT_GE(size, 64u);
    const KEP_EEPROM_INFO *info = KepGetEepromInfoStructure(m_handle);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(g.Kind, info->Kind);
    EXPECT_EQ(size, info->SizeInWords);
    EXPECT_EQ(1, info->Present);

    // The single-word and the buffer reads agree.
    const std::vector<uint16_t> words = ReadAll();
    for (uint32_t w : {0u, kLanPort0Pointer, kChecksumWord, size - 1}) {
        SCOPED_TRACE(w);
        uint16_t word = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadEeprom16(m_handle, w, &word));
        EXPECT_EQ(words[w], word);
    }
    uint16_t word = 0;
    EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, KepReadEeprom16(m_handle, size, &word));

    EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m_handle));
    uint8_t mac[6] = {};
    ASSERT_EQ(KEP_SUCCESS, KepReadMacAddressFromEeprom(m_handle, TESK_MAC_ADDRESS_LAN, mac));
    EXPECT_EQ(std::vector<uint8_t>(g.MacBytes, g.MacBytes + 6), std::vector<uint8_t>(mac, mac + 6));
    char text[TESK_NVM_VERSION_TEXT_SIZE] = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetNvmVersionString(m_handle, text));
    EXPECT_STREQ(g.VersionText, text);
    uint32_t etrack = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadETrackId(m_handle, &etrack));
    EXPECT_EQ(g.ETrack, etrack);
    EXPECT_EQ(0u, KepGetPortNumber(m_handle));
}

TEST_P(TeskEepromOnSim, BrokenChecksumIsSeenAndMended)
{
    const std::vector<uint16_t> before = ReadAll();
    ASSERT_GT(before.size(), kChecksumWord);
    const uint32_t word = kChecksumWord - 1;
    ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(m_handle, word, static_cast<uint16_t>(before[word] ^ 0x0101)));
    uint16_t back = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(m_handle, word, &back));
    ASSERT_EQ(static_cast<uint16_t>(before[word] ^ 0x0101), back);
    EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, KepValidateEepromChecksum(m_handle));
    ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(m_handle));
    EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m_handle));
    // Only the changed word and the checksum word differ, also after the
    // host is loaded again.
    Reopen();
    const std::vector<uint16_t> after = ReadAll();
    ASSERT_EQ(before.size(), after.size());
    for (uint32_t w = 0; w < after.size(); w++) {
        if (w != word && w != kChecksumWord) {
            ASSERT_EQ(before[w], after[w]) << "word " << w;
        }
    }
    EXPECT_NE(before[kChecksumWord], after[kChecksumWord]);
    EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m_handle));
}

TEST_P(TeskEepromOnSim, ImageWriteKeepsTheDevicesMacAddressAndRecomputesTheChecksum)
{
    const std::vector<uint16_t> device = ReadAll();
    ASSERT_GT(device.size(), kChecksumWord);
    const uint16_t lan = device[kLanPort0Pointer];
    ASSERT_LT(lan + kMacWords, device.size());
    // A new image: another MAC address, other words, a wrong checksum.
    std::vector<uint16_t> image = device;
    for (uint32_t i = 1; i <= kMacWords; i++) {
        image[lan + i] = 0xEEEE;
    }
    const uint32_t changed[] = {0x30, 0x31, 0x3E};
    for (uint32_t w : changed) {
        image[w] = static_cast<uint16_t>(0x5A00 + w);
    }
    image[kChecksumWord] = 0x0000;
    std::vector<uint16_t> written = image;
    ASSERT_EQ(KEP_SUCCESS,
              KepWriteEepromImage(m_handle, written.data(), static_cast<uint32_t>(written.size()), 0, nullptr));
    EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m_handle));

    Reopen();
    const std::vector<uint16_t> after = ReadAll();
    ASSERT_EQ(device.size(), after.size());
    EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m_handle));
    for (uint32_t w = 0; w < after.size(); w++) {
        if (w == kChecksumWord) {
            continue;
        }
        const bool mac = w > lan && w <= lan + kMacWords;
        ASSERT_EQ(mac ? device[w] : image[w], after[w]) << "word " << w;
    }
    EXPECT_NE(0x0000, after[kChecksumWord]);
    uint8_t address[6] = {};
    ASSERT_EQ(KEP_SUCCESS, KepReadMacAddressFromEeprom(m_handle, TESK_MAC_ADDRESS_LAN, address));
    EXPECT_EQ(std::vector<uint8_t>(GetParam().MacBytes, GetParam().MacBytes + 6),
              std::vector<uint8_t>(address, address + 6));
}

std::string NameOf(const ::testing::TestParamInfo<Generation> &Info) { return Info.param.Name; }

INSTANTIATE_TEST_SUITE_P(Generations, TeskEepromOnSim, ::testing::ValuesIn(kGenerations), NameOf);

// J47's protected blocks: with the MAC-address and the word-16 categories
// kept, an image that changes them writes everything else.
class TeskKeepConfigOnSim : public TeskEepromOnSim {};

TEST_P(TeskKeepConfigOnSim, KeepConfigurationWriteKeepsTheProtectedWords)
{
    constexpr uint32_t kMacBlocks = 0x1;
    constexpr uint32_t kWord16Block = 0x40000;
    constexpr uint32_t kWord16 = 0x10;
    const std::vector<uint16_t> device = ReadAll();
    const uint16_t lan = device[kLanPort0Pointer];
    std::vector<uint16_t> image = device;
    for (uint32_t i = 1; i <= kMacWords; i++) {
        image[lan + i] = 0xEEEE;
    }
    image[kWord16] = static_cast<uint16_t>(device[kWord16] ^ 0x00FF);
    image[0x30] = 0x1234;
    std::vector<uint16_t> written = image;
    ASSERT_EQ(KEP_SUCCESS, KepWriteEepromImageKeepConfig(m_handle, written.data(),
                                                         static_cast<uint32_t>(written.size()), 1, nullptr,
                                                         kMacBlocks | kWord16Block, nullptr, 0));
    Reopen();
    const std::vector<uint16_t> after = ReadAll();
    EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m_handle));
    EXPECT_EQ(device[kWord16], after[kWord16]);
    for (uint32_t i = 1; i <= kMacWords; i++) {
        EXPECT_EQ(device[lan + i], after[lan + i]);
    }
    EXPECT_EQ(0x1234, after[0x30]);
}

INSTANTIATE_TEST_SUITE_P(J47, TeskKeepConfigOnSim, ::testing::Values(kGenerations[3]), NameOf);

// The block of one device in the inventory log: from its header line
// followed by its field lines up to the next header (empty when absent).
std::string DeviceBlock(const std::string &Log, const std::string &Header)
{
    const size_t start = Log.find(Header + "\tVendor");
    if (start == std::string::npos) {
        return std::string();
    }
    const size_t end = Log.find("\n[", start);
    return Log.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// flashwright -i -l LOG on the host of all four: J21 is not a device the
// update library serves; J23 shows its EEPROM version, ETrack ID, PBA,
// MAC address and checksum as the host made them; J46 and J47, whose boards
// carry their Shadow RAM in a serial flash, run their flash and Shadow RAM
// inventories and show the same fields from it.
TEST(TeskEepromInventory, EachGenerationShowsWhatItsNvmHolds)
{
    std::string text = HostOf({std::begin(kGenerations), std::end(kGenerations)});
    for (const char *section : {"[adapter j46]\n", "[adapter j47]\n"}) {
        const size_t at = text.find(section);
        ASSERT_NE(std::string::npos, at);
        text.insert(at + std::strlen(section), "flash_jedec = 0xEF4015\n");
    }
    TempSimHost host(text);
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory work;
    const ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "LOG"}, FlashwrightOptions(work.Path()));
    ASSERT_NE(-1, run.ExitCode) << run.Err;
    EXPECT_EQ("\nTarvo(R) Ethernet Romsmith Tool\nRomsmith version 1.43.8.0\n"
              "Copyright (C) Tarvo Corporation. All rights reserved.\n\n",
              run.Out);
    EXPECT_EQ(0, run.ExitCode);
    for (const char *report : {"AddressSanitizer", "LeakSanitizer", "runtime error:"}) {
        EXPECT_EQ(std::string::npos, run.Err.find(report)) << run.Err;
    }
    const std::string log = work.Read("LOG");
    EXPECT_NE(std::string::npos, log.find("Unsupported device found - DeviceId: 10C6.\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("Communication with base driver failed")) << log;
    EXPECT_EQ(std::string::npos, log.find("J21")) << log;

    // J23's version text "0005.0007" (words 41 and 42) reads as major 0x00
    // and minor 0x05: its first two characters and the number after them.
    const struct Row {
        const Generation &G;
        std::vector<std::string> Lines;     // in its device block
        std::vector<std::string> PreUpdate; // right after its first header
    } rows[] = {
        {kGenerations[1],
         {"\tLAN MAC                : 001B213C4E50\n", "\tETrackId               : 80001A23\n",
          "\tEEPROM Version         : 0.05(0.05)\n", "\tPBA                    : H12323-001\n",
          "\tEEPROM update          : No config file entry\n", "\t  checksum             : Valid\n"},
         {"\tAlternate MAC address is not set.\n\tEEPROM inventory started.\n\tEEPROM inventory finished.\n"}},
        {kGenerations[2],
         {"\tLAN MAC                : 001B213C4F50\n", "\tNVM Version            : 2.52(2.34)\n",
          "\tETrackId               : 80001A46\n",
          "\tPBA                    : H12346-001\n", "\tNVM update             : No config file entry\n",
          "\t  checksum             : Valid\n"},
         {"\tAlternate MAC address is not set.\n\tFlash inventory started.\n\tShadow RAM inventory started.\n"
          "\tShadow RAM inventory finished.\n\tFlash inventory finished.\n"}},
        {kGenerations[3],
         {"\tLAN MAC                : 001B213C5050\n", "\tNVM Version            : 1.05(1.05)\n",
          "\tETrackId               : 80001A47\n",
          "\tPBA                    : H12347-001\n", "\tNVM update             : No config file entry\n",
          "\t  checksum             : Valid\n"},
         {"\tAlternate MAC address is not set.\n\tFlash inventory started.\n\tShadow RAM inventory started.\n"
          "\tShadow RAM inventory finished.\n\tFlash inventory finished.\n"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.G.Name);
        char header[96];
        std::snprintf(header, sizeof(header), "[00:%03u:00:00]: 10 Gigabit Ethernet Controller %s (%04X)\n",
                      row.G.Bus, row.G.Name, row.G.DeviceId);
        const std::string block = DeviceBlock(log, header);
        ASSERT_FALSE(block.empty()) << log;
        for (const std::string &line : row.Lines) {
            EXPECT_NE(std::string::npos, block.find(line)) << line << "\n" << block;
        }
        for (const std::string &lines : row.PreUpdate) {
            EXPECT_NE(std::string::npos, log.find(header + lines)) << lines << "\n" << log;
        }
    }
}

} // namespace
