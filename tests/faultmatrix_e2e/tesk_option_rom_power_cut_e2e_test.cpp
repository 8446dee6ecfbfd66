// A J46 update whose power goes right after its first write: the update
// writes the option ROM first, into its own area, so the cut leaves that
// area erased but for one page while the Shadow RAM still reads valid. The
// next inventory finds no option ROM it can read and takes its update as
// due, so flashwright -r -m MAC writes the backup's flash and then the
// option ROM it holds once more; the rollback must end successfully with
// the device holding the old flash byte for byte (but for the free space
// the module road cannot give back), its option ROM first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../tesk_e2e/tesk_update_host.h"

namespace {

using namespace tesk_e2e;

constexpr int kOptionRom = 0; // of the generation's module list

class J46PowerCutAtTheFirstWrite : public J46UpdateRun {};

TEST_F(J46PowerCutAtTheFirstWrite, RollbackRestoresTheOptionRomAndSucceeds)
{
    ProgramRun made = RunProgram(KEP_TEST_SIMHOST, {"image10", m_work.Path() + "/tesk.bin", "--host",
                                                    m_host.Directory(), "--config", m_work.Path() + "/update.cfg"});
    ASSERT_EQ(0, made.ExitCode) << made.Err;
    const std::string before = Flash();
    ASSERT_TRUE(m_host.SetFault("nic0.power_cut_write", "1"));
    ProgramRun cut = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_NE(0, cut.ExitCode) << cut.Out << cut.Err;
    ASSERT_TRUE(m_host.SetFault("nic0.power_cut_write", "off"));

    // What the cut left: the option ROM's area erased past its first page,
    // both Shadow RAMs as they were.
    const std::string afterCut = Flash();
    const FlashView old(before.substr(kFlashBase), kJ46);
    const FlashView left(afterCut.substr(kFlashBase), kJ46);
    ASSERT_FALSE(old.Module(kOptionRom) == left.Module(kOptionRom)) << "the cut left the option ROM whole";
    ASSERT_TRUE(before.substr(0, kJ46.bankBytes) == afterCut.substr(0, kJ46.bankBytes));
    ASSERT_TRUE(before.substr(kFlashBase, 2 * kJ46.bankBytes) == afterCut.substr(kFlashBase, 2 * kJ46.bankBytes));

    ProgramRun rollback = Run({"-r", "-m", kPortMac0, "-l", "rollback.log"});
    const std::string log = m_work.Read("rollback.log");
    EXPECT_EQ(0, rollback.ExitCode) << rollback.Out << rollback.Err << log;
    EXPECT_EQ(std::string::npos, rollback.Err.find("Sanitizer")) << rollback.Err;
    ExpectLines(log, {"\tFlash update successful.\n", "\tOROM update successful.\n", "\tDevice update successful.\n"});
    const std::string after = Flash();
    EXPECT_TRUE(old.Module(kOptionRom) == FlashView(after.substr(kFlashBase), kJ46).Module(kOptionRom))
        << "the option ROM is not the backup's";
    const std::vector<std::string> differences = RollbackDifferences(before, after, kJ46, true);
    EXPECT_TRUE(differences.empty()) << "not restored:" << Joined(differences);
}

} // namespace
