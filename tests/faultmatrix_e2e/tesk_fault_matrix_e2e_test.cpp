// The fault matrix of flashwright -u -b on a simulated J46 and a J47
// adapter: one whole update per fault point, the fault injected at one erase
// or write of the flash road (J46: FLA sector erases and the serial flash's
// erases and page programs; J47: the host interface's erase and write
// commands), a flash that stays busy or an NVM that does not answer (J46),
// or a host interface that is busy or does not answer (J47). The run names
// the failure and ends with a failure exit code; the backup it made first
// is the old flash; then either the flash still is the old one byte for
// byte, or a second run with a backup keeps that backup and flashwright -r
// -m MAC brings the old flash back from it,
// byte for byte but for the free space the module road cannot give back
// (the FPA the module writes go through and the Shadow RAM bank that is not
// valid; where a module and the FPA exchanged their areas, both areas and
// their pointer words, the modules then compared by content), after which
// the inventory offers the update again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../tesk_e2e/tesk_update_host.h"
#include "fault_points.h"

namespace {

using namespace tesk_e2e;

struct TeskFaultPoint {
    const Generation *gen;
    const char *kind;
    const char *value; // the switch's value: a step, a count or "always"
    // Whether a second run with a backup follows a run that changed the
    // flash (J46, bit-banged and slow, only on a few of its points).
    bool rerun = true;
};

void PrintTo(const TeskFaultPoint &Point, std::ostream *Out)
{
    *Out << Point.gen->name << " " << Point.kind << " = " << Point.value;
}

std::string PointName(const ::testing::TestParamInfo<TeskFaultPoint> &Info)
{
    std::string name = std::string(Info.param.gen->name) + "_";
    for (const char *c = Info.param.kind; *c != '\0'; c++) {
        if (*c != '_') {
            name += *c;
        }
    }
    return name + "_" + Info.param.value;
}

class TeskFaultMatrix : public SimUpdateRun, public ::testing::WithParamInterface<TeskFaultPoint> {
protected:
    TeskFaultMatrix() : SimUpdateRun(HostTextOf()), m_gen(*GetParam().gen) {}
    static const char *HostTextOf()
    {
        static thread_local std::string text;
        text = HostText(*GetParam().gen);
        return text.c_str();
    }
    const Generation &m_gen;
};

TEST_P(TeskFaultMatrix, LeavesTheOldFlashOrIsRestoredAndNamesTheFailure)
{
    const TeskFaultPoint &point = GetParam();
    {
        ProgramRun made = RunProgram(KEP_TEST_SIMHOST, {"image10", m_work.Path() + "/tesk.bin", "--host",
                                                        m_host.Directory(), "--config", m_work.Path() + "/update.cfg"});
        ASSERT_EQ(0, made.ExitCode) << made.Err;
    }
    const std::string before = Flash();
    const std::string oldFlash = before.substr(kFlashBase);
    const std::string oldEtrack = FlashView(oldFlash, m_gen).ETrack();
    ASSERT_TRUE(m_host.SetFault(std::string("nic0.") + point.kind, point.value));

    ProgramRun run = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_NE(0, run.ExitCode) << run.Out << run.Err;
    EXPECT_EQ(std::string::npos, run.Err.find("Sanitizer")) << run.Err;
    const std::string log = m_work.Read("update.log");
    EXPECT_NE(std::string::npos, log.find("Error:")) << log;
    EXPECT_EQ(std::string::npos, log.find("\tDevice update successful.\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("  Updated from")) << log;
    const bool backedUp = log.find("\tBackup images created.\n") != std::string::npos;
    if (backedUp) {
        EXPECT_TRUE(oldFlash == m_work.Read(std::string(kBackupFolder) + "/" + kBackupFolder + ".bin"))
            << "the backup is the old flash";
    }

    ASSERT_TRUE(m_host.SetFault(std::string("nic0.") + point.kind, "off"));
    if (Flash() != before) {
        ASSERT_TRUE(backedUp) << "the flash changed without a backup:\n" << log;
        if (point.rerun) {
            // A second run with a backup keeps the backup of the update that
            // did not finish rather than copying the half-written flash over it.
            ProgramRun again = Run({"-u", "-b", "-c", "update.cfg", "-l", "again.log"});
            const std::string againLog = m_work.Read("again.log");
            EXPECT_NE(std::string::npos, againLog.find("kept: the update they were taken for did not finish.\n"))
                << againLog;
            EXPECT_TRUE(oldFlash == m_work.Read(std::string(kBackupFolder) + "/" + kBackupFolder + ".bin"))
                << "the backup is still the old flash";
        }
        ProgramRun rollback = Run({"-r", "-m", kPortMac0, "-l", "rollback.log"});
        EXPECT_EQ(0, rollback.ExitCode) << rollback.Out << rollback.Err << m_work.Read("rollback.log");
        const std::vector<std::string> differences = RollbackDifferences(before, Flash(), m_gen, true);
        EXPECT_TRUE(differences.empty()) << "not restored:" << Joined(differences);
    }
    ExpectLines(Inventory(51), {"\tETrackId               : " + oldEtrack + "\n",
                                "\tNVM update             : Update Required\n"});
}

// The steps of each road as its switches count them, of a whole update of
// the factory flash (J46: 190 FLA sector erases and 3040 page programs,
// the option ROM's in its own area first, then the PHY module's there from
// erase 63 and write 993 on, then the firmware module's through the FPA
// from erase 127 and write 2017 on; J47: 66 host-interface erases and 768
// writes). A refused erase or write must hit bytes the image changes (a
// module's tail and the FPA are erased already), so J46, which runs
// bit-banged and slowly, takes a module's first of each; J47 also its last.
// A J46 NVM that does not answer stops the run before anything is written.
const TeskFaultPoint kJ46Points[] = {
    {&kJ46, "erase_fail", "1", false},  {&kJ46, "erase_fail", "63", false}, {&kJ46, "write_fail", "1", false},
    {&kJ46, "write_fail", "2017"},      {&kJ46, "power_cut_erase", "100", false}, {&kJ46, "power_cut_write", "1500"},
    {&kJ46, "flash_busy", "always"},       {&kJ46, "eeprom_silent", "high"},
};
const TeskFaultPoint kJ47Points[] = {
    {&kJ47, "erase_fail", "1"},        {&kJ47, "erase_fail", "33"},       {&kJ47, "erase_fail", "66"},
    {&kJ47, "write_fail", "1"},        {&kJ47, "write_fail", "384"},      {&kJ47, "write_fail", "768"},
    {&kJ47, "power_cut_erase", "1"},   {&kJ47, "power_cut_erase", "66"},  {&kJ47, "power_cut_write", "1"},
    {&kJ47, "power_cut_write", "384"}, {&kJ47, "power_cut_write", "768"}, {&kJ47, "hi_busy", "1000000"},
    {&kJ47, "hi_no_answer", "1000000"},
};

// J47EM_A runs the J47 road at its moved registers, without a PHY module:
// the first and a middle erase and write of it.
const TeskFaultPoint kJ47EmAPoints[] = {
    {&kJ47EmA, "erase_fail", "1"},      {&kJ47EmA, "write_fail", "1"},        {&kJ47EmA, "write_fail", "256"},
    {&kJ47EmA, "power_cut_erase", "1"}, {&kJ47EmA, "power_cut_write", "256"}, {&kJ47EmA, "hi_no_answer", "1000000"},
};

INSTANTIATE_TEST_SUITE_P(J46, TeskFaultMatrix, ::testing::ValuesIn(kJ46Points), PointName);
INSTANTIATE_TEST_SUITE_P(J47, TeskFaultMatrix, ::testing::ValuesIn(kJ47Points), PointName);
INSTANTIATE_TEST_SUITE_P(J47EM_A, TeskFaultMatrix, ::testing::ValuesIn(kJ47EmAPoints), PointName);

} // namespace
