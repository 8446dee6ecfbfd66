// flashwright -u on a simulated 1-gigabit adapter with a serial EEPROM whose
// every kept word differs in every kept bit from the new image's: the
// adapter's words and the image's that the preservation table of its MAC
// type keeps (MAC address blocks, PBA, the kept bits of the setup words,
// the boot and setup words) are filled from two seeds whose bits all
// differ. The update verifies the EEPROM against what it wrote and ends
// well; afterwards each kept word holds the adapter's bits under the
// record's mask and the image's under the rest, every other word is the
// image's but for the checksums it derives, and a page the part drops is
// still found by the verification.
#include <algorithm>

#include "olvi_kept_blocks.h"
#include "olvi_update_host.h"

namespace {

using namespace olvi_e2e;

constexpr uint16_t kDeviceSeed = 0xA5C2;
constexpr uint16_t kImageSeed = 0x5A3D; // every bit other than the device's
static_assert((kDeviceSeed ^ kImageSeed) == 0xFFFF, "the seeds differ in every bit");
constexpr uint32_t kVersionWord = 5;
// Q64: the checksum update sets bit 15 of word 3 (all four port sections in
// use) whatever the image holds.
constexpr uint32_t kSectionsWord = 3;
constexpr uint16_t kAllSectionsInUse = 0x8000;

// The value a seed gives word W: two seeds whose bits all differ give
// values whose bits all differ.
uint16_t Seeded(uint16_t Seed, uint32_t W) { return static_cast<uint16_t>(Seed ^ (W * 0x0F1Du)); }

// The blocks behind the pointer words, above the manageability modules:
// the tables of Q73 and Q64 keep 12 alternate MAC words, Q61's 3.
olvi_kept::KeptBlocks BlocksOf(const Generation &G)
{
    return {0x300, 128, 0x380, 0x388, 0x390, &G == &kQ61 ? 3u : 12u};
}

// Every record the table keeps: the generation's words and the blocks.
std::vector<Kept> KeptOf(const Generation &G)
{
    std::vector<Kept> kept = G.kept;
    for (const olvi_kept::KeptRun &run : olvi_kept::KeptBlockRuns(BlocksOf(G))) {
        kept.push_back({run.word, run.count, 0xFFFF});
    }
    return kept;
}

// Words with every kept bit of every record from the seed (the blocks from
// its low byte), the section and overall checksums made right again.
void PutKeptWords(const Generation &G, uint16_t Seed, std::vector<uint16_t> *Words)
{
    olvi_kept::PutKeptBlocks(BlocksOf(G), static_cast<uint8_t>(Seed), Words);
    for (const Kept &k : G.kept) {
        for (uint32_t w = k.word; w < k.word + k.count; w++) {
            (*Words)[w] = static_cast<uint16_t>(((*Words)[w] & ~k.mask) | (Seeded(Seed, w) & k.mask));
        }
    }
    if (G.portChecksums) {
        for (uint32_t section : kPortSections) {
            if (section + kChecksumWord < Words->size()) {
                SetSectionChecksum(Words, section);
            }
        }
    }
    (*Words)[kChecksumWord] = 0;
    (*Words)[kChecksumWord] = static_cast<uint16_t>(kChecksumTarget - Sum(*Words, kChecksumWord));
}

std::vector<uint16_t> SeededOwnWords(const Generation &G)
{
    std::vector<uint16_t> words = OwnWords(G);
    PutKeptWords(G, kDeviceSeed, &words);
    return words;
}

class OlviKeptWordsRun : public OlviHost, public ::testing::WithParamInterface<const Generation *> {
protected:
    OlviKeptWordsRun() : OlviHost(*GetParam(), SeededOwnWords(*GetParam())) {}

    // simhost's newer image with the kept words of the image seed, written
    // back as the EEPROM text "update.cfg" names.
    void MakeSeededImage()
    {
        MakeImage();
        std::vector<uint16_t> image = Image();
        ASSERT_EQ(m_own.size(), image.size());
        PutKeptWords(m_gen, kImageSeed, &image);
        std::ofstream(ImagePath(), std::ios::binary | std::ios::trunc) << SimFw1EepText(image);
    }
};

TEST_P(OlviKeptWordsRun, UpdateVerifiesTheEepromAgainstTheImageWithItsKeptWords)
{
    ASSERT_NO_FATAL_FAILURE(MakeSeededImage());
    const std::vector<uint16_t> old = Eeprom();
    const std::vector<uint16_t> image = Image();
    ASSERT_EQ(m_own, old) << "the adapter starts from its own words";
    // Every kept bit differs; no kept word is a manageability word, whose
    // CRCs the image carries.
    const std::vector<uint32_t> modules = SimFw1ManageabilityWords(m_gen.deviceId, image);
    for (const Kept &k : KeptOf(m_gen)) {
        for (uint32_t w = k.word; w < k.word + k.count; w++) {
            SCOPED_TRACE("word 0x" + Hex(w, 3));
            EXPECT_EQ(modules.end(), std::find(modules.begin(), modules.end(), w));
        }
    }
    for (const Kept &k : m_gen.kept) {
        for (uint32_t w = k.word; w < k.word + k.count; w++) {
            EXPECT_EQ(k.mask, (old[w] ^ image[w]) & k.mask) << "word 0x" << Hex(w, 3);
        }
    }
    // The blocks differ (their signatures, sizes and VPD strings but the
    // serial number are the same for every seed).
    for (const olvi_kept::KeptRun &run : olvi_kept::KeptBlockRuns(BlocksOf(m_gen))) {
        EXPECT_NE(std::vector<uint16_t>(old.begin() + run.word, old.begin() + run.word + run.count),
                  std::vector<uint16_t>(image.begin() + run.word, image.begin() + run.word + run.count))
            << "the block at 0x" << Hex(run.word, 3);
    }
    std::string why;
    ASSERT_TRUE(SimFw1ManageabilityCrcsRight(m_gen.deviceId, image, &why)) << why;

    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << log;
    ExpectLines(log, {"\tEEPROM update started.\n", "\tEEPROM update successful.\n"});

    const std::vector<uint16_t> now = Eeprom();
    ASSERT_EQ(old.size(), now.size());
    std::vector<uint16_t> expected = image;
    std::vector<uint32_t> keptWrong;
    for (const Kept &k : KeptOf(m_gen)) {
        for (uint32_t w = k.word; w < k.word + k.count; w++) {
            expected[w] = static_cast<uint16_t>((old[w] & k.mask) | (image[w] & ~k.mask));
            if (now[w] != expected[w]) {
                keptWrong.push_back(w);
            }
        }
    }
    EXPECT_TRUE(keptWrong.empty()) << keptWrong.size() << " kept words not as the rules keep them:"
                                   << HexList(keptWrong);
    // The derived words: the size word is the part's, the checksums sum up
    // (on Q64 with all sections in use).
    expected[kSizeWord] = old[kSizeWord];
    if (&m_gen == &kQ64) {
        expected[kSectionsWord] |= kAllSectionsInUse;
    }
    expected[kChecksumWord] = now[kChecksumWord];
    EXPECT_EQ(kChecksumTarget, Sum(now, kChecksumWord)) << "the checksum";
    if (m_gen.portChecksums) {
        for (uint32_t section : kPortSections) {
            if (section + kChecksumWord < now.size()) {
                expected[section + kChecksumWord] = now[section + kChecksumWord];
                const std::vector<uint16_t> words(now.begin() + section, now.begin() + section + kChecksumWord + 1);
                EXPECT_EQ(kChecksumTarget, Sum(words, kChecksumWord)) << "the section at 0x" << Hex(section, 3);
            }
        }
    }
    EXPECT_TRUE(SimFw1ManageabilityCrcsRight(m_gen.deviceId, now, &why)) << why;
    const std::vector<uint32_t> offending = Differences(expected, now);
    EXPECT_TRUE(offending.empty()) << offending.size() << " words:" << HexList(offending);

    // The next inventory finds the EEPROM up to date.
    const std::string after = Inventory(0);
    EXPECT_EQ(std::string::npos, after.find("Update Required")) << after;
}

// A page the part drops (its words keep the old values: the version word
// among them) is a real difference: the verification finds it and the
// update fails.
TEST_P(OlviKeptWordsRun, APageTheEepromDropsIsFoundByTheVerification)
{
    ASSERT_NO_FATAL_FAILURE(MakeSeededImage());
    const std::vector<uint16_t> image = Image();
    ASSERT_NE(m_own[kVersionWord], image[kVersionWord]);
    ASSERT_TRUE(m_host.SetFault("nic0.write_fail", "1"));
    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    EXPECT_NE(0, updated.ExitCode) << updated.Out << updated.Err << log;
    EXPECT_EQ(std::string::npos, log.find("\tEEPROM update successful.\n")) << log;
    ExpectLines(log, {"Difference found at offset 0x5 ", "\tEEPROM update is required.\n"});
    EXPECT_EQ(m_own[kVersionWord], Eeprom()[kVersionWord]) << "the page was not dropped";
}

INSTANTIATE_TEST_SUITE_P(Generations, OlviKeptWordsRun, ::testing::Values(&kQ61, &kQ73, &kQ64, &kQ74), PrintName);

} // namespace
