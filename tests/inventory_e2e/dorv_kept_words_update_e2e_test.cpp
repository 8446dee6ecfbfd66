// flashwright -u on a simulated 40-gigabit adapter whose every kept word
// differs from the new image's, for images of the table structures the
// first generation's preservation tables list from 0x2001 to 0x4002 (the
// image's table chooses what is kept, and the PHY sections' word rules
// give the image's bits where the update crosses their structure) and the
// second generation's (device 0x37D0) from 0x1001 to 0x1004, whose update
// leaves the read-only words to the firmware: the factory NVM and the image
// fill the words the preservation rules keep (PBA, iSCSI block, EMP
// settings words and sections, PF allocation, PHY capability and mapping
// sections, feature values, the auto-generated pointers section's areas,
// module sections) and the read-only words (words 1 and 2, the PCIe
// alternate area at word 0x3E) from seeds whose bits all differ. The second
// generation's firmware keeps words 1 and 2 but not the alternate area,
// which takes the image's words. The update verifies the device against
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
const char kSecondKeptWordsHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                                    "[adapter nic0]\nfamily = 40g\nlocation = 0000:5e:00.0\ndevice = 0x37D0\n"
                                    "driver = dorvn\nread_only_seed = 0xA150\nkept_words_seed = 0xA5C3\n";

// An area of SimFw40KeptWordAreas whose kept bits differ in an older table
// of the image's structure.
struct KeptChange {
    std::string area;
    uint16_t keep;
};

// A table structure of the image and how its preservation table differs
// from that of its generation's newest structure (0x4002, or 0x1004 on the
// second generation) in the areas the seed fills.
struct Structure {
    const char *name;
    const char *word; // --structure
    std::vector<KeptChange> changes;
    bool second = false; // of the second generation's adapter (device 0x37D0)
};

// The changes of an older table: those of the next newer one and More.
std::vector<KeptChange> With(std::vector<KeptChange> Base, const std::vector<KeptChange> &More)
{
    Base.insert(Base.end(), More.begin(), More.end());
    return Base;
}

// 0x4001: no EMP section 0x2B whole, its first data word still kept.
const std::vector<KeptChange> k4001 = {{"EMP section 0x2B", 0x0000}};
// 0x4000: nor that word, nor bit 3 of EMP word 0x2A. (Its table keeps
// nothing of module 9's word 7 either, but module 9, pointer 0x4F, is no
// module the update writes on this device: the word stays the device's.)
const std::vector<KeptChange> k4000 =
    With(k4001, {{"EMP section 0x2B word 1", 0x0000}, {"EMP settings word 0x2A", 0x5FE7}});
// 0x3030: 0x4000 without bit 14 of EMP word 0x2A.
const std::vector<KeptChange> k3030 = With(k4000, {{"EMP settings word 0x2A", 0x1FE7}});
// 0x3040 and 0x3010: 0x3030 without bit 5 of EMP word 3 and bit 11 of word 4.
const std::vector<KeptChange> k3040 =
    With(k3030, {{"EMP settings word 0x3", 0x001F}, {"EMP settings word 0x4", 0x07FF}});
// 0x3000 and 0x2010: 0x3040 without bit 4 of EMP word 3, bit 10 of word 4
// and word 1 of module 0x0F's section 6.
const std::vector<KeptChange> k3000 = With(k3040, {{"EMP settings word 0x3", 0x000F},
                                                   {"EMP settings word 0x4", 0x03FF},
                                                   {"module 0x0F section 6 word 1", 0x0000}});
// 0x2003: 0x3000 without EMP section 0x29 and EMP word 0x2A.
const std::vector<KeptChange> k2003 = With(k3000, {{"EMP section 0x29", 0x0000},
                                                   {"EMP section 0x29 word 1", 0x0000},
                                                   {"EMP settings word 0x2A", 0x0000}});
// 0x2002: 0x2003 without the data-low areas 0x01, 0x3D, 0x3F and 0x41 of
// the auto-generated pointers section and module 0x09's word 1.
const std::vector<KeptChange> k2002 = With(k2003, {{"auto-generated pointers area 0x1 word 0", 0x0000},
                                                   {"auto-generated pointers area 0x1 word 2", 0x0000},
                                                   {"auto-generated pointers area 0x3D word 0", 0x0000},
                                                   {"auto-generated pointers area 0x3D word 2", 0x0000},
                                                   {"auto-generated pointers area 0x3F word 0", 0x0000},
                                                   {"auto-generated pointers area 0x3F word 2", 0x0000},
                                                   {"auto-generated pointers area 0x41 word 0", 0x0000},
                                                   {"auto-generated pointers area 0x41 word 2", 0x0000},
                                                   {"module 0x09 word 1", 0x0000}});
// 0x2001: 0x2002 without the areas 0x2F, 0x31, 0x33 and 0x35 of the
// auto-generated pointers section; its records of the areas 0x39 and 0x3B
// lie behind word 0x38 instead.
std::vector<KeptChange> WithoutAreas(std::vector<KeptChange> Base, const std::vector<std::string> &Areas)
{
    for (const std::string &area : Areas) {
        for (int word = 0; word < 4; word++) {
            Base.push_back({"auto-generated pointers area " + area + " word " + std::to_string(word), 0x0000});
        }
    }
    return Base;
}
const std::vector<KeptChange> k2001 = WithoutAreas(k2002, {"0x2F", "0x31", "0x33", "0x35", "0x39", "0x3B"});

// The second generation's older tables: 0x1003 and 0x1002 keep neither
// word 1 of module 0x0F's section 6 nor bit 13 of EMP word 0x2A; 0x1001
// neither bit 4 of word 0x2C.
const std::vector<KeptChange> k1003 = {{"module 0x0F section 6 word 1", 0x0000},
                                       {"EMP settings word 0x2A", 0x1FFF}};
const std::vector<KeptChange> k1001 = With(k1003, {{"word 0x2C", 0x0002}});

const Structure kStructures[] = {
    {"S4002", "0x4002", {}},    {"S4001", "0x4001", k4001}, {"S4000", "0x4000", k4000}, {"S3040", "0x3040", k3040},
    {"S3030", "0x3030", k3030}, {"S3010", "0x3010", k3040}, {"S3000", "0x3000", k3000}, {"S2010", "0x2010", k3000},
    {"S2003", "0x2003", k2003}, {"S2002", "0x2002", k2002}, {"S2001", "0x2001", k2001},
    {"S1004", "0x1004", {}, true}, {"S1003", "0x1003", k1003, true}, {"S1002", "0x1002", k1003, true},
    {"S1001", "0x1001", k1001, true},
};

// A word of the PHY sections that the update gives the image's bits under
// Mask when it crosses Threshold, that is for an image of a structure below
// it (the adapter's is 0x4002): word Word of each section named Section N.
struct CrossingRule {
    const char *section;
    uint32_t word;
    uint16_t mask;
    uint16_t threshold;
};
const CrossingRule kCrossingRules[] = {
    {"PHY capability", 0x0B, 0x0300, 0x2010}, {"PHY capability", 0x02, 0x0002, 0x2010},
    {"PHY capability", 0x03, 0x0001, 0x2010}, {"PHY capability", 0x07, 0x00FF, 0x2010},
    {"PHY capability", 0x07, 0x0C00, 0x4001}, {"PHY capability", 0x08, 0x2000, 0x2010},
    {"PHY capability", 0x0B, 0x0001, 0x3010}, {"PHY capability", 0x08, 0x0400, 0x3010},
    {"PHY capability", 0x08, 0x4000, 0x4000}, {"PHY capability", 0x0B, 0xFC00, 0x4000},
    {"PHY capability", 0x0C, 0xFFFF, 0x4000}, {"PHY mapping", 0x02, 0x00C0, 0x2010},
    {"PHY mapping", 0x02, 0x00C0, 0x4000},    {"PHY mapping", 0x02, 0x0300, 0x4000},
};
constexpr uint32_t kPhySections = 4;

std::string StructureName(const ::testing::TestParamInfo<Structure> &Info) { return Info.param.name; }
// How the test lists name a structure.
void PrintTo(const Structure &S, std::ostream *Out) { *Out << S.word; }

// The image of the other seeds, in the structure's layout word, for the
// structure's generation.
std::vector<std::string> ImageOfOtherSeeds(const Structure &S)
{
    return {"--device",         S.second ? "0x37D0" : "0x1572",
            "--structure",      S.word,
            "--nvm-version",    "0x6002",
            "--read-only-seed", "0x3C07",
            "--kept-words-seed", "0x5A3C"};
}

// The read-only words the update keeps as the device has them: on the
// second generation those its firmware protects (words 0-2; its protected
// sections are the same in the image).
std::vector<uint32_t> KeptReadOnlyWords(const Structure &S, const Nvm &Old)
{
    return S.second ? std::vector<uint32_t>{0, 1, 2} : ReadOnlyWords(Old);
}
// The read-only words that take the image's values: on the second
// generation the PCIe alternate area, which its firmware does not protect.
std::vector<uint32_t> ReadOnlyWordsOfTheImage(const Structure &S, const Nvm &Old)
{
    std::vector<uint32_t> words;
    if (S.second) {
        for (uint32_t w : ReadOnlyWords(Old)) {
            if (w > 2) {
                words.push_back(w);
            }
        }
    }
    return words;
}

// The areas the seed fills, with the kept bits of the structure's table.
std::vector<SimFw40KeptArea> KeptAreasOf(const Structure &S)
{
    std::vector<SimFw40KeptArea> areas = S.second ? SimFw40SecondKeptWordAreas() : SimFw40KeptWordAreas();
    for (const KeptChange &change : S.changes) {
        bool found = false;
        for (SimFw40KeptArea &area : areas) {
            if (area.name == change.area) {
                area.keep = change.keep;
                found = true;
            }
        }
        EXPECT_TRUE(found) << "no area named " << change.area;
    }
    return areas;
}

class DorvKeptWordsRun : public DorvUpdateRun, public ::testing::WithParamInterface<Structure> {
protected:
    DorvKeptWordsRun()
        : DorvUpdateRun(GetParam().second ? kSecondKeptWordsHost : kKeptWordsHost, GetParam().second ? "37D0" : "1572")
    {
    }

    // The word each kept area must hold after the update (the device's bits
    // under the rule's mask, the image's under the rest), in the Shadow RAM
    // bank the update writes (the first; the firmware leaves the other as it
    // was) and in the flash modules; the read-only words the device's.
    static std::map<uint32_t, uint16_t> Expected(const Nvm &Old, const Nvm &Offered)
    {
        std::map<uint32_t, uint16_t> expected;
        for (const SimFw40KeptArea &area : KeptAreasOf(GetParam())) {
            for (uint32_t i = 0; i < area.count; i++) {
                const uint32_t w = area.word + i * area.step;
                expected[w] = static_cast<uint16_t>((Old.Word(w) & area.keep) | (Offered.Word(w) & ~area.keep));
            }
        }
        // The PHY sections' words the update gives the image's bits when it
        // crosses a structure threshold (each section's length word is the
        // word before its "word 1" area); the second generation's tables
        // copy the sections whole.
        const uint16_t structure = static_cast<uint16_t>(std::stoul(GetParam().word, nullptr, 16));
        for (const CrossingRule &rule : kCrossingRules) {
            if (GetParam().second || structure >= rule.threshold) {
                continue;
            }
            for (uint32_t n = 0; n < kPhySections; n++) {
                const std::string name = std::string(rule.section) + " " + std::to_string(n) + " word 1";
                for (const SimFw40KeptArea &area : SimFw40KeptWordAreas()) {
                    if (area.name == name) {
                        const uint32_t w = area.word - 1 + rule.word;
                        expected[w] = static_cast<uint16_t>((expected[w] & ~rule.mask) | (Offered.Word(w) & rule.mask));
                    }
                }
            }
        }
        for (uint32_t w : KeptReadOnlyWords(GetParam(), Old)) {
            expected[w] = Old.Word(w);
        }
        for (uint32_t w : ReadOnlyWordsOfTheImage(GetParam(), Old)) {
            expected[w] = Offered.Word(w);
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

TEST_P(DorvKeptWordsRun, UpdateVerifiesTheDeviceAgainstTheImageWithItsKeptWords)
{
    MakeImage(ImageOfOtherSeeds(GetParam()), kNewerETrack);
    const std::string before = Flash();
    const Nvm old(before);
    const Nvm offered(Image());
    ASSERT_EQ(before.size(), Image().size());
    // Every kept area differs under its mask, so that keeping it is seen.
    for (const SimFw40KeptArea &area : KeptAreasOf(GetParam())) {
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
    for (uint32_t w : KeptReadOnlyWords(GetParam(), old)) {
        if (w == 1 || w == 2) {
            EXPECT_NE(old.Word(w), offered.Word(w)) << "read-only word " << w << " is the image's";
        }
    }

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
    std::string values; // of the first few: the adapter's, the image's, the expected and the written word
    for (const auto &[w, value] : expected) {
        if (now.Word(w) != value) {
            wrong.push_back(2 * w);
            if (wrong.size() <= 8) {
                values += Hex({2 * w}) + ":" + Hex({old.Word(w), offered.Word(w), value, now.Word(w)});
            }
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " kept words not as the rules keep them:" << Hex(wrong) << "\n"
                               << values;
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
TEST_P(DorvKeptWordsRun, AWriteLandedDamagedIsFoundByTheVerification)
{
    MakeImage(ImageOfOtherSeeds(GetParam()), kNewerETrack);
    m_host.SetFault("nic0.write_corrupt", std::to_string(kShadowRamWrites + kModuleWrites / 2));
    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    EXPECT_EQ(6, updated.ExitCode) << updated.Out << updated.Err << log;
    ExpectLines(log, {"Difference found in module ", "Error:   \tFlash update failed.\n"});
    EXPECT_EQ(std::string::npos, log.find("\tFlash update successful.\n")) << log;
}

INSTANTIATE_TEST_SUITE_P(Structures, DorvKeptWordsRun, ::testing::ValuesIn(kStructures), StructureName);

} // namespace
