// flashwright -u on a simulated J23 (its NVM a serial EEPROM) whose kept
// words and the new EEPROM image's come from seeds whose bits all differ
// (the host key kept_words_seed gives the adapter J46's kept areas: the
// sections behind words 7 and 8, the iSCSI and VLAN blocks, the blocks
// behind words 0x27, 0x28 and 0x37, the VPD, words 0x30-0x36 and 0x38).
// The update verifies the EEPROM against what it wrote and ends well;
// afterwards every word the J23's preservation table names holds the
// device's bits under the record's mask and the image's under the rest, the
// identity (MAC addresses, serial MAC address, PBA) is the device's, every
// other word is the image's but for the checksum, and a page the EEPROM
// drops is found by the verification.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_config_entry.h"
#include "sim_fw10.h"
#include "sim_fw10_i.h"
#include "sim_fw10_nvm_layout.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sim_update_run.h"

namespace {

constexpr uint8_t kDeviceSeed = 0x5A;
constexpr uint8_t kImageSeed = 0xA5; // every bit other than the device's
static_assert((kDeviceSeed ^ kImageSeed) == 0xFF, "the seeds differ in every bit");
constexpr uint32_t kEepromWords = 16384;
constexpr uint32_t kSizeWord = 0x00;
constexpr uint16_t kSizeBits = 0x0F00;
constexpr uint32_t kPbaWord = 0x15;
constexpr uint32_t kPbaPointerWord = 0x16;
constexpr uint16_t kPbaBlockMark = 0xFAFA;
constexpr uint32_t kEtrackLowWord = 0x2D;
constexpr uint32_t kEtrackHighWord = 0x2E;
constexpr uint32_t kNewEtrack = 0x80001B23u;
constexpr char kDroppedWrite[] = "4";
const char kHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                     "[adapter nic0]\nfamily = 10g\nlocation = 0000:12:00.0\ndriver = teskn\ndevice = 0x10FB\n"
                     "mac_address = 00:1b:21:0a:23:00, 00:1b:21:0a:23:01\neeprom_pba = H98765-003\n"
                     "kept_words_seed = 0x5A\n";

// Words From .. From + Count - 1 whose Mask bits the update keeps.
struct Kept {
    const char *name;
    uint32_t from;
    uint32_t count;
    uint16_t mask;
};

// The J23's table (that of J46 but for the LESM words of one OEM's boards)
// in the adapter's layout: the serial MAC address of block 6, bit 8 of the
// second word of the sections behind words 7 and 8, both LAN MAC
// addresses, the PBA block, the iSCSI and VLAN blocks, the blocks behind
// words 0x27 and 0x28, the VPD, words 0x30-0x36, the alternate MAC block
// and bits 1-0 of word 0x38.
std::vector<Kept> KeptOf(const std::vector<uint16_t> &W)
{
    constexpr uint32_t kSerialMac = 0x11;
    std::vector<Kept> kept = {
        {"serial MAC", W[6] + kSerialMac, 3u, 0xFFFF},
        {"section 7", W[7] + 1u, 1u, 0x0100},
        {"section 8", W[8] + 1u, 1u, 0x0100},
        {"LAN 0 MAC", W[9] + 1u, 3u, 0xFFFF},
        {"LAN 1 MAC", W[0x0A] + 1u, 3u, 0xFFFF},
        {"iSCSI", W[0x17], W[W[0x17] + 1u] / 2u, 0xFFFF},
        {"VLAN", W[0x20], (W[W[0x20] + 1u] >> 8) / 2u, 0xFFFF},
        {"block 0x27", W[0x27], 9u, 0xFFFF},
        {"block 0x28", W[0x28], 6u, 0xFFFF},
        {"VPD", W[0x2F], 128u, 0xFFFF},
        {"words 0x30-0x36", 0x30u, 7u, 0xFFFF},
        {"alternate MAC", W[0x37], 6u, 0xFFFF},
        {"word 0x38", 0x38u, 1u, 0x0003},
    };
    if (W[kPbaWord] == kPbaBlockMark) {
        kept.push_back({"PBA block", W[kPbaPointerWord], W[W[kPbaPointerWord]], 0xFFFF});
    } else {
        kept.push_back({"PBA words", kPbaWord, 2u, 0xFFFF});
    }
    return kept;
}

std::string Hex(uint32_t Value, int Digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", Digits, Value);
    return text;
}

// EEPROM text: four hexadecimal digits a word, eight words a line.
std::string EepromText(const std::vector<uint16_t> &Words)
{
    std::string text;
    for (size_t i = 0; i < Words.size(); i++) {
        text += Hex(Words[i], 4) + ((i % 8 == 7 || i + 1 == Words.size()) ? "\n" : " ");
    }
    return text;
}

class J23KeptWordsRun : public SimUpdateRun {
protected:
    J23KeptWordsRun() : SimUpdateRun(kHost) {}

    SimAdapter Adapter() const
    {
        SimHost host;
        std::string error;
        EXPECT_TRUE(SimHostParseDescription(kHost, &host, &error)) << error;
        return host.adapters.empty() ? SimAdapter() : host.adapters[0];
    }
    // A newer maker's image for the adapter: the words the emulator gives a
    // new J23 with a maker's placeholder identity (the MAC addresses of
    // location 0000:00:00.0, the default PBA), a later ETrack ID, the kept
    // words of the image seed; "update.cfg" names it.
    std::vector<uint16_t> MakeSeededImage()
    {
        const SimAdapter adapter = Adapter();
        SimAdapter maker = adapter;
        maker.bus = 0;
        maker.device = 0;
        maker.function = 0;
        maker.macAddresses.clear();
        maker.eepromPba.clear();
        std::vector<uint16_t> words = SimFw10GeneratedWords(maker, true);
        EXPECT_EQ(kEepromWords, words.size());
        words[kEtrackLowWord] = static_cast<uint16_t>(kNewEtrack);
        words[kEtrackHighWord] = static_cast<uint16_t>(kNewEtrack >> 16);
        SimFw10PutKeptWords(adapter.deviceId, kImageSeed, &words);
        words[SIM_FW10_NVM_CHECKSUM_WORD] = SimFw10NvmChecksum(SimFw10MacType(adapter.deviceId), words);
        std::ofstream(m_work.Path() + "/j23.eep", std::ios::binary | std::ios::trunc) << EepromText(words);
        const std::string lines = "EEP IMAGE: j23.eep\nEEPID: " + Hex(kNewEtrack, 8) + "\n";
        std::ofstream(m_work.Path() + "/update.cfg", std::ios::binary | std::ios::trunc)
            << SimConfigFile({SimConfigEntry(adapter, "10 Gigabit Ethernet Controller", "", 0, lines)});
        return words;
    }
    std::vector<uint16_t> Eeprom() const
    {
        const std::string bytes = Flash();
        std::vector<uint16_t> words;
        for (uint32_t i = 0; i < kEepromWords && 2 * i + 1 < bytes.size(); i++) {
            words.push_back(static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                                  static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
        }
        return words;
    }
};

TEST_F(J23KeptWordsRun, UpdateKeepsTheDevicesWordsAndVerifiesTheEeprom)
{
    const std::vector<uint16_t> image = MakeSeededImage();
    const std::vector<uint16_t> old = Eeprom();
    ASSERT_EQ(image.size(), old.size());
    const std::vector<Kept> kept = KeptOf(old);
    std::vector<uint16_t> expected = image;
    for (const Kept &k : kept) {
        SCOPED_TRACE(k.name);
        ASSERT_GT(k.count, 0u);
        bool differs = false;
        for (uint32_t w = k.from; w < k.from + k.count; w++) {
            ASSERT_LT(w, old.size());
            differs = differs || ((old[w] ^ image[w]) & k.mask) != 0;
            expected[w] = static_cast<uint16_t>((old[w] & k.mask) | (image[w] & ~k.mask));
        }
        EXPECT_TRUE(differs) << "the adapter's words are the image's";
    }
    // The seeded words differ in every bit.
    for (uint32_t w = SIM_FW10_KEPT_SECTION7 + 1; w < SIM_FW10_KEPT_SECTION7 + 8; w++) {
        EXPECT_EQ(0xFFFF, old[w] ^ image[w]) << "word 0x" << Hex(w, 3);
    }
    for (uint32_t w = 0x30; w <= 0x36; w++) {
        EXPECT_EQ(0xFFFF, old[w] ^ image[w]) << "word 0x" << Hex(w, 3);
    }

    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << log;
    ExpectLines(log, {"\tEEPROM update started.\n", "\tEEPROM update successful.\n"});

    const std::vector<uint16_t> now = Eeprom();
    ASSERT_EQ(old.size(), now.size());
    expected[kSizeWord] = static_cast<uint16_t>((old[kSizeWord] & kSizeBits) | (image[kSizeWord] & ~kSizeBits));
    expected[SIM_FW10_NVM_CHECKSUM_WORD] = now[SIM_FW10_NVM_CHECKSUM_WORD];
    EXPECT_EQ(SimFw10NvmChecksum(SimFw10MacType(Adapter().deviceId), now), now[SIM_FW10_NVM_CHECKSUM_WORD])
        << "the checksum";
    std::string wrong;
    for (uint32_t w = 0; w < now.size(); w++) {
        if (now[w] != expected[w]) {
            wrong += " 0x" + Hex(w, 3) + ": 0x" + Hex(now[w], 4) + " not 0x" + Hex(expected[w], 4) + ";";
        }
    }
    EXPECT_EQ("", wrong.substr(0, 600)) << "EEPROM words not as the rules give them";

    ProgramRun inventory = Run({"-i", "-c", "update.cfg", "-l", "inventory.log"});
    EXPECT_EQ(0, inventory.ExitCode) << inventory.Out << inventory.Err;
    const std::string after = m_work.Read("inventory.log");
    EXPECT_EQ(std::string::npos, after.find("Update Required")) << after;
}

// A page the EEPROM drops (its words keep the old values) where the image
// changes words: the verification finds the difference and the update
// fails. The fourth write is such a page; dropping one of the three before
// it changes no word the update changes.
TEST_F(J23KeptWordsRun, APageTheEepromDropsIsFoundByTheVerification)
{
    const std::vector<uint16_t> image = MakeSeededImage();
    ASSERT_TRUE(m_host.SetFault("nic0.write_fail", kDroppedWrite));
    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    EXPECT_NE(0, updated.ExitCode) << updated.Out << updated.Err << log;
    EXPECT_EQ(std::string::npos, log.find("\tEEPROM update successful.\n")) << log;
    ExpectLines(log, {"Difference found at offset 0x", "\tEEPROM update is required.\n"});
    EXPECT_NE(image, Eeprom()) << "the page was not dropped";
}

} // namespace
