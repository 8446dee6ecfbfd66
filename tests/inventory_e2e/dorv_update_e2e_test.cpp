// flashwright end to end on a simulated 40-gigabit adapter, with NVM
// images that simhost image40 builds: the inventory offers the configured
// image.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dorv_nvm_reader.h"
#include "dorv_update_entry.h"
#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

const char kHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                     "[adapter nic0]\nfamily = 40g\nlocation = 0000:5e:00.0\ndevice = 0x1572\ndriver = dorvn\n";
const char kAdapterLine[] = "[00:094:00:00]: 40 Gigabit Ethernet Controller Z35 (1572)\n";

void ExpectLines(const std::string &Text, const std::vector<std::string> &Lines)
{
    for (const std::string &line : Lines) {
        SCOPED_TRACE(line);
        EXPECT_NE(std::string::npos, Text.find(line)) << Text;
    }
}

class DorvUpdateRun : public ::testing::Test {
protected:
    DorvUpdateRun() : m_host(kHost) {}
    void SetUp() override { ASSERT_TRUE(m_host.Ok()) << m_host.Error(); }

    // simhost image40 into the work folder and the configuration entry
    // "update.cfg" naming it with the ETrack ID it carries.
    void MakeImage(const std::vector<std::string> &Options, uint32_t ETrack)
    {
        std::string error;
        ASSERT_TRUE(MakeDorvUpdate(m_work.Path(), ETrack, Options, "0000", &error)) << error;
    }
    ProgramRun Run(const std::vector<std::string> &Arguments)
    {
        return RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, FlashwrightOptions(m_work.Path(), false));
    }
    std::string Flash() const { return ReadFile(m_host.Directory() + "/state/nic0/nvm.bin"); }

    TempSimHost m_host;
    TempDirectory m_work;
};

// A configured image of the factory's structure is offered: the
// preservation records of that structure all resolve against the adapter's
// NVM, so the Shadow RAM inventory finishes and names the image's ETrack ID.
TEST_F(DorvUpdateRun, ConfiguredImageIsOffered)
{
    const Nvm before(Flash());
    MakeImage({"--structure", "0x4002", "--nvm-version", "0x6002"}, 0x80003A40u);
    ProgramRun offered = Run({"-i", "-c", "update.cfg", "-l", "before.log"});
    EXPECT_EQ(51, offered.ExitCode) << offered.Out << offered.Err; // update available
    const std::string log = m_work.Read("before.log");
    EXPECT_EQ(std::string::npos, log.find("failed")) << log;
    ExpectLines(log, {kAdapterLine, "\tShadow RAM inventory finished.\n",
                      "\tETrackId               : " + before.ETrack() + "\n",
                      "\tNVM update             : Update Required\n", "\t  ETrackID             : 80003A40\n"});
    EXPECT_TRUE(before.Lan() == Nvm(Flash()).Lan());
}

// The offered image is written: the update verifies the modules the
// device supports against the image (the Shadow RAM, where the kept words
// and the recomputed checksum live, is not compared) and the next inventory
// names the new ETrack ID with nothing left to update.
TEST_F(DorvUpdateRun, UpdateRunsToTheEnd)
{
    MakeImage({"--structure", "0x4002", "--nvm-version", "0x6002"}, 0x80003A40u);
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
