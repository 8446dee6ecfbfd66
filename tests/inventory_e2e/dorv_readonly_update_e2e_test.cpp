// flashwright end to end on a simulated 40-gigabit adapter whose read-only
// words (words 1 and 2, the PCIe alternate area at word 0x3E) differ from
// the new image's: the update writes the image with the device's read-only
// words in place and verifies the device against exactly that.
#include "dorv_update_host.h"

namespace {

// The adapter's factory NVM and the image fill their read-only words from
// different seeds.
const char kReadOnlyHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                             "[adapter nic0]\nfamily = 40g\nlocation = 0000:5e:00.0\ndevice = 0x1572\n"
                             "driver = dorvn\nread_only_seed = 0xA150\n";
const std::vector<std::string> kImageWithOtherReadOnlyWords = {"--structure", "0x4002", "--nvm-version", "0x6002",
                                                               "--read-only-seed", "0x3C07"};
class DorvReadOnlyUpdateRun : public DorvUpdateRun {
protected:
    DorvReadOnlyUpdateRun() : DorvUpdateRun(kReadOnlyHost) {}
};

// An update whose image carries other read-only words than the device ends
// well: the verification after the write finds the device as written (no
// difference, exit 0), the read-only words keep the device's values in both
// Shadow RAM banks, and every other word is the image's (or one the update
// keeps from the device).
TEST_F(DorvReadOnlyUpdateRun, UpdateKeepsTheDevicesReadOnlyWordsAndVerifiesThem)
{
    MakeImage(kImageWithOtherReadOnlyWords, kNewerETrack);
    const std::string before = Flash();
    const Nvm old(before);
    const Nvm image(Image());
    ASSERT_EQ(before.size(), Image().size());
    ASSERT_EQ(old.Word(kPcieAlternatePointer), image.Word(kPcieAlternatePointer));
    ASSERT_EQ(kReadOnlyAreaWords, old.Word(old.Word(kPcieAlternatePointer))) << "the device has the area";
    ASSERT_EQ(kReadOnlyAreaWords, image.Word(image.Word(kPcieAlternatePointer))) << "the image has the area";

    ProgramRun updated = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, updated.ExitCode) << updated.Out << updated.Err;
    const std::string log = m_work.Read("update.log");
    ExpectLines(log, {"\tFlash verification finished.\n", "\tFlash update successful.\n",
                      "  Updated from 80003A2B to 80003A40\n"});
    EXPECT_EQ(std::string::npos, log.find("Difference found")) << log;
    EXPECT_EQ(std::string::npos, log.find("Flash update failed.")) << log;

    const std::string after = Flash();
    const Nvm now(after);
    EXPECT_EQ("80003A40", now.ETrack());
    EXPECT_EQ("6.02", now.Version());
    uint32_t differing = 0;
    for (uint32_t bank : {0u, kShadowRamBank / 2}) {
        for (uint32_t word : ReadOnlyWords(old)) {
            SCOPED_TRACE(testing::Message() << "bank at word 0x" << std::hex << bank << ", word 0x" << word);
            EXPECT_EQ(old.Word(bank + word), now.Word(bank + word));
            differing += old.Word(bank + word) != image.Word(bank + word) ? 1u : 0u;
        }
    }
    // Words 1 and 2 and the area's body differ in each bank.
    EXPECT_EQ(2 * (2 + kReadOnlyAreaWords), differing) << "the image's read-only words are its own";
    ExpectFieldsKeptAndTheRestTheImages(Image(), before, after);
}

} // namespace

namespace {

// After that update, the inventory compares the device with the image as
// an update would write it (the versions no longer decide): the same image,
// or one whose read-only words are again other ones, leaves nothing to
// update; an image of the same versions that differs in a word the update
// writes still asks for an update.
TEST_F(DorvReadOnlyUpdateRun, InventoryAfterTheUpdateComparesWithTheImageAsWritten)
{
    MakeImage(kImageWithOtherReadOnlyWords, kNewerETrack);
    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err;

    const struct {
        const char *name;
        std::vector<std::string> options;
        int exit;
        const char *action;
        const char *difference; // the first word the comparison finds, if any
    } cases[] = {
        {"the image written", kImageWithOtherReadOnlyWords, 0, "Update Not Available", nullptr},
        {"other read-only words",
         {"--structure", "0x4002", "--nvm-version", "0x6002", "--read-only-seed", "0x5A5A"},
         0,
         "Update Not Available",
         nullptr},
        {"another map version",
         {"--structure", "0x4002", "--nvm-version", "0x6002", "--read-only-seed", "0x3C07", "--map-version", "0x2048"},
         51,
         "Update Required",
         "Difference found at offset 0x29 ["},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MakeImage(c.options, kNewerETrack);
        const std::string log = Inventory(c.exit);
        ExpectLines(log, {"\tETrackId               : 80003A40\n",
                          std::string("\tNVM update             : ") + c.action + "\n"});
        if (c.difference != nullptr) {
            ExpectLines(log, {c.difference});
        } else {
            EXPECT_EQ(std::string::npos, log.find("Difference found")) << log;
        }
    }
}

} // namespace
