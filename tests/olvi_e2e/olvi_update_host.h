// What the 1-gigabit EEPROM update runs share: a host of one simulated
// server-family adapter (nic0) with an SPI EEPROM whose words are its own
// (its MAC address, a PBA, and its own values in every word the
// preservation table of its MAC type keeps and in a word the image
// replaces), the newer EEPROM image simhost image1 builds for it ("olvi.eep",
// with the configuration "update.cfg" naming it), and readers of EEPROM
// words: the adapter's part, an EEPROM text file, the backup.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "program_runner.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_update_image.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sim_update_run.h"

namespace olvi_e2e {

constexpr uint32_t kChecksumWord = 0x3F;
constexpr uint16_t kChecksumTarget = 0xBABA;
constexpr uint32_t kSizeWord = 0x12;
// A word outside every preserved record and module whose value the adapter
// has of its own: an update must replace it with the image's.
constexpr uint32_t kReplacedWord = 0x70;

// One record of the preservation table: Count words from Word on whose bits
// in Mask are the device's, the others the image's.
struct Kept {
    uint32_t word;
    uint32_t count;
    uint16_t mask;
};

struct Generation {
    const char *name;
    uint16_t deviceId;
    const char *eepromKeys; // host.ini lines of the part
    const char *adapterLine; // the log's line of the adapter
    const char *newVersion;  // the inventory's EEPROM version of the image
    bool portChecksums;      // the shared code keeps a checksum in each port's section (0x80, 0xC0, 0x100)
    std::vector<Kept> kept;
};

// MAC id 64: a 1K-word part of 16 address bits; its table keeps the MAC
// address block, the PBA words, the masked bits of words 0x14 and 0x24 and
// words 0x30-0x36 and 0x38-0x3B.
inline const Generation kQ61 = {
    "Q61",
    0x1EF0,
    "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n",
    "[00:018:00:00]: Gigabit Ethernet Controller Q61 (1EF0)\n",
    "2.02(2.02)",
    false,
    {{0x00, 3, 0xFFFF}, {0x08, 2, 0xFFFF}, {0x14, 1, 0x0480}, {0x24, 1, 0x0480}, {0x30, 7, 0xFFFF}, {0x38, 4, 0xFFFF}},
};

// MAC id 67: a 1K-word part; its table keeps the MAC address blocks of the
// four ports, the PBA words, word 0x25, the masked bits of word 0x24 of
// each port's section and words 0x30-0x36 and 0x38-0x3B; each port's
// section has its own checksum; its manageability CRCs are the
// firmware-module set behind word 0x51.
inline const Generation kQ73 = {
    "Q73",
    0x1F10,
    "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n",
    "[00:018:00:00]: Gigabit Ethernet Controller Q73 (1F10)\n",
    "2.32(2.20)",
    true,
    {{0x00, 3, 0xFFFF},
     {0x80, 3, 0xFFFF},
     {0xC0, 3, 0xFFFF},
     {0x100, 3, 0xFFFF},
     {0x08, 2, 0xFFFF},
     {0x25, 1, 0xFFFF},
     {0x24, 1, 0x0780},
     {0xA4, 1, 0x0780},
     {0xE4, 1, 0x0780},
     {0x124, 1, 0x0780},
     {0x30, 7, 0xFFFF},
     {0x38, 4, 0xFFFF}},
};

// MAC id 66: a 1K-word part with the preservation table of MAC id 67; port
// 0's section alone has its own checksum until the shared code's checksum
// update sets bit 15 of word 3 (all four sections in use) and writes the
// checksums of all four.
inline const Generation kQ64 = {
    "Q64",
    0x1F00,
    "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n",
    "[00:018:00:00]: Gigabit Ethernet Controller Q64 (1F00)\n",
    "",
    true,
    kQ73.kept,
};

// MAC id 69: a 1K-word part of four port sections with the preservation
// table of MAC id 67 and, as on the Q73, the firmware-module set behind word
// 0x51; its shared code keeps the checksum of word 0x3F alone (the generic
// checksum routines), and its option ROM lies inside the image.
inline const Generation kQ74 = {
    "Q74",
    0x1F20,
    "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n",
    "[00:018:00:00]: Gigabit Ethernet Controller Q74 (1F20)\n",
    "",
    false,
    kQ73.kept,
};

inline std::string PrintName(const ::testing::TestParamInfo<const Generation *> &Info) { return Info.param->name; }

constexpr char kPortMac[] = "00:1b:21:0a:61:00";
constexpr char kPortMac0[] = "001B210A6100";
constexpr char kPba[] = "E98765-003"; // the legacy form, in words 8 and 9

inline std::string Hex(uint32_t Value, int Digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", Digits, Value);
    return text;
}

inline std::string HostText(const Generation &G)
{
    return std::string("[host]\nuid = 0\nvirtual_clock = yes\n"
                       "[adapter nic0]\nfamily = 1g\nlocation = 0000:12:00.0\ndriver = xoln\n") +
           "device = 0x" + Hex(G.deviceId, 4) + "\n" + G.eepromKeys + "mac_address = " + kPortMac +
           "\neeprom_pba = " + kPba + "\neeprom_image = old.bin\n";
}

inline uint16_t Sum(const std::vector<uint16_t> &Words, uint32_t Last)
{
    uint16_t sum = 0;
    for (uint32_t i = 0; i <= Last && i < Words.size(); i++) {
        sum = static_cast<uint16_t>(sum + Words[i]);
    }
    return sum;
}

// The checksum word of a port's section (its words add up to 0xBABA).
constexpr uint32_t kPortSections[] = {0x80, 0xC0, 0x100};

inline void SetSectionChecksum(std::vector<uint16_t> *Words, uint32_t Section)
{
    uint16_t sum = 0;
    for (uint32_t i = Section; i < Section + kChecksumWord; i++) {
        sum = static_cast<uint16_t>(sum + (*Words)[i]);
    }
    (*Words)[Section + kChecksumWord] = static_cast<uint16_t>(kChecksumTarget - sum);
}

// The adapter's own words: those the emulator builds for its description,
// with values of its own in every kept word and in the replaced word, and a
// valid checksum.
inline std::vector<uint16_t> OwnWords(const Generation &G)
{
    std::string text = HostText(G);
    text.replace(text.find("eeprom_image = old.bin\n"), std::string::npos, "");
    SimHost host;
    std::string error;
    std::vector<uint16_t> words;
    if (!SimHostParseDescription(text, &host, &error) || host.adapters.size() != 1 ||
        !SimFw1EepromBuildWords(host.adapters[0], "", &words, &error)) {
        ADD_FAILURE() << error;
        return words;
    }
    for (const Kept &k : G.kept) {
        for (uint32_t w = k.word; w < k.word + k.count; w++) {
            // The MAC addresses and the PBA are the description's.
            if (w % 0x40 >= 3 && (w < 8 || w > 9)) {
                words[w] = static_cast<uint16_t>(0xC000 | w << 4 | 0x0785); // with every masked bit set
                if (w >= 0x80) {
                    SetSectionChecksum(&words, w / 0x40 * 0x40);
                }
            }
        }
    }
    words[kReplacedWord] = 0x1234;
    words[kChecksumWord] = 0;
    words[kChecksumWord] = static_cast<uint16_t>(kChecksumTarget - Sum(words, kChecksumWord));
    return words;
}

inline std::vector<uint16_t> WordsOfBytes(const std::string &Bytes, uint32_t Count)
{
    std::vector<uint16_t> words;
    for (uint32_t i = 0; i < Count && 2 * i + 1 < Bytes.size(); i++) {
        words.push_back(static_cast<uint16_t>(static_cast<uint8_t>(Bytes[2 * i]) |
                                              static_cast<uint8_t>(Bytes[2 * i + 1]) << 8));
    }
    return words;
}

// The first Count words of the NVM file of a host's adapter nic0 (its
// serial EEPROM).
inline std::vector<uint16_t> EepromWordsOf(const std::string &HostDirectory, uint32_t Count)
{
    std::ifstream in(HostDirectory + "/state/nic0/nvm.bin", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return WordsOfBytes(bytes.str(), Count);
}

// The words of an EEPROM text file (hexadecimal words separated by blanks).
inline std::vector<uint16_t> WordsOfText(const std::string &Text)
{
    std::vector<uint16_t> words;
    std::istringstream in(Text);
    std::string piece;
    while (in >> piece) {
        words.push_back(static_cast<uint16_t>(std::stoul(piece, nullptr, 16)));
    }
    return words;
}

// Indexes of the words in which two word lists differ (a missing word differs).
inline std::vector<uint32_t> Differences(const std::vector<uint16_t> &A, const std::vector<uint16_t> &B)
{
    std::vector<uint32_t> list;
    for (uint32_t i = 0; i < A.size() || i < B.size(); i++) {
        if (i >= A.size() || i >= B.size() || A[i] != B[i]) {
            list.push_back(i);
        }
    }
    return list;
}

inline std::string HexList(const std::vector<uint32_t> &Words)
{
    std::string text;
    for (size_t i = 0; i < Words.size() && i < 24; i++) {
        text += " 0x" + Hex(Words[i], 3);
    }
    return text;
}

// The host of one adapter of generation G, its work folder and the runs.
class OlviHost : public ::testing::Test {
protected:
    explicit OlviHost(const Generation &G) : OlviHost(G, OwnWords(G)) {}
    // The host of an adapter made with the given words.
    OlviHost(const Generation &G, std::vector<uint16_t> Own)
        : m_gen(G), m_own(std::move(Own)), m_host(HostText(m_gen), {{"old.bin", SimFw1EepromBytes(m_own)}})
    {
    }
    void SetUp() override { ASSERT_TRUE(m_host.Ok()) << m_host.Error(); }

    ProgramRun Run(const std::vector<std::string> &Arguments)
    {
        return RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, FlashwrightOptions(m_work.Path(), false));
    }
    // simhost image1 into the work folder ("olvi.eep") with "update.cfg" naming it.
    void MakeImage(const std::vector<std::string> &Options = {})
    {
        std::vector<std::string> arguments = {"image1",    ImagePath(), "--host",   m_host.Directory(),
                                              "--adapter", "nic0",      "--config", m_work.Path() + "/update.cfg"};
        arguments.insert(arguments.end(), Options.begin(), Options.end());
        ProgramRun made = RunProgram(KEP_TEST_SIMHOST, arguments);
        ASSERT_EQ(0, made.ExitCode) << made.Err;
    }
    std::string ImagePath() const { return m_work.Path() + "/olvi.eep"; }
    std::vector<uint16_t> Image() const { return WordsOfText(m_work.Read("olvi.eep")); }
    // The adapter's EEPROM now: the first words of its NVM file.
    std::vector<uint16_t> Eeprom() const
    {
        return EepromWordsOf(m_host.Directory(), static_cast<uint32_t>(m_own.size()));
    }
    std::vector<uint16_t> Backup() const
    {
        return WordsOfText(m_work.Read(std::string(kPortMac0) + "/" + kPortMac0 + ".eep"));
    }
    // The EEPROM a twin of the adapter (same generation, same words) holds
    // after an update with the EEPROM text image Text and this host's
    // "update.cfg".
    std::vector<uint16_t> TwinAfterUpdate(const std::string &Text) const
    {
        TempSimHost twin(HostText(m_gen), {{"old.bin", SimFw1EepromBytes(m_own)}});
        EXPECT_TRUE(twin.Ok()) << twin.Error();
        TempDirectory work;
        std::ofstream(work.Path() + "/olvi.eep", std::ios::binary) << Text;
        std::ofstream(work.Path() + "/update.cfg", std::ios::binary) << m_work.Read("update.cfg");
        ProgramRun run =
            RunProgram(KEP_TEST_FLASHWRIGHT, {"-u", "-c", "update.cfg"}, FlashwrightOptions(work.Path(), false));
        EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
        return EepromWordsOf(twin.Directory(), static_cast<uint32_t>(m_own.size()));
    }
    std::string Inventory(int ExpectedExit)
    {
        ProgramRun run = Run({"-i", "-c", "update.cfg", "-l", "inventory.log"});
        EXPECT_EQ(ExpectedExit, run.ExitCode) << run.Out << run.Err;
        return m_work.Read("inventory.log");
    }

    const Generation &m_gen;
    std::vector<uint16_t> m_own;
    TempSimHost m_host;
    TempDirectory m_work;
};

class OlviUpdateRun : public OlviHost, public ::testing::WithParamInterface<const Generation *> {
protected:
    OlviUpdateRun() : OlviHost(*GetParam()) {}
};

} // namespace olvi_e2e
