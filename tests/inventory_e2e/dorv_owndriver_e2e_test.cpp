// flashwright on the own-driver road (-debug_mox_driver) of a simulated
// 40-gigabit adapter whose BAR0 exposes its flash: the update runs to the
// end, the next inventory shows the image's versions, and the adapter's NVM
// holds byte for byte what the same update leaves on the base-driver road.
#include <sys/stat.h>

#include <fstream>

#include "dorv_update_host.h"

namespace {

// The same adapter on both hosts (its factory NVM derives from its
// location); the own-driver host has the tool's kernel access driver.
const char kOwnDriverHost[] = "[host]\nuid = 0\nvirtual_clock = yes\ndrivers = revazoza64e\n"
                              "[adapter nic0]\nfamily = 40g\nlocation = 0000:5e:00.0\ndevice = 0x1572\n"
                              "driver = dorvn\nproc_listed = yes\n";

class DorvOwnDriverRun : public DorvUpdateRun {
protected:
    DorvOwnDriverRun() : m_own(kOwnDriverHost) {}
    void SetUp() override
    {
        DorvUpdateRun::SetUp();
        ASSERT_TRUE(m_own.Ok()) << m_own.Error();
        // The driver's module file, which each run loads again (the run
        // before unloaded it).
        ASSERT_EQ(0, mkdir(m_own.RootPath("/var/log/vmware").c_str(), 0755));
        std::ofstream module(m_own.RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary);
        module << "\x7F" "ELF";
        ASSERT_TRUE(module.good());
    }
    // flashwright on one of the hosts, in its own work folder (each run
    // leaves its backup there under the adapter's MAC address).
    ProgramRun RunOn(const TempSimHost &Host, const std::vector<std::string> &Arguments)
    {
        ProgramOptions options = FlashwrightOptions(&Host == &m_own ? m_work.Path() : m_baseWork.Path(), false);
        options.SetVariables.push_back({"KEP_SIMHOST", Host.Directory()});
        return RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, options);
    }
    ProgramRun RunOwn(const std::vector<std::string> &Arguments)
    {
        std::vector<std::string> arguments = {"-debug_mox_driver"};
        arguments.insert(arguments.end(), Arguments.begin(), Arguments.end());
        return RunOn(m_own, arguments);
    }
    std::string OwnFlash() const { return ReadFile(m_own.Directory() + "/state/nic0/nvm.bin"); }

    TempSimHost m_own;
    TempDirectory m_baseWork;
};

TEST_F(DorvOwnDriverRun, UpdateLeavesTheSameNvmAsTheBaseDriverRoad)
{
    MakeImage(kNewerImage, kNewerETrack);
    std::string error;
    ASSERT_TRUE(MakeDorvUpdate(m_baseWork.Path(), kNewerETrack, kNewerImage, "0000", &error)) << error;
    ASSERT_EQ(Image(), m_baseWork.Read("dorv.bin"));
    ProgramRun offered = RunOwn({"-i", "-c", "update.cfg", "-l", "own-before.log"});
    EXPECT_EQ(51, offered.ExitCode) << offered.Out << offered.Err;
    ExpectLines(m_work.Read("own-before.log"), {kAdapterLine, "\tNVM update             : Update Required\n"});
    ProgramRun listed = RunOn(m_host, {"-i", "-c", "update.cfg", "-l", "base-before.log"});
    EXPECT_EQ(51, listed.ExitCode) << listed.Out << listed.Err;
    ASSERT_TRUE(OwnFlash() == Flash()) << "the two hosts' adapters start from different NVMs";

    ProgramRun own = RunOwn({"-u", "-b", "-c", "update.cfg", "-l", "own-update.log"});
    EXPECT_EQ(0, own.ExitCode) << own.Out << own.Err << m_work.Read("own-update.log");
    ExpectLines(m_work.Read("own-update.log"), {"\tFlash update successful.\n"});
    ProgramRun base = RunOn(m_host, {"-u", "-b", "-c", "update.cfg", "-l", "base-update.log"});
    EXPECT_EQ(0, base.ExitCode) << base.Out << base.Err << m_baseWork.Read("base-update.log");

    const std::string ownNvm = OwnFlash();
    const std::string baseNvm = Flash();
    ASSERT_EQ(baseNvm.size(), ownNvm.size());
    size_t first = 0;
    while (first < ownNvm.size() && ownNvm[first] == baseNvm[first]) {
        first++;
    }
    EXPECT_EQ(ownNvm.size(), first) << "first difference at 0x" << std::hex << first;
    EXPECT_EQ("80003A40", Nvm(ownNvm).ETrack());

    ProgramRun next = RunOwn({"-i", "-c", "update.cfg", "-l", "own-after.log"});
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    ExpectLines(m_work.Read("own-after.log"), {"\tETrackId               : 80003A40\n",
                                                "\tNVM update             : Update Not Available\n"});
}

} // namespace
