// flashwright -u on a simulated 40-gigabit adapter whose every kept word
// differs from the new image's: the factory NVM and the image fill the
// words the preservation rules keep (PBA, iSCSI block, EMP settings words
// and sections, PF allocation, PHY capability and mapping sections, feature
// values, the auto-generated pointers section's areas, module sections) and
// the read-only words (words 1 and 2, the PCIe alternate area at word 0x3E)
// from seeds whose bits all differ. The update verifies the device against
// what it wrote and ends well; afterwards each kept word holds the device's
// bits under the rule's mask and the image's under the rest, and a write the
// firmware lands damaged is still found by the verification.
#include <algorithm>
#include <map>

#include "dorv_update_host.h"
#include "sim_fw40.h"
#include "sim_fw40_kept_words.h"

namespace {

constexpr uint16_t kDeviceSeed = 0xA5C3;
constexpr uint16_t kImageSeed = 0x5A3C; // every bit other than the device's
static_assert((kDeviceSeed ^ kImageSeed) == 0xFFFF, "the seeds differ in every bit");
const char kKeptWordsHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                              "[adapter nic0]\nfamily = 40g\nlocation = 0000:5e:00.0\ndevice = 0x1572\n"
                              "driver = dorvn\nread_only_seed = 0xA150\nkept_words_seed = 0xA5C3\n";
const std::vector<std::string> kImageOfOtherSeeds = {"--structure",      "0x4002", "--nvm-version",
                                                     "0x6002",           "--read-only-seed", "0x3C07",
                                                     "--kept-words-seed", "0x5A3C"};

class DorvKeptWordsRun : public DorvUpdateRun {
protected:
    DorvKeptWordsRun() : DorvUpdateRun(kKeptWordsHost) {}

    // The word each kept area must hold after the update (the device's bits
    // under the rule's mask, the image's under the rest), in the Shadow RAM
    // bank the update writes (the first; the firmware leaves the other as it
    // was) and in the flash modules; the read-only words the device's.
    static std::map<uint32_t, uint16_t> Expected(const Nvm &Old, const Nvm &Offered)
    {
        std::map<uint32_t, uint16_t> expected;
        for (const SimFw40KeptArea &area : SimFw40KeptWordAreas()) {
            for (uint32_t i = 0; i < area.count; i++) {
                const uint32_t w = area.word + i * area.step;
                expected[w] = static_cast<uint16_t>((Old.Word(w) & area.keep) | (Offered.Word(w) & ~area.keep));
            }
        }
        for (uint32_t w : ReadOnlyWords(Old)) {
            expected[w] = Old.Word(w);
        }
        return expected;
    }

    // The CRC words of the resealed module areas: the update computes them
    // over the merged words.
    static std::vector<uint32_t> CrcWords(const Nvm &Flash)
    {
        std::vector<uint32_t> words;
        for (uint32_t offset : SimFw40KeptWordSealedAreas()) {
            words.push_back(offset / 2 + Flash.Word(offset / 2));
        }
        return words;
    }
};

TEST_F(DorvKeptWordsRun, UpdateVerifiesTheDeviceAgainstTheImageWithItsKeptWords)
{
    MakeImage(kImageOfOtherSeeds, kNewerETrack);
    const std::string before = Flash();
    const Nvm old(before);
    const Nvm offered(Image());
    ASSERT_EQ(before.size(), Image().size());
    // Every kept area differs under its mask, so that keeping it is seen.
    for (const SimFw40KeptArea &area : SimFw40KeptWordAreas()) {
        if (area.keep == 0 || area.name == "VPD") {
            continue;
        }
        SCOPED_TRACE(area.name);
        bool differs = false;
        for (uint32_t i = 0; i < area.count; i++) {
            const uint32_t w = area.word + i * area.step;
            differs = differs || ((old.Word(w) ^ offered.Word(w)) & area.keep) != 0;
        }
        EXPECT_TRUE(differs) << "the adapter's words are the image's";
    }
    EXPECT_NE(old.VpdField("SN"), "") << "the adapter has a VPD of its own";

    ProgramRun updated = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << log;
    ExpectLines(log, {"\tFlash verification finished.\n", "\tFlash update successful.\n",
                      "  Updated from 80003A2B to 80003A40\n", "\tDevice update successful.\n"});
    EXPECT_EQ(std::string::npos, log.find("Difference found")) << log;

    const std::string after = Flash();
    const Nvm now(after);
    EXPECT_EQ("80003A40", now.ETrack());
    const std::map<uint32_t, uint16_t> expected = Expected(old, offered);
    std::vector<uint32_t> wrong;
    for (const auto &[w, value] : expected) {
        if (now.Word(w) != value) {
            wrong.push_back(2 * w);
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " kept words not as the rules keep them:" << Hex(wrong);
    // Every other word is the image's or one the update keeps from the
    // device, but for the checksums and the CRC words it derives.
    std::vector<uint32_t> derived = CrcWords(now);
    derived.push_back(kChecksumWord);
    std::vector<uint32_t> neither;
    for (uint32_t at : WordsNeitherImageNorKept(Image(), before, after)) {
        const uint32_t w = at / 2;
        if (expected.count(w) == 0 && std::find(derived.begin(), derived.end(), w) == derived.end()) {
            neither.push_back(at);
        }
    }
    EXPECT_TRUE(neither.empty()) << neither.size() << " words:" << Hex(neither);
    // The derived words are right: the written bank's checksum, each area's
    // CRC.
    EXPECT_EQ(SimFw40Checksum(reinterpret_cast<const uint8_t *>(after.data())), now.Word(kChecksumWord));
    for (uint32_t offset : SimFw40KeptWordSealedAreas()) {
        const auto *area = reinterpret_cast<const uint8_t *>(after.data()) + offset;
        const uint16_t words = now.Word(offset / 2);
        EXPECT_EQ(SimFw40AreaCrc(area, words), area[2u * words]) << "area at 0x" << std::hex << offset;
    }
    // The adapter's own addresses, PBA and VPD serial number are kept.
    EXPECT_EQ(old.Lan(), now.Lan());
    EXPECT_EQ(old.San(), now.San());
    EXPECT_EQ(old.Pba(), now.Pba());
    EXPECT_EQ(old.VpdField("SN"), now.VpdField("SN"));
    EXPECT_NE(offered.Pba(), now.Pba());

    // The next inventory finds the device up to date.
    const std::string inventory = Inventory(0);
    ExpectLines(inventory, {"\tNVM update             : Update Not Available\n"});
}

// A write the firmware lands damaged (one bit of a module piece lost) is a
// real difference: the verification finds it and the update fails.
TEST_F(DorvKeptWordsRun, AWriteLandedDamagedIsFoundByTheVerification)
{
    MakeImage(kImageOfOtherSeeds, kNewerETrack);
    m_host.SetFault("nic0.write_corrupt", std::to_string(kShadowRamWrites + kModuleWrites / 2));
    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    EXPECT_EQ(6, updated.ExitCode) << updated.Out << updated.Err << log;
    ExpectLines(log, {"Difference found in module ", "Error:   \tFlash update failed.\n"});
    EXPECT_EQ(std::string::npos, log.find("\tFlash update successful.\n")) << log;
}

} // namespace
