// flashwright end to end on a simulated second-generation 40-gigabit adapter
// (device 0x37D0, MAC type 0x50003) with its own inventory and flash
// update: the inventory, an update with a backup that keeps the adapter's
// own fields, the next inventory, the rollback, and a refused image.
#include "dorv_update_host.h"

namespace {

const char kYthHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                        "[adapter nic0]\nfamily = 40g\nlocation = 0000:5e:00.0\ndevice = 0x37D0\ndriver = dorvn\n";
const char kYthAdapterLine[] = "[00:094:00:00]: 40 Gigabit Ethernet Controller Z37 (37D0)\n";
// The factory's structure of this generation, one NVM version and its
// ETrack ID newer.
const std::vector<std::string> kYthNewerImage = {"--device", "0x37D0", "--structure", "0x1004", "--nvm-version",
                                                 "0x6002"};

class DorvYthRun : public DorvUpdateRun {
protected:
    DorvYthRun() : DorvUpdateRun(kYthHost, "37D0") {}
};

// The plain inventory finds the flash (its size comes from probing through
// the driver) and so reads every field the NVM holds: the PBA and the NVM
// locations behind pointers, the option ROM area; it ends without error.
TEST_F(DorvYthRun, InventoryShowsTheAdaptersFields)
{
    const Nvm nvm(Flash());
    ProgramRun run = Run({"-i", "-l", "inventory.log", "-o", "inventory.xml"});
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
    const std::string log = m_work.Read("inventory.log");
    EXPECT_EQ(std::string::npos, log.find("N/A")) << log;
    ExpectLines(log, {kYthAdapterLine, "\tLAN MAC                : " + nvm.Lan() + "\n",
                      "\tSAN MAC                : " + nvm.San() + "\n", "\tETrackId               : 80003A2B\n",
                      "\tNVM Version            : 6.01(6.01)\n", "\tPBA                    : H58920-005\n",
                      "\tVPD status             : Valid\n", "\t  checksum             : Valid\n"});
    ExpectLines(m_work.Read("inventory.xml"), {"PBA=\"H58920-005\""});
}

// The configured image is offered, written with a backup and kept: the next
// inventory shows the image's versions and the adapter's own MAC addresses,
// PBA and VPD, which the NVM bytes still hold; every other word of the
// flash is the image's. -r restores the adapter from the backup.
TEST_F(DorvYthRun, UpdateKeepsTheAdaptersFieldsAndRollsBack)
{
    MakeImage(kYthNewerImage, kNewerETrack);
    const std::string before = Flash();
    const Nvm old(before);
    ASSERT_EQ(before.size(), Image().size());
    const std::string offered = Inventory(51); // update available
    ExpectLines(offered, {kYthAdapterLine, "\tNVM update             : Update Required\n",
                          "\t  ETrackID             : 80003A40\n"});

    UpdateWithBackupAndExpect(old, before);
    if (HasFatalFailure()) {
        return;
    }
    ExpectLines(m_work.Read("update.log"), {"\tFlash update successful.\n"});

    const std::string after = Flash();
    const Nvm now(after);
    EXPECT_EQ("6.02", now.Version());
    EXPECT_EQ("80003A40", now.ETrack());
    ExpectFieldsKeptAndTheRestTheImages(Image(), before, after);

    ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after.log"});
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    ExpectLines(m_work.Read("after.log"),
                {kYthAdapterLine, "\tLAN MAC                : " + old.Lan() + "\n",
                 "\tSAN MAC                : " + old.San() + "\n", "\tETrackId               : 80003A40\n",
                 "\tNVM Version            : 6.02(6.02)\n", "\tPBA                    : " + old.Pba() + "\n",
                 "\tVPD status             : Valid\n", "\t  checksum             : Valid\n",
                 "\tNVM update             : Update Not Available\n"});

    RollBackAndExpect(old.Lan(), "80003A40", old.ETrack(), before);
}

// An image made for this device without naming a structure has the
// structure of its generation, as the adapter's own NVM, and is offered.
TEST_F(DorvYthRun, ImageWithoutAStructureHasTheGenerationsOwn)
{
    MakeImage({"--device", "0x37D0", "--nvm-version", "0x6002"}, kNewerETrack);
    EXPECT_EQ(Nvm(Flash()).Word(0x2B), Nvm(Image()).Word(0x2B));
    EXPECT_EQ(0x1004u, Nvm(Image()).Word(0x2B));
    ExpectLines(Inventory(51), {kYthAdapterLine, "\tNVM update             : Update Required\n"});
}

// Images the adapter must refuse leave the flash as it was, byte for byte:
// an image of another device (exit 28) and an image of a structure the
// tool has no rules for on this generation, the first generation's (21).
TEST_F(DorvYthRun, RefusedImagesLeaveTheFlashAsItWas)
{
    const struct {
        const char *name;
        std::vector<std::string> options;
        int exitCode;
    } cases[] = {
        {"image of another device", {"--device", "0x37D1", "--structure", "0x1004"}, 28},
        {"structure of the first generation", {"--device", "0x37D0", "--structure", "0x4002"}, 21},
    };
    const std::string before = Flash();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--nvm-version", "0x6002"});
        MakeImage(options, kNewerETrack);
        ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
        EXPECT_EQ(c.exitCode, run.ExitCode) << run.Out << run.Err;
        const std::string log = m_work.Read("update.log");
        EXPECT_EQ(std::string::npos, log.find("Updated from")) << log;
        EXPECT_TRUE(before == Flash());
    }
}

} // namespace
