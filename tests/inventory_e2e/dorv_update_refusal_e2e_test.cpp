// flashwright -u on a simulated 40-gigabit adapter with images it must
// refuse, and with firmware faults during the writes: a refused image
// leaves the flash as it was, byte for byte; a fault leaves the adapter
// either untouched or restorable by -r from the backup the update made.
#include <ostream>

#include "dorv_update_host.h"

namespace {

// Raises the device's minimal security revision of the EMP image (Shadow
// RAM word 0x66, low half) to Revision in both Shadow RAM copies, keeping
// each copy's checksum (word 0x3F) right.
std::string WithMinimalEmpRevision(std::string Flash, uint16_t Revision)
{
    constexpr uint32_t kEmpMinimalRevisionLow = 0x66;
    constexpr uint32_t kChecksum = 0x3F;
    for (uint32_t bank : {0x00000u, 0x10000u}) {
        const Nvm nvm(Flash.substr(bank, 0x10000));
        const uint16_t old = nvm.Word(kEmpMinimalRevisionLow);
        const uint16_t checksum = static_cast<uint16_t>(nvm.Word(kChecksum) - (Revision - old));
        for (const auto &[word, value] : {std::pair{kEmpMinimalRevisionLow, Revision}, std::pair{kChecksum, checksum}}) {
            Flash[bank + 2 * word] = static_cast<char>(value & 0xFF);
            Flash[bank + 2 * word + 1] = static_cast<char>(value >> 8);
        }
    }
    return Flash;
}

class DorvRefusal : public DorvUpdateRun {
protected:
    void SetFlash(const std::string &Bytes) const
    {
        std::ofstream(m_host.Directory() + "/state/nic0/nvm.bin", std::ios::binary) << Bytes;
    }
};

// Images the adapter must refuse are refused before anything is written.
// The inventory names the reason by its exit code: 21 an NVM structure the
// tool has no rules for, 23 an image that does not fit the device (a file
// too short to be a whole flash image), 25 a security revision below the
// device's minimum, 28 an image made for another device ID.
TEST_F(DorvRefusal, RefusedImagesLeaveTheFlashAsItWas)
{
    const struct {
        const char *name;
        std::vector<std::string> options;
        size_t truncateTo; // 0: the whole image
        uint16_t minimalRevision;
        int exitCode;
    } cases[] = {
        {"image of another device", {"--device", "0x1583"}, 0, 0, 28},
        {"unknown NVM structure", {"--structure", "0x5000"}, 0, 0, 21},
        {"truncated image", {"--structure", "0x4002"}, 0x3FFFFF, 0, 23},
        {"image half a flash long", {"--structure", "0x4002"}, 0x400000, 0, 23},
        {"lower security revision", {"--structure", "0x4002", "--srev", "1"}, 0, 2, 25},
    };
    const std::string factory = Flash();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = c.minimalRevision == 0 ? factory : WithMinimalEmpRevision(factory, c.minimalRevision);
        SetFlash(before);
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--nvm-version", "0x6002"});
        MakeImage(options, kNewerETrack);
        if (c.truncateTo != 0) {
            const std::string whole = Image();
            std::ofstream(ImagePath(), std::ios::binary) << whole.substr(0, c.truncateTo);
        }
        ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
        EXPECT_EQ(c.exitCode, run.ExitCode) << run.Out << run.Err;
        const std::string log = m_work.Read("update.log");
        EXPECT_EQ(std::string::npos, log.find("Updated from")) << log;
        EXPECT_TRUE(before == Flash());
        Inventory(c.exitCode);
        // Without the configuration the adapter still inventories as it was.
        ProgramRun plain = Run({"-i", "-l", "plain.log"});
        EXPECT_EQ(0, plain.ExitCode) << plain.Out << plain.Err;
        ExpectLines(m_work.Read("plain.log"), {"\tETrackId               : " + Nvm(before).ETrack() + "\n",
                                               "\t  checksum             : Valid\n"});
    }
}

// The same image with the device's minimum raised to its own revision is
// written: the refusal above is the revision's, not the patched NVM's.
TEST_F(DorvRefusal, EqualSecurityRevisionIsWritten)
{
    SetFlash(WithMinimalEmpRevision(Flash(), 2));
    MakeImage({"--structure", "0x4002", "--nvm-version", "0x6002", "--srev", "2"}, kNewerETrack);
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
    ExpectLines(m_work.Read("update.log"), {"  Updated from 80003A2B to 80003A40\n"});
}

struct FaultCase {
    const char *name;
    const char *fault;
    uint32_t at;
};

void PrintTo(const FaultCase &Case, std::ostream *Out) { *Out << Case.name; }

class DorvUpdateFault : public DorvUpdateRun, public ::testing::WithParamInterface<FaultCase> {};

// A fault at a write stops the update; the flash then is the old one, or
// -r brings it back byte for byte from the backup.
TEST_P(DorvUpdateFault, LeavesTheAdapterRestorable)
{
    const FaultCase &c = GetParam();
    MakeImage(kNewerImage, kNewerETrack);
    const std::string before = Flash();
    const std::string mac = Nvm(before).Lan();
    ASSERT_TRUE(m_host.SetFault(std::string("nic0.") + c.fault, std::to_string(c.at)));
    ProgramRun run = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_NE(0, run.ExitCode) << run.Out << run.Err;
    EXPECT_EQ(std::string::npos, m_work.Read("update.log").find("Updated from")) << m_work.Read("update.log");
    ASSERT_TRUE(m_host.SetFault(std::string("nic0.") + c.fault, "off"));
    if (before != Flash()) {
        ProgramRun rollback = Run({"-r", "-m", mac, "-l", "rollback.log"});
        EXPECT_EQ(0, rollback.ExitCode) << rollback.Out << rollback.Err << m_work.Read("rollback.log");
        EXPECT_TRUE(before == Flash());
    }
    ExpectLines(Inventory(51), {"\tETrackId               : 80003A2B\n", "\t  checksum             : Valid\n"});
}

// The last write fails (and no later one exists): the count above is the
// update's.
TEST_F(DorvRefusal, AWriteAfterTheLastIsNeverReached)
{
    MakeImage(kNewerImage, kNewerETrack);
    ASSERT_TRUE(m_host.SetFault("nic0.write_fail", std::to_string(kUpdateWrites + 1)));
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
}

INSTANTIATE_TEST_SUITE_P(Writes, DorvUpdateFault,
                         ::testing::Values(FaultCase{"LastWriteFails", "write_fail", kUpdateWrites},
                                           FaultCase{"PowerCutAtLastWrite", "power_cut_write", kUpdateWrites},
                                           FaultCase{"FirstEraseFails", "erase_fail", 1}),
                         [](const ::testing::TestParamInfo<FaultCase> &info) { return info.param.name; });

} // namespace
