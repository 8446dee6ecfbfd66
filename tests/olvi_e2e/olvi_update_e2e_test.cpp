// flashwright end to end on a simulated server-family 1-gigabit adapter with
// the newer EEPROM image simhost image1 builds: the inventory offers it; -u
// -b writes it with a backup of the old EEPROM, keeping the adapter's own
// words (its MAC address and every word its preservation table keeps),
// recomputing the checksum and the manageability CRCs and taking every
// other word from the image; the next inventory has nothing to update; -r
// -m MAC puts the old EEPROM back word for word. A malformed EEPROM text
// image, or one too long for the part, is refused before anything is written.
#include <algorithm>

#include "olvi_update_host.h"

namespace {

using namespace olvi_e2e;

constexpr char kOldEtrack[] = "80000A5C";
constexpr char kNewEtrack[] = "80000A71";

TEST_P(OlviUpdateRun, UpdateKeepsTheAdaptersWordsAndRollsBack)
{
    MakeImage();
    const std::vector<uint16_t> old = Eeprom();
    const std::vector<uint16_t> image = Image();
    ASSERT_EQ(m_own, old) << "the adapter starts from its own words";
    ASSERT_EQ(old.size(), image.size()) << "the image has the part's size";
    // The adapter's words are its own, not the image's, so that keeping them is seen.
    for (const Kept &k : m_gen.kept) {
        SCOPED_TRACE("kept record at 0x" + Hex(k.word, 2));
        bool differs = false;
        for (uint32_t w = k.word; w < k.word + k.count; w++) {
            differs = differs || ((old[w] ^ image[w]) & k.mask) != 0;
        }
        EXPECT_TRUE(differs);
    }
    ASSERT_NE(old[kReplacedWord], image[kReplacedWord]);
    std::string why;
    ASSERT_TRUE(SimFw1ManageabilityCrcsRight(m_gen.deviceId, image, &why)) << why;
    ASSERT_FALSE(SimFw1ManageabilityWords(m_gen.deviceId, image).empty()) << "the image carries modules";

    ExpectLines(Inventory(51), {m_gen.adapterLine, std::string("\tETrackId               : ") + kOldEtrack + "\n",
                                "\tEEPROM update          : Update Required\n"});

    ProgramRun updated = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << m_work.Read("update.log");
    ExpectLines(m_work.Read("update.log"), {"\tBackup images created.\n", "\tEEPROM update started.\n"});
    EXPECT_EQ(old, Backup()) << "the backup is the old EEPROM";

    const std::vector<uint16_t> now = Eeprom();
    ASSERT_EQ(old.size(), now.size());
    // Every word is the one its rule gives: the kept bits the device's, the
    // checksums recomputed, the module CRCs right (the verification compares
    // them with the image's, so an image carries them right), the rest the
    // image's.
    std::vector<uint16_t> expected = image;
    for (const Kept &k : m_gen.kept) {
        for (uint32_t w = k.word; w < k.word + k.count; w++) {
            expected[w] = static_cast<uint16_t>((old[w] & k.mask) | (image[w] & ~k.mask));
        }
    }
    expected[kSizeWord] = old[kSizeWord];
    expected[kChecksumWord] = now[kChecksumWord];
    EXPECT_EQ(kChecksumTarget, Sum(now, kChecksumWord)) << "the checksum";
    for (uint32_t section : kPortSections) {
        if (m_gen.portChecksums && section + kChecksumWord < now.size()) {
            SCOPED_TRACE("the checksum of the section at 0x" + Hex(section, 3));
            expected[section + kChecksumWord] = now[section + kChecksumWord];
            const std::vector<uint16_t> words(now.begin() + section, now.begin() + section + kChecksumWord + 1);
            EXPECT_EQ(kChecksumTarget, Sum(words, kChecksumWord));
        }
    }
    EXPECT_TRUE(SimFw1ManageabilityCrcsRight(m_gen.deviceId, now, &why)) << why;
    const std::vector<uint32_t> offending = Differences(expected, now);
    EXPECT_TRUE(offending.empty()) << offending.size() << " words:" << HexList(offending);

    const std::string after = Inventory(0);
    ExpectLines(after, {m_gen.adapterLine, std::string("\tETrackId               : ") + kNewEtrack + "\n",
                        std::string("\tEEPROM Version         : ") + m_gen.newVersion + "\n"});
    EXPECT_EQ(std::string::npos, after.find("Update Required")) << after;

    ProgramRun rollback = Run({"-r", "-m", kPortMac0, "-l", "rollback.log"});
    EXPECT_EQ(0, rollback.ExitCode) << rollback.Out << rollback.Err << m_work.Read("rollback.log");
    const std::vector<uint32_t> differences = Differences(old, Eeprom());
    EXPECT_TRUE(differences.empty()) << "not restored:" << HexList(differences);
}

// Images the update must refuse are refused before the EEPROM is touched,
// the run naming the failure by its exit code and message: EEPROM text the
// update library cannot read (exit code 1), and an image longer than the
// part whose words above the part's size are not 0xFFFF padding (exit code
// 6; the words would not fit, and its verification could never pass).
TEST_P(OlviUpdateRun, RefusedImagesLeaveTheEepromAsItWas)
{
    MakeImage();
    const std::string good = m_work.Read("olvi.eep");
    const size_t secondLine = good.find('\n') + 1;
    const std::string loadFailed = "Error:   Failed to load olvi.eep. Please verify if the file is valid.\n";
    const struct {
        const char *name;
        std::string text;
        int exitCode;
        std::string line;
    } cases[] = {
        {"a word that is not hexadecimal", "ZZZZ" + good.substr(4), 1, loadFailed},
        {"a word of five digits", good.substr(0, secondLine) + "12345" + good.substr(secondLine + 4), 1, loadFailed},
        {"two blanks between words", good.substr(0, 4) + "  " + good.substr(5), 1, loadFailed},
        {"a line of text", "EEPROM image\n" + good, 1, loadFailed},
        {"twice the part's size", good + good, 6,
         "Error:   Verification failed: Buffer isn't padded with 0xFF's above Device EEPROM size.\n"},
    };
    const std::vector<uint16_t> before = Eeprom();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(ImagePath(), std::ios::binary | std::ios::trunc) << c.text;
        ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
        EXPECT_EQ(c.exitCode, run.ExitCode) << run.Out << run.Err;
        const std::string log = m_work.Read("update.log");
        EXPECT_NE(std::string::npos, log.find(c.line)) << log;
        EXPECT_EQ(std::string::npos, log.find("EEPROM update successful.")) << log;
        EXPECT_EQ(before, Eeprom()) << "the EEPROM changed";
    }
}

// simhost image1 makes images only for adapters that carry a serial EEPROM,
// and its image has the adapter's part size, the newer version and ETrack
// ID, a valid checksum and right module CRCs.
TEST_P(OlviUpdateRun, SimhostBuildsAValidNewerImage)
{
    MakeImage({"--version", "0x2350", "--etrack", "0x80001234"});
    const std::vector<uint16_t> image = Image();
    ASSERT_EQ(m_own.size(), image.size());
    EXPECT_EQ(0x2350, image[5]);
    EXPECT_EQ(0x1234, image[0x42]);
    EXPECT_EQ(0x8000, image[0x43]);
    EXPECT_EQ(kChecksumTarget, Sum(image, kChecksumWord));
    std::string why;
    EXPECT_TRUE(SimFw1ManageabilityCrcsRight(m_gen.deviceId, image, &why)) << why;
    ExpectLines(m_work.Read("update.cfg"),
                {"DEVICE: " + Hex(m_gen.deviceId, 4) + "\n", "EEP IMAGE: olvi.eep\n", "EEPID: 80001234\n"});
    // A module word changed (the last word of the last module) is a CRC the
    // checker finds wrong.
    std::vector<uint16_t> broken = image;
    const std::vector<uint32_t> covered = SimFw1ManageabilityWords(m_gen.deviceId, image);
    ASSERT_FALSE(covered.empty());
    broken[*std::max_element(covered.begin(), covered.end())] ^= 0x0100;
    EXPECT_FALSE(SimFw1ManageabilityCrcsRight(m_gen.deviceId, broken, &why));

    ProgramRun bin = RunProgram(KEP_TEST_SIMHOST, {"image1", m_work.Path() + "/olvi.bin", "--host", m_host.Directory(),
                                                   "--version", "0x2350", "--etrack", "0x80001234", "--bin"});
    ASSERT_EQ(0, bin.ExitCode) << bin.Err;
    EXPECT_EQ(SimFw1EepromBytes(image), m_work.Read("olvi.bin"));
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        int exitCode;
    } refused[] = {
        {"an adapter the host does not have", {"--adapter", "nic9"}, 1},
        {"a text image with a configuration entry in binary form", {"--bin", "--config", "x.cfg"}, 2},
        {"a version of 0", {"--version", "0"}, 2},
        {"an option without its value", {"--etrack"}, 2},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> arguments = {"image1", m_work.Path() + "/other.eep", "--host", m_host.Directory()};
        arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
        ProgramRun run = RunProgram(KEP_TEST_SIMHOST, arguments);
        EXPECT_EQ(r.exitCode, run.ExitCode) << run.Err;
        EXPECT_FALSE(m_work.Exists("other.eep"));
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, OlviUpdateRun, ::testing::Values(&kQ61, &kQ73), PrintName);

} // namespace
