// flashwright -u -c FILE -l LOG end to end with modules actually written:
// the test-only build of the program (flashwright_test_family, see
// tests/programs/test_family_filler.cpp) puts a flat-NVM test family behind
// the update library's table for the 10-gigabit adapters of a simulated
// host. The runs compare what the user sees (console, log, exit code) and
// what each adapter's NVM holds afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

const char kAdapters[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                         "[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x10FB\ndriver = teskn\nfamily = 10g\n"
                         "subsystem = 0x0002\n"
                         "[adapter port1]\nlocation = 0000:5e:00.0\ndevice = 0x10FB\ndriver = teskn\nfamily = 10g\n"
                         "subsystem = 0x0002\n";

const char kEntry[] = "CONFIG VERSION: 1.26.0\nBEGIN DEVICE\nVENDOR: 8086\nDEVICE: 10FB\nSUBVENDOR: 8086\n"
                      "SUBDEVICE: 0002\nDEVICENAME: X520\nNVM IMAGE: nvm.img\n";

const char kFirst[] = "[00:059:00:00]: 10 Gigabit Ethernet Controller J23 (10FB)\n";
const char kSecond[] = "[00:094:00:00]: 10 Gigabit Ethernet Controller J23 (10FB)\n";

constexpr size_t kNvmSize = 0x10000;

void PutLe32(std::string *Bytes, size_t Offset, uint32_t Value)
{
    for (size_t i = 0; i < 4; i++) {
        (*Bytes)[Offset + i] = static_cast<char>(Value >> (8 * i));
    }
}

// An NVM of the test family: its mark, the device's own bytes (a MAC
// address among them), the ETrackId and a body filled with Fill.
std::string Nvm(uint32_t ETrackId, char Fill, uint8_t MacLow = 1)
{
    std::string bytes(kNvmSize, Fill);
    bytes.replace(0, 4, "TFAM");
    const char own[12] = {0, static_cast<char>(0xA0), static_cast<char>(0xC9), 0, 0, static_cast<char>(MacLow),
                          0, 0, 0, 0, 0, 0};
    bytes.replace(4, sizeof(own), own, sizeof(own));
    PutLe32(&bytes, 0x10, ETrackId);
    return bytes;
}

void WriteFile(const std::string &Path, const std::string &Bytes)
{
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
}

std::string ReadFile(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the log holds from the update loop's first line to the opt-in pass.
std::string UpdateSection(const std::string &Log)
{
    size_t from = Log.find("\nUpdate\n");
    size_t to = Log.find("Update security revisions\n");
    return from == std::string::npos || to == std::string::npos ? std::string() : Log.substr(from + 1, to - from - 1);
}

class TestFamilyUpdate : public ::testing::Test {
protected:
    TestFamilyUpdate() : m_host(kAdapters) {}
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        for (const char *adapter : {"port0", "port1"}) {
            std::string directory = m_host.Directory() + "/state/" + adapter;
            mkdir(directory.c_str(), 0700);
        }
        SetDevice(0, Nvm(0x80001000, 'a'));
        SetDevice(1, Nvm(0x80001000, 'a'));
    }
    std::string NvmPath(int Adapter) const
    {
        return m_host.Directory() + "/state/port" + std::to_string(Adapter) + "/nvm.bin";
    }
    void SetDevice(int Adapter, const std::string &Bytes) { WriteFile(NvmPath(Adapter), Bytes); }
    std::string Device(int Adapter) const { return ReadFile(NvmPath(Adapter)); }
    void Configure(const std::string &Image, const std::string &MoreLines = std::string())
    {
        WriteFile(m_work.Path() + "/nvm.img", Image);
        WriteFile(m_work.Path() + "/update.cfg", std::string(kEntry) + MoreLines + "END DEVICE\n");
    }
    ProgramRun Run(bool Debug = false)
    {
        ProgramOptions options = FlashwrightOptions(m_work.Path(), false);
        if (Debug) {
            options.SetVariables = {{"VUD_DEBUGLOG", "1"}};
        }
        return RunProgram(KEP_TEST_FLASHWRIGHT_FAMILY, {"-u", "-c", "update.cfg", "-l", "update.log"}, options);
    }
    std::string Log() const { return m_work.Read("update.log"); }

    TempSimHost m_host;
    TempDirectory m_work;
};

const char kBanner[] = "\nTarvo(R) Ethernet Romsmith Tool\nRomsmith version 1.43.8.0\n"
                       "Copyright (C) Tarvo Corporation. All rights reserved.\n\n";

const char kUpdated[] = "\tFlash update started.\n"
                        "\tFlash update successful.\n"
                        "  Updated from 80001000 to 80002000\n"
                        "\tDevice update successful.\n";

// Both devices take the new image; a second run finds nothing to do.
TEST_F(TestFamilyUpdate, DevicesUpdatedThenNothingToUpdate)
{
    std::string image = Nvm(0x80002000, 'b');
    Configure(image);
    ProgramRun run = Run();
    EXPECT_EQ(0, run.ExitCode);
    EXPECT_EQ(kBanner, run.Out);
    EXPECT_EQ(std::string("Update\n") + kFirst + kUpdated + kSecond + kUpdated, UpdateSection(Log())) << Log();
    EXPECT_EQ(image, Device(0));
    EXPECT_EQ(image, Device(1));

    ProgramRun again = Run();
    EXPECT_EQ(0, again.ExitCode);
    EXPECT_EQ(kBanner, again.Out);
    std::string log = Log();
    EXPECT_EQ(std::string("Update\n") + kFirst + kSecond, UpdateSection(log)) << log;
    EXPECT_NE(std::string::npos, log.find("\tFlash inventory finished.\n")) << log;
    EXPECT_EQ(image, Device(0));
}

// The flash write fails on the first device's first request: the RO
// module waiting after it is skipped, the device reported failed and the
// run ends with the step's status. Nothing reached the device.
TEST_F(TestFamilyUpdate, FailedStepSkipsTheLaterSteps)
{
    ASSERT_TRUE(m_host.SetFault("port0.nvm_write_fail_chunk", "1"));
    ASSERT_TRUE(m_host.SetFault("port1.nvm_write_fail_chunk", "1"));
    std::string before0 = Device(0);
    std::string before1 = Device(1);
    WriteFile(m_work.Path() + "/ro.img", std::string(4096, '\0'));
    Configure(Nvm(0x80002000, 'b'), "RO IMAGE: ro.img\n");
    ProgramRun run = Run();
    EXPECT_EQ(8, run.ExitCode);
    const std::string failed = "\tFlash update started.\n"
                               "Error:   \tFlash update failed.\n"
                               "\tRO module: One of the module updates failed - skipping update.\n"
                               "\tDevice update failed.\n";
    EXPECT_EQ(std::string("Update\n") + kFirst + failed + kSecond + failed, UpdateSection(Log())) << Log();
    EXPECT_EQ(before0, Device(0));
    EXPECT_EQ(before1, Device(1));
}

// The write lands but the image's first bytes, which the family keeps from
// the device, differ: the verification finds the difference (115) and the
// device update fails.
TEST_F(TestFamilyUpdate, VerificationDifference)
{
    std::string image = Nvm(0x80002000, 'b', 9);
    Configure(image);
    ProgramRun run = Run(true);
    EXPECT_EQ(6, run.ExitCode);
    std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("_VudUpdateFlash error [0x73]")) << log;
    EXPECT_NE(std::string::npos, log.find("\tFlash update started.\n")) << log;
    EXPECT_NE(std::string::npos, log.find("Error:   \tFlash update failed.\n")) << log;
    EXPECT_NE(std::string::npos, log.find("\tDevice update failed.\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("\tDevice update successful.\n")) << log;
    std::string written = Device(0);
    EXPECT_EQ(image.substr(0x10), written.substr(0x10));
    EXPECT_NE(image.substr(0, 0x10), written.substr(0, 0x10));
}

// Only the second device fails: the first is updated, and the run still
// ends with the second device's failure.
TEST_F(TestFamilyUpdate, OnlyTheSecondDeviceFails)
{
    ASSERT_TRUE(m_host.SetFault("port1.nvm_write_fail_chunk", "1"));
    std::string before1 = Device(1);
    std::string image = Nvm(0x80002000, 'b');
    Configure(image);
    ProgramRun run = Run();
    EXPECT_EQ(8, run.ExitCode);
    EXPECT_EQ(std::string("Update\n") + kFirst + kUpdated + kSecond +
                  "\tFlash update started.\n"
                  "Error:   \tFlash update failed.\n"
                  "\tDevice update failed.\n",
              UpdateSection(Log()))
        << Log();
    EXPECT_EQ(image, Device(0));
    EXPECT_EQ(before1, Device(1));
}

// An image the family's check refuses stops the run before any write: no
// device changes.
TEST_F(TestFamilyUpdate, RefusedImageWritesNothing)
{
    std::string before0 = Device(0);
    std::string before1 = Device(1);
    std::string image = Nvm(0x80002000, 'b');
    image.replace(0, 4, "XXXX");
    Configure(image);
    ProgramRun run = Run();
    EXPECT_NE(0, run.ExitCode);
    std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("Incorrect image nvm.img.\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("update started")) << log;
    EXPECT_EQ(before0, Device(0));
    EXPECT_EQ(before1, Device(1));
}

// Interactive mode: an index list with an empty piece before, between or
// after the numbers is "Not valid input" and asked again; the plain index
// that follows selects the device, which is then updated.
TEST_F(TestFamilyUpdate, InteractiveIndexListNeedsANumberInEveryPiece)
{
    std::string image = Nvm(0x80002000, 'b');
    Configure(image);
    WriteFile(m_work.Path() + "/romsmith.cfg", ReadFile(m_work.Path() + "/update.cfg"));
    std::string before1 = Device(1);
    ProgramOptions options = FlashwrightOptions(m_work.Path());
    options.Input = "1,,2\n1,\n,1\n,\n1\nn\n";
    ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT_FAMILY, {}, options);
    EXPECT_EQ(0, run.ExitCode);
    const std::string prompt = "Enter selection: ";
    std::string invalid;
    for (int i = 0; i < 4; i++) {
        invalid += prompt + "Not valid input\n";
    }
    EXPECT_NE(std::string::npos,
              run.Out.find("Options: Adapter Index List (comma-separated), [A]ll, e[X]it\n" + invalid + prompt +
                           "Would you like to back up the NVM images? [Y]es/[N]o: Update in progress."))
        << run.Out;
    EXPECT_EQ(image, Device(0));
    EXPECT_EQ(before1, Device(1));
}


// ---- Backups (-b) and their rollback (-r) ---------------------------------------

const char kFirstMac[] = "00A0C9000001";
const char kSecondMac[] = "00A0C9000002";

mode_t ModeOf(const std::string &Path)
{
    struct stat info = {};
    return lstat(Path.c_str(), &info) == 0 ? info.st_mode : 0;
}

class TestFamilyBackup : public TestFamilyUpdate {
protected:
    void SetUp() override
    {
        TestFamilyUpdate::SetUp();
        before0_ = Device(0);
    }
    // The configured image; the second adapter (a MAC address of its own)
    // holds it already and is left alone.
    void Image(const std::string &Bytes, uint32_t ETrackId, char Fill)
    {
        Configure(Bytes);
        SetDevice(1, Nvm(ETrackId, Fill, 2));
    }
    ProgramRun RunWith(const std::vector<std::string> &Arguments)
    {
        ProgramOptions options = FlashwrightOptions(m_work.Path(), false);
        return RunProgram(KEP_TEST_FLASHWRIGHT_FAMILY, Arguments, options);
    }
    ProgramRun Backup() { return RunWith({"-u", "-b", "-c", "update.cfg", "-l", "update.log"}); }
    std::string Folder(const char *Mac) const { return m_work.Path() + "/" + Mac; }
    std::string BackupFile(const char *Mac) const { return std::string(Mac) + "/" + Mac + ".bin"; }
    std::string Rollback(const char *Mac) const { return std::string(Mac) + "/.rollback.cfg"; }
    std::string Backed(const char *Mac) const { return "\tCreating backup images in directory: " + std::string(Mac) + ".\n"; }

    std::string before0_;
};

// -u -b saves the device's NVM as it was before the write, read-only, with
// the rollback configuration beside it; -r -m MAC then puts the device back
// byte for byte.
TEST_F(TestFamilyBackup, BackupThenRollbackRestoresTheDevice)
{
    std::string image = Nvm(0x80002000, 'b');
    Image(image, 0x80002000, 'b');
    const std::string second = Device(1);
    ProgramRun run = Backup();
    EXPECT_EQ(0, run.ExitCode);
    EXPECT_EQ(kBanner, run.Out);
    const std::string backedUp = "\tBackup images created.\n";
    EXPECT_EQ(std::string("Update\n") + kFirst + Backed(kFirstMac) + backedUp + kUpdated + kSecond,
              UpdateSection(Log()))
        << Log();
    EXPECT_EQ(before0_, m_work.Read(BackupFile(kFirstMac)));
    EXPECT_EQ(static_cast<mode_t>(S_IFREG | S_IRUSR), ModeOf(m_work.Path() + "/" + BackupFile(kFirstMac)));
    EXPECT_EQ(static_cast<mode_t>(S_IFREG | S_IRUSR), ModeOf(m_work.Path() + "/" + Rollback(kFirstMac)));
    std::string rollback = m_work.Read(Rollback(kFirstMac));
    EXPECT_NE(std::string::npos, rollback.find("\tEEPID: 80001000\n\tNVM IMAGE: " + BackupFile(kFirstMac) + "\n"))
        << rollback;
    // The device that was not written has no backup.
    EXPECT_FALSE(m_work.Exists(kSecondMac));
    EXPECT_EQ(image, Device(0));

    ProgramRun restore = RunWith({"-r", "-m", kFirstMac, "-l", "restore.log"});
    EXPECT_EQ(0, restore.ExitCode);
    std::string log = m_work.Read("restore.log");
    EXPECT_NE(std::string::npos, log.find("  Updated from 80002000 to 80001000\n")) << log;
    EXPECT_EQ(before0_, Device(0));
    EXPECT_EQ(second, Device(1));
}

// A backup that cannot be written whole stops that device's update with 22:
// its NVM stays as it was and no rollback configuration is written for it.
TEST_F(TestFamilyBackup, BackupThatCannotBeWrittenStopsThatDevice)
{
    const struct {
        const char *Name;
        bool FolderUsed;  // the folder is announced before the file is refused
        void (*Arrange)(const std::string &Folder, const std::string &File);
    } rows[] = {
        // A symbolic link planted at the backup file's name: not followed.
        {"link at the file's name", true,
         [](const std::string &Folder, const std::string &File) {
             ASSERT_EQ(0, mkdir(Folder.c_str(), 0700));
             WriteFile(Folder + "/../target", "keep");
             ASSERT_EQ(0, symlink((Folder + "/../target").c_str(), File.c_str()));
         }},
        // The backup folder is a link to another folder.
        {"folder is a link", false,
         [](const std::string &Folder, const std::string &) {
             ASSERT_EQ(0, mkdir((Folder + "-elsewhere").c_str(), 0700));
             ASSERT_EQ(0, symlink((Folder + "-elsewhere").c_str(), Folder.c_str()));
         }},
        // An earlier backup in the folder is never replaced.
        {"earlier backup", true,
         [](const std::string &Folder, const std::string &File) {
             ASSERT_EQ(0, mkdir(Folder.c_str(), 0700));
             WriteFile(File, "earlier");
         }},
    };
    std::string image = Nvm(0x80002000, 'b');
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        RemoveTree(Folder(kFirstMac));
        RemoveTree(Folder(kFirstMac) + "-elsewhere");
        SetDevice(0, before0_);
        Image(image, 0x80002000, 'b');
        row.Arrange(Folder(kFirstMac), m_work.Path() + "/" + BackupFile(kFirstMac));
        ProgramRun run = Backup();
        EXPECT_EQ(22, run.ExitCode);
        EXPECT_EQ(std::string("Update\n") + kFirst + (row.FolderUsed ? Backed(kFirstMac) : std::string()) +
                      "Error:   Creation of image backup copy failed, update not taken.\n" + kSecond,
                  UpdateSection(Log()))
            << Log();
        EXPECT_EQ(before0_, Device(0));
        EXPECT_FALSE(m_work.Exists(Rollback(kFirstMac)));
    }
    EXPECT_EQ("keep", m_work.Read("target"));
    EXPECT_EQ("earlier", m_work.Read(BackupFile(kFirstMac)));
}

TEST_F(TestFamilyBackup, BackupIntoAReadOnlyFolderStopsThatDevice)
{
    const std::string folder = Folder(kFirstMac);
    if (!MakeReadOnlyFolder(folder)) {
        GTEST_SKIP() << "this user can write into a read-only folder here";
    }
    Image(Nvm(0x80002000, 'b'), 0x80002000, 'b');
    ProgramRun run = Backup();
    ReleaseReadOnlyFolder(folder);
    EXPECT_EQ(22, run.ExitCode);
    EXPECT_NE(std::string::npos, Log().find(std::string(kFirst) + Backed(kFirstMac) +
                                            "Error:   Creation of image backup copy failed, update not taken.\n"))
        << Log();
    EXPECT_EQ(before0_, Device(0));
    EXPECT_FALSE(m_work.Exists(BackupFile(kFirstMac)));
}

// A second -b run keeps the first backup (it may be the only good copy):
// the device is not updated again and its first backup and rollback
// configuration stay as they were.
TEST_F(TestFamilyBackup, SecondBackupRunKeepsTheFirstBackup)
{
    std::string image = Nvm(0x80002000, 'b');
    Image(image, 0x80002000, 'b');
    ASSERT_EQ(0, Backup().ExitCode);
    const std::string rollback = m_work.Read(Rollback(kFirstMac));

    Image(Nvm(0x80003000, 'c'), 0x80003000, 'c');
    ProgramRun again = Backup();
    EXPECT_EQ(22, again.ExitCode);
    EXPECT_EQ(before0_, m_work.Read(BackupFile(kFirstMac)));
    EXPECT_EQ(rollback, m_work.Read(Rollback(kFirstMac)));
    EXPECT_EQ(image, Device(0));
}

}  // namespace
