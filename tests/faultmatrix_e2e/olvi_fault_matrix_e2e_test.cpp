// The fault matrix of flashwright -u -b on a simulated server-family
// 1-gigabit adapter: one whole update per fault point, the fault injected at
// one SPI page write of the serial EEPROM (write_fail drops it,
// power_cut_write lets it land and then takes the power), or a part that
// does not answer at all (eeprom_silent). The run names the failure and
// ends with a failure exit code; the backup it made first is the old
// EEPROM; then either the EEPROM still is the old one word for word, or a
// second run with a backup keeps that backup and flashwright -r -m MAC
// brings the old EEPROM back from it, after which the inventory offers the
// update again.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../olvi_e2e/olvi_update_host.h"

namespace {

using namespace olvi_e2e;

// Where a point falls among the page writes of a whole update: the first,
// the one in the middle and the last page that the image changes. Each
// changed word is written, and the words of one page in at most one write,
// so the update makes at least as many page writes as there are pages with
// a changed word: every point is reached.
enum class Step { First, Middle, LastChangedPage, Always };

const char *const kStepNames[] = {"First", "Middle", "LastChangedPage", "Always"};

struct OlviFaultPoint {
    const char *kind;
    Step step;
    const char *value; // for Always: the switch's value
    int exitCode;
    const char *line;  // the log's line that names the failure
    bool written;      // the fault comes after the EEPROM was written to
};

void PrintTo(const OlviFaultPoint &Point, std::ostream *Out)
{
    *Out << Point.kind << " " << kStepNames[static_cast<int>(Point.step)];
}

std::string PointName(const ::testing::TestParamInfo<OlviFaultPoint> &Info)
{
    std::string name;
    for (const char *c = Info.param.kind; *c != '\0'; c++) {
        if (*c != '_') {
            name += *c;
        }
    }
    return name + "_" + kStepNames[static_cast<int>(Info.param.step)];
}

// The pages (of PageWords words) holding a word in which the two lists differ.
uint32_t ChangedPages(const std::vector<uint16_t> &Old, const std::vector<uint16_t> &New, uint32_t PageWords)
{
    std::set<uint32_t> pages;
    for (uint32_t w : Differences(Old, New)) {
        pages.insert(w / PageWords);
    }
    return static_cast<uint32_t>(pages.size());
}

class OlviFaultMatrix : public OlviHost, public ::testing::WithParamInterface<OlviFaultPoint> {
protected:
    OlviFaultMatrix() : OlviHost(kQ61) {}
};

TEST_P(OlviFaultMatrix, LeavesTheOldEepromOrIsRestoredAndNamesTheFailure)
{
    const OlviFaultPoint &point = GetParam();
    MakeImage();
    const std::vector<uint16_t> old = Eeprom();
    // 16-address-bit parts program pages of 32 bytes.
    const uint32_t pages = ChangedPages(old, Image(), 16);
    ASSERT_GT(pages, 2u);
    std::string value = point.value != nullptr ? point.value : "";
    if (point.step != Step::Always) {
        const uint32_t step = point.step == Step::First ? 1 : point.step == Step::Middle ? pages / 2 : pages;
        value = std::to_string(step);
    }
    ASSERT_TRUE(m_host.SetFault(std::string("nic0.") + point.kind, value));

    ProgramRun run = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(point.exitCode, run.ExitCode) << run.Out << run.Err;
    EXPECT_EQ(std::string::npos, run.Err.find("Sanitizer")) << run.Err;
    const std::string log = m_work.Read("update.log");
    EXPECT_NE(std::string::npos, log.find(point.line)) << log;
    EXPECT_EQ(std::string::npos, log.find("\tDevice update successful.\n")) << log;
    const bool backedUp = log.find("\tBackup images created.\n") != std::string::npos;
    if (backedUp) {
        EXPECT_EQ(old, Backup()) << "the backup is the old EEPROM";
    }

    ASSERT_TRUE(m_host.SetFault(std::string("nic0.") + point.kind, "off"));
    EXPECT_EQ(point.written, Eeprom() != old) << "the EEPROM is " << (point.written ? "not " : "") << "changed";
    if (Eeprom() != old) {
        ASSERT_TRUE(backedUp) << "the EEPROM changed without a backup:\n" << log;
        EXPECT_NE(std::string::npos, log.find("\tEEPROM update started.\n")) << log;
        // A second run with a backup keeps the backup of the update that did
        // not finish rather than copying the half-written EEPROM over it.
        ProgramRun again = Run({"-u", "-b", "-c", "update.cfg", "-l", "again.log"});
        const std::string againLog = m_work.Read("again.log");
        EXPECT_NE(std::string::npos, againLog.find("kept: the update they were taken for did not finish.\n"))
            << againLog;
        EXPECT_EQ(std::string::npos, againLog.find("\tBackup images created.\n")) << againLog;
        EXPECT_EQ(old, Backup()) << "the backup is still the old EEPROM";
        ProgramRun rollback = Run({"-r", "-m", kPortMac0, "-l", "rollback.log"});
        EXPECT_EQ(0, rollback.ExitCode) << rollback.Out << rollback.Err << m_work.Read("rollback.log");
        const std::vector<uint32_t> differences = Differences(old, Eeprom());
        EXPECT_TRUE(differences.empty()) << "not restored:" << HexList(differences);
    }
    ExpectLines(Inventory(51), {"\tETrackId               : 80000A5C\n", "\tEEPROM update          : Update Required\n"});
}

// A dropped page leaves a word the verification finds different, a power
// cut the rest of the writes unanswered: the EEPROM update fails (exit code
// 6) with the EEPROM partly written. A part that never answers fails the
// run when the adapter is opened (exit code 20), before any backup or write.
constexpr char kUpdateFailed[] = "Error:   \tEEPROM update failed.\n";
constexpr char kNoAccess[] = "Error:   \tCommunication with base driver failed. Please verify base driver presence.\n";
const OlviFaultPoint kPoints[] = {
    {"write_fail", Step::First, nullptr, 6, kUpdateFailed, true},
    {"write_fail", Step::Middle, nullptr, 6, kUpdateFailed, true},
    {"write_fail", Step::LastChangedPage, nullptr, 6, kUpdateFailed, true},
    {"power_cut_write", Step::First, nullptr, 6, kUpdateFailed, true},
    {"power_cut_write", Step::Middle, nullptr, 6, kUpdateFailed, true},
    {"power_cut_write", Step::LastChangedPage, nullptr, 6, kUpdateFailed, true},
    {"eeprom_silent", Step::Always, "high", 20, kNoAccess, false},
};

INSTANTIATE_TEST_SUITE_P(Q61, OlviFaultMatrix, ::testing::ValuesIn(kPoints), PointName);

} // namespace
