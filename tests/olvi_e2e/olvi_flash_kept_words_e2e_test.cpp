// flashwright -u on a simulated Q70 and Q71 (NVM in flash modules) whose
// Shadow RAM bank and the new image's differ in every kept bit: the words the
// preservation table of the MAC type keeps (the MAC address, the PBA, the
// kept bits of word 0x24, the boot setup words 0x30-0x36) are filled from
// two seeds whose bits all differ. The update verifies the flash against
// what it wrote and ends well; afterwards each kept word holds the device's
// bits under the record's mask and the image's under the rest, every other
// bank word is the image's but for the words the update derives (the moved
// module pointers, the checksum), and a flash write landed damaged is still
// found.
#include "olvi_flash_host.h"
#include "olvi_kept_blocks.h"
#include "sim_fw1_eeprom.h"

namespace {

using namespace olvi_flash;

constexpr uint16_t kDeviceSeed = 0xA5C2;
constexpr uint16_t kImageSeed = 0x5A3D; // every bit other than the device's
static_assert((kDeviceSeed ^ kImageSeed) == 0xFFFF, "the seeds differ in every bit");
constexpr uint32_t kVersionWord = 5;
// Q71: the image writer leaves the firmware pointer word of the bank as the
// device has it.
constexpr uint32_t kQ71FirmwarePointerWord = 0x10;

struct Kept {
    uint32_t word;
    uint32_t count;
    uint16_t mask;
};

// The records of both MAC types' tables at fixed words; their VPD,
// alternate MAC, VLAN and iSCSI blocks are the test's (BlocksOf).
const std::vector<Kept> kKept = {{0x00, 3, 0xFFFF},
                                 {0x08, 2, 0xFFFF},
                                 {kSetupWord, 1, kSetupKept},
                                 {kBootSetupFirst, kBootSetupLast - kBootSetupFirst + 1, 0xFFFF}};

std::string Hex(uint32_t Value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", Value);
    return text;
}

uint16_t Seeded(uint16_t Seed, uint32_t W) { return static_cast<uint16_t>(Seed ^ (W * 0x0F1Du)); }

// The blocks behind the pointer words, in the bank's upper half: both
// tables keep a VPD of 512 words; Q71's 12 alternate MAC words, Q70's 3.
olvi_kept::KeptBlocks BlocksOf(const Generation &G)
{
    return {0x400, 512, 0x600, 0x608, 0x610, G.macType == fumo_Q71 ? 12u : 3u};
}

// Every record the table keeps: the words above and the blocks.
std::vector<Kept> KeptOf(const Generation &G)
{
    std::vector<Kept> kept = kKept;
    for (const olvi_kept::KeptRun &run : olvi_kept::KeptBlockRuns(BlocksOf(G))) {
        kept.push_back({run.word, run.count, 0xFFFF});
    }
    return kept;
}

uint16_t Kept(uint16_t Seed, uint32_t W, uint16_t Mask, uint16_t Word)
{
    return static_cast<uint16_t>((Word & ~Mask) | (Seeded(Seed, W) & Mask));
}

// The bank words the adapter is made with: the emulator's for its
// description, every kept bit from the device seed.
std::string SeededBank(const Generation &G)
{
    SimHost host;
    std::string error;
    std::vector<uint16_t> words;
    if (!SimHostParseDescription(HostText(G), &host, &error) || host.adapters.size() != 1 ||
        !SimFw1EepromBuildWords(host.adapters[0], "", &words, &error)) {
        ADD_FAILURE() << error;
        return std::string();
    }
    if (words.size() < kBankWords) {
        words.resize(kBankWords, 0xFFFF); // room for the blocks in the bank's upper half
    }
    for (const auto &k : kKept) {
        for (uint32_t w = k.word; w < k.word + k.count; w++) {
            words[w] = Kept(kDeviceSeed, w, k.mask, words[w]);
        }
    }
    olvi_kept::PutKeptBlocks(BlocksOf(G), static_cast<uint8_t>(kDeviceSeed), &words);
    return SimFw1EepromBytes(words);
}

class OlviFlashKeptWords : public ::testing::TestWithParam<const Generation *> {
protected:
    OlviFlashKeptWords()
        : m_gen(*GetParam()), m_host(HostText(m_gen) + "eeprom_image = old.bin\n", {{"old.bin", SeededBank(m_gen)}})
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        SimHost host;
        std::string error;
        ASSERT_TRUE(SimHostParseDescription(HostText(m_gen), &host, &error)) << error;
        SimFw1FirmwareModuleOf(host.adapters.at(0), true, &m_firmware, &m_firmwareSize);
    }
    ProgramRun Run(const std::vector<std::string> &Arguments)
    {
        return RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, FlashwrightOptions(m_work.Path(), false));
    }
    // simhost image1's flash image with every kept bit of its bank from the
    // image seed and its checksum right again; "update.cfg" names it.
    void MakeSeededImage()
    {
        ProgramRun made = RunProgram(KEP_TEST_SIMHOST, {"image1", m_work.Path() + "/flash.bin", "--host",
                                                        m_host.Directory(), "--adapter", "nic0", "--config",
                                                        m_work.Path() + "/update.cfg"});
        ASSERT_EQ(0, made.ExitCode) << made.Err;
        std::string image = Image();
        for (const auto &k : kKept) {
            for (uint32_t w = k.word; w < k.word + k.count; w++) {
                PutWord(&image, w, Kept(kImageSeed, w, k.mask, WordOf(image, w)));
            }
        }
        std::vector<uint16_t> bank(kBankWords);
        for (uint32_t i = 0; i < kBankWords; i++) {
            bank[i] = WordOf(image, i);
        }
        olvi_kept::PutKeptBlocks(BlocksOf(m_gen), static_cast<uint8_t>(kImageSeed), &bank);
        for (uint32_t i = 0; i < kBankWords; i++) {
            PutWord(&image, i, bank[i]);
        }
        PutWord(&image, kChecksumWord, 0);
        PutWord(&image, kChecksumWord, static_cast<uint16_t>(kChecksumTarget - Sum(image)));
        std::ofstream(m_work.Path() + "/flash.bin", std::ios::binary | std::ios::trunc) << image;
    }
    std::string Image() const { return m_work.Read("flash.bin"); }
    std::string Flash() const
    {
        std::ifstream in(m_host.Directory() + "/state/nic0/nvm.bin", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string all = bytes.str();
        return all.size() > kFlashBase ? all.substr(kFlashBase) : std::string();
    }

    const Generation &m_gen;
    TempSimHost m_host;
    TempDirectory m_work;
    uint32_t m_firmware = 0;
    uint32_t m_firmwareSize = 0;
};

TEST_P(OlviFlashKeptWords, UpdateVerifiesTheFlashAgainstTheImageWithItsKeptWords)
{
    ASSERT_NO_FATAL_FAILURE(MakeSeededImage());
    const std::string old = Flash();
    const std::string image = Image();
    ASSERT_EQ(old.size(), image.size()) << "the image is the whole flash";
    ASSERT_EQ(kChecksumTarget, Sum(old));
    ASSERT_EQ(kChecksumTarget, Sum(image));
    for (const auto &k : kKept) {
        for (uint32_t w = k.word; w < k.word + k.count; w++) {
            EXPECT_EQ(k.mask, (WordOf(old, w) ^ WordOf(image, w)) & k.mask) << "word 0x" << std::hex << w;
        }
    }
    // The blocks differ (their signatures, sizes and VPD strings but the
    // serial number are the same for every seed).
    for (const olvi_kept::KeptRun &run : olvi_kept::KeptBlockRuns(BlocksOf(m_gen))) {
        EXPECT_NE(old.substr(2 * run.word, 2 * run.count), image.substr(2 * run.word, 2 * run.count))
            << "the block at 0x" << std::hex << run.word;
    }

    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << log;
    ExpectLines(log, {"\tFlash update started.\n", "\tFlash update successful.\n"});
    EXPECT_EQ(std::string::npos, log.find("Difference found")) << log;

    const std::string now = Flash();
    ASSERT_EQ(old.size(), now.size());
    std::vector<uint16_t> expected(kBankWords);
    for (uint32_t i = 0; i < kBankWords; i++) {
        expected[i] = WordOf(image, i);
    }
    for (const auto &k : KeptOf(m_gen)) {
        for (uint32_t w = k.word; w < k.word + k.count; w++) {
            expected[w] = static_cast<uint16_t>((WordOf(old, w) & k.mask) | (WordOf(image, w) & ~k.mask));
        }
    }
    if (m_gen.macType == fumo_Q71) {
        expected[kQ71FirmwarePointerWord] = WordOf(old, kQ71FirmwarePointerWord);
    }
    for (const Word &moved : m_gen.movedWords) {
        expected[moved.index] = moved.value;
    }
    expected[kChecksumWord] = WordOf(now, kChecksumWord);
    EXPECT_EQ(kChecksumTarget, Sum(now)) << "the checksum";
    std::string wrong;
    for (uint32_t i = 0; i < kBankWords; i++) {
        if (WordOf(now, i) != expected[i]) {
            char text[64];
            std::snprintf(text, sizeof text, " 0x%03X: 0x%04X, not 0x%04X;", i, WordOf(now, i), expected[i]);
            wrong += text;
        }
    }
    EXPECT_EQ("", wrong) << "bank words not as the rules give them";
    EXPECT_TRUE(now.substr(m_firmware, m_firmwareSize) == image.substr(m_firmware, m_firmwareSize))
        << "the new firmware";

    ProgramRun inventory = Run({"-i", "-c", "update.cfg", "-l", "inventory.log"});
    EXPECT_EQ(0, inventory.ExitCode) << inventory.Out << inventory.Err;
    ExpectLines(m_work.Read("inventory.log"), {m_gen.newVersion, "\tNVM update             : Update Not Available\n"});
}

// A flash write the chip lands damaged (one bit of the first dword of the
// staged firmware lost) is a real difference: the update does not end well.
TEST_P(OlviFlashKeptWords, AWriteLandedDamagedIsFound)
{
    ASSERT_NO_FATAL_FAILURE(MakeSeededImage());
    ASSERT_TRUE(m_host.SetFault("nic0.write_corrupt", "1"));
    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    EXPECT_EQ(6, updated.ExitCode) << updated.Out << updated.Err << log;
    ExpectLines(log, {"Difference found in module Generic Flash Image at offset 0x" + Hex(m_firmware),
                      "Error:   \tFlash update failed.\n"});
    EXPECT_EQ(std::string::npos, log.find("\tFlash update successful.\n")) << log;
}

INSTANTIATE_TEST_SUITE_P(Generations, OlviFlashKeptWords, ::testing::Values(&kQ70, &kQ71), PrintName);

} // namespace
