// flashwright end to end on a simulated 40-gigabit adapter, with NVM
// images that simhost image40 builds: the inventory offers the configured
// image.
#include "default_host_sample.h"
#include "dorv_update_host.h"

namespace {

// A configured image of the factory's structure is offered: the
// preservation records of that structure all resolve against the adapter's
// NVM, so the Shadow RAM inventory finishes and names the image's ETrack ID.
TEST_F(DorvUpdateRun, ConfiguredImageIsOffered)
{
    const Nvm before(Flash());
    MakeImage(kNewerImage, kNewerETrack);
    ProgramRun offered = Run({"-i", "-c", "update.cfg", "-l", "before.log"});
    EXPECT_EQ(51, offered.ExitCode) << offered.Out << offered.Err; // update available
    const std::string log = m_work.Read("before.log");
    EXPECT_EQ(std::string::npos, log.find("failed")) << log;
    ExpectLines(log, {kAdapterLine, "\tShadow RAM inventory finished.\n",
                      "\tETrackId               : " + before.ETrack() + "\n",
                      "\tNVM update             : Update Required\n", "\t  ETrackID             : 80003A40\n"});
    EXPECT_TRUE(before.Lan() == Nvm(Flash()).Lan());
}

// The offered image is written with a backup: the next inventory (log and
// XML report) shows the image's versions and the adapter's own MAC
// addresses, PBA and VPD, which the NVM still holds; every other word of the
// flash is the image's. -r restores the adapter from the backup.
TEST_F(DorvUpdateRun, UpdateKeepsTheAdaptersFieldsAndRollsBack)
{
    MakeImage(kNewerImage, kNewerETrack);
    const std::string before = Flash();
    const Nvm old(before);
    ASSERT_EQ(before.size(), Image().size());
    ProgramRun inventoried = Run({"-i", "-c", "update.cfg", "-l", "before.log", "-o", "before.xml"});
    EXPECT_EQ(51, inventoried.ExitCode) << inventoried.Out << inventoried.Err;
    ExpectLines(m_work.Read("before.xml"),
                {"\t\t<Module type=\"NVM\" version=\"" + old.ETrack() + "\" update=\"1\">\n"});

    UpdateWithBackupAndExpect(old, before);
    if (HasFatalFailure()) {
        return;
    }

    const std::string after = Flash();
    const Nvm now(after);
    EXPECT_EQ("6.02", now.Version());
    EXPECT_EQ("80003A40", now.ETrack());
    EXPECT_EQ(0u, old.Word(kOriginalETrackWord) | old.Word(kOriginalETrackWord + 1));
    EXPECT_EQ(old.ETrack(), Nvm::Hex(static_cast<uint32_t>(now.Word(kOriginalETrackWord + 1)) << 16 |
                                         now.Word(kOriginalETrackWord),
                                     8));
    ExpectFieldsKeptAndTheRestTheImages(Image(), before, after);

    ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after.log", "-o", "after.xml"});
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    ExpectLines(m_work.Read("after.log"),
                {kAdapterLine, "\tLAN MAC                : " + old.Lan() + "\n",
                 "\tAlt MAC                : 000000000000\n", "\tSAN MAC                : " + old.San() + "\n",
                 "\tETrackId               : 80003A40\n", "\tNVM Version            : 6.02(6.02)\n",
                 "\tPBA                    : " + old.Pba() + "\n", "\tVPD status             : Valid\n",
                 "\t  checksum             : Valid\n", "\tNVM update             : Update Not Available\n"});
    ExpectLines(m_work.Read("after.xml"),
                {"\t\t<Module type=\"NVM\" version=\"80003A40\" update=\"0\">\n",
                 "\t\t\t<VPDField type=\"Readable\" key=\"SN\">" + old.VpdField("SN") + "</VPDField>\n",
                 "\t\t\t<MAC address=\"" + old.Lan() + "\">\n", "\t\t\t<SAN address=\"" + old.San() + "\">\n",
                 "PBA=\"" + old.Pba() + "\""});

    RollBackAndExpect(old.Lan(), "80003A40", old.ETrack(), before);
}

// The offered image is written: the update verifies the modules the
// device supports against the image (the Shadow RAM, where the kept words
// and the recomputed checksum live, is not compared) and the next inventory
// names the new ETrack ID with nothing left to update.
TEST_F(DorvUpdateRun, UpdateRunsToTheEnd)
{
    MakeImage(kNewerImage, kNewerETrack);
    ProgramRun updated = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, updated.ExitCode) << updated.Out << updated.Err;
    ExpectLines(m_work.Read("update.log"), {"\tFlash verification finished.\n", "\tFlash update successful.\n",
                                             "  Updated from 80003A2B to 80003A40\n"});
    ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after.log"});
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    ExpectLines(m_work.Read("after.log"), {"\tETrackId               : 80003A40\n",
                                            "\tNVM update             : Update Not Available\n"});
}

} // namespace

namespace {

// The README's sample on a fresh default host: the table offers its four
// adapters their newer images, one update run writes them all, and the
// table then shows them up to date with the new versions. The 1-gigabit
// adapter's EEPROM is written by the module's image writer: until that is
// built its update fails and the run ends with the update's error.
TEST(DorvSampleRun, DefaultHostUpdatesEveryAdapterFromTheSample)
{
    TempDirectory work;
    std::string error;
    ASSERT_TRUE(MakeDefaultHostSample(work, &error)) << error;
    ExpectLines(work.Read("sample/romsmith.cfg"),
                {"DEVICE: 1592\n", "NVM IMAGE: sivo0_4.50.bin\n", "DEVICE: 1572\n", "NVM IMAGE: dorv0_6.02.bin\n",
                 "EEPID: 80003A40\n", "DEVICE: 1528\n", "NVM IMAGE: tesk0_1.57.bin\n", "EEPID: 80001A40\n",
                 "DEVICE: 1EF0\n", "EEP IMAGE: olvi0_2.02.eep\n", "EEPID: 80000A71\n"});
    ProgramOptions options = FlashwrightOptions(work.Path(), false);
    options.UnsetVariables.push_back("KEP_SIMHOST");
    options.SetVariables.push_back({"XDG_STATE_HOME", work.Path() + "/state"});
    options.Input = "X\n\n";
    const std::string sample = work.Path() + "/sample/";
    ProgramRun offered = RunProgram(KEP_TEST_FLASHWRIGHT, {"-a", sample}, options);
    EXPECT_EQ(51, offered.ExitCode) << offered.Out << offered.Err;
    ExpectLines(offered.Out, {"02) 40 Gigabit Ethernet Controller Z35  6.01(6.01)   1572 00:094 Update        \n",
                              "    (1572)                                                       available     \n",
                              "03) 10 Gigabit Ethernet Controller J46  1.56(1.38)   1528 00:175 Update        \n",
                              "04) Gigabit Ethernet Controller Q61     2.01(2.01)   1EF0 00:216 Update        \n"});

    // The first run created the default host; its waits run on the virtual
    // clock from here on, so that the update takes no minutes of real time.
    UseVirtualClockOnDefaultHost(work);
    ASSERT_FALSE(HasFatalFailure());

    options.Input.clear();
    ProgramRun updated = RunProgram(KEP_TEST_FLASHWRIGHT, {"-u", "-b", "-a", sample}, options);
    EXPECT_EQ(0, updated.ExitCode) << updated.Out << updated.Err;
    EXPECT_TRUE(work.Exists("sample/001B21D80000/001B21D80000.eep")) << "the old EEPROM is backed up";

    options.Input = "X\n\n";
    ProgramRun next = RunProgram(KEP_TEST_FLASHWRIGHT, {"-a", sample}, options);
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    ExpectSampleTableUpToDate(next.Out);
    ExpectLines(next.Out, {"Tool execution completed with the following status: All operations completed "
                           "successfully.\n"});
}

} // namespace
