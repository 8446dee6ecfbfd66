// flashwright -u -c FILE -l LOG end to end with modules actually written:
// the test-only build of the program (flashwright_test_family, see
// tests/programs/test_family.h) carries a flat-NVM test family of its own
// for the "family = test" adapters of a simulated host. The runs compare what the user sees (console, log, exit code) and
// what each adapter's NVM holds afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_family_host.h"

namespace {

using namespace testfamily;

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
        // The backup file's name is a second name of another file: the
        // backup would not be the only name of its content.
        {"hard link at the file's name", true,
         [](const std::string &Folder, const std::string &File) {
             ASSERT_EQ(0, mkdir(Folder.c_str(), 0700));
             WriteFile(Folder + "/../linked", "linked");
             ASSERT_EQ(0, link((Folder + "/../linked").c_str(), File.c_str()));
         }},
        // A directory at the backup file's name.
        {"directory at the file's name", true,
         [](const std::string &Folder, const std::string &File) {
             ASSERT_EQ(0, mkdir(Folder.c_str(), 0700));
             ASSERT_EQ(0, mkdir(File.c_str(), 0700));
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
    EXPECT_EQ("linked", m_work.Read("linked"));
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

// -u -b into the folder of an earlier backup (the next step of a two-step
// update, a script that always passes -b): the run goes on, the backup
// then holds the flash as it was before this run, read-only, the rollback
// configuration follows it, no temporary file is left, and -r -m MAC puts
// that flash back.
TEST_F(TestFamilyBackup, SecondBackupRunReplacesTheBackup)
{
    const std::string first = Nvm(0x80002000, 'b');
    Image(first, 0x80002000, 'b');
    ASSERT_EQ(0, Backup().ExitCode) << Log();
    ASSERT_EQ(before0_, m_work.Read(BackupFile(kFirstMac)));

    const std::string second = Nvm(0x80003000, 'c');
    Image(second, 0x80003000, 'c');
    ProgramRun again = Backup();
    EXPECT_EQ(0, again.ExitCode) << Log();
    EXPECT_EQ(kBanner, again.Out);
    EXPECT_EQ(std::string("Update\n") + kFirst + Backed(kFirstMac) + "\tBackup images created.\n" +
                  "\tFlash update started.\n\tFlash update successful.\n"
                  "  Updated from 80002000 to 80003000\n\tDevice update successful.\n" +
                  kSecond,
              UpdateSection(Log()))
        << Log();
    EXPECT_EQ(second, Device(0));
    EXPECT_EQ(first, m_work.Read(BackupFile(kFirstMac)));
    EXPECT_EQ(static_cast<mode_t>(S_IFREG | S_IRUSR), ModeOf(m_work.Path() + "/" + BackupFile(kFirstMac)));
    EXPECT_EQ(static_cast<mode_t>(S_IFREG | S_IRUSR), ModeOf(m_work.Path() + "/" + Rollback(kFirstMac)));
    const std::string rollback = m_work.Read(Rollback(kFirstMac));
    EXPECT_NE(std::string::npos, rollback.find("\tEEPID: 80002000\n\tNVM IMAGE: " + BackupFile(kFirstMac) + "\n"))
        << rollback;
    EXPECT_FALSE(m_work.Exists(BackupFile(kFirstMac) + ".tmp"));
    EXPECT_FALSE(m_work.Exists(Rollback(kFirstMac) + ".tmp"));

    ProgramRun restore = RunWith({"-r", "-m", kFirstMac, "-l", "restore.log"});
    EXPECT_EQ(0, restore.ExitCode) << m_work.Read("restore.log");
    EXPECT_NE(std::string::npos, m_work.Read("restore.log").find("  Updated from 80003000 to 80002000\n"))
        << m_work.Read("restore.log");
    EXPECT_EQ(first, Device(0));
}

// A later backup that cannot be finished leaves the earlier one and its
// rollback configuration as they were, and the device is not written.
TEST_F(TestFamilyBackup, FailedLaterBackupKeepsTheEarlierBackup)
{
    const std::string first = Nvm(0x80002000, 'b');
    Image(first, 0x80002000, 'b');
    ASSERT_EQ(0, Backup().ExitCode) << Log();
    const std::string rollback = m_work.Read(Rollback(kFirstMac));
    const std::string temporary = Folder(kFirstMac) + "/" + kFirstMac + ".bin.tmp";

    const struct {
        const char *Name;
        void (*Arrange)(const std::string &Temporary);
        void (*Clear)(const std::string &Temporary);
    } rows[] = {
        // Something that is no file of this run holds the temporary name.
        {"folder at the temporary name",
         [](const std::string &Temporary) {
             ASSERT_EQ(0, mkdir(Temporary.c_str(), 0700));
             WriteFile(Temporary + "/inside", "inside");
         },
         [](const std::string &Temporary) { RemoveTree(Temporary); }},
        // The earlier backup has gained a second name: replacing it would
        // leave that name with the old content, so it is refused.
        {"earlier backup with a second name",
         [](const std::string &Temporary) {
             const std::string file = Temporary.substr(0, Temporary.size() - 4);
             ASSERT_EQ(0, link(file.c_str(), (file + ".second").c_str()));
         },
         [](const std::string &Temporary) {
             ASSERT_EQ(0, unlink((Temporary.substr(0, Temporary.size() - 4) + ".second").c_str()));
         }},
    };
    Image(Nvm(0x80003000, 'c'), 0x80003000, 'c');
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        row.Arrange(temporary);
        ProgramRun run = Backup();
        EXPECT_EQ(22, run.ExitCode);
        EXPECT_EQ(std::string("Update\n") + kFirst + Backed(kFirstMac) +
                      "Error:   Creation of image backup copy failed, update not taken.\n" + kSecond,
                  UpdateSection(Log()))
            << Log();
        EXPECT_EQ(first, Device(0));
        EXPECT_EQ(before0_, m_work.Read(BackupFile(kFirstMac)));
        EXPECT_EQ(rollback, m_work.Read(Rollback(kFirstMac)));
        row.Clear(temporary);
    }
}

// What a stopped run left under the temporary name is no backup: a link
// planted there is removed, not followed, and the backup is written new.
TEST_F(TestFamilyBackup, LinkAtTheTemporaryNameIsNotFollowed)
{
    ASSERT_EQ(0, mkdir(Folder(kFirstMac).c_str(), 0700));
    WriteFile(m_work.Path() + "/target", "keep");
    const std::string temporary = Folder(kFirstMac) + "/" + kFirstMac + ".bin.tmp";
    ASSERT_EQ(0, symlink((m_work.Path() + "/target").c_str(), temporary.c_str()));
    const std::string image = Nvm(0x80002000, 'b');
    Image(image, 0x80002000, 'b');
    ProgramRun run = Backup();
    EXPECT_EQ(0, run.ExitCode) << Log();
    EXPECT_EQ("keep", m_work.Read("target"));
    EXPECT_EQ(before0_, m_work.Read(BackupFile(kFirstMac)));
    EXPECT_EQ(0u, ModeOf(temporary));
    EXPECT_EQ(image, Device(0));
}

// -r writes a flash backup back only when it holds exactly the device's
// flash: one cut short or grown is refused as an incorrect image before
// anything is written, and the device keeps what it holds.
TEST_F(TestFamilyBackup, RollbackRefusesABackupOfTheWrongSize)
{
    const std::string image = Nvm(0x80002000, 'b');
    Image(image, 0x80002000, 'b');
    ASSERT_EQ(0, Backup().ExitCode) << Log();
    const std::string file = m_work.Path() + "/" + BackupFile(kFirstMac);
    const struct {
        const char *Name;
        size_t Size;
    } rows[] = {
        {"cut short", kNvmSize / 2},
        {"one byte short", kNvmSize - 1},
        {"one byte too many", kNvmSize + 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        std::string bytes = before0_;
        bytes.resize(row.Size, 'z');
        ASSERT_EQ(0, chmod(file.c_str(), S_IRUSR | S_IWUSR));
        WriteFile(file, bytes);
        ProgramRun restore = RunWith({"-r", "-m", kFirstMac, "-l", "restore.log"});
        const std::string log = m_work.Read("restore.log");
        EXPECT_EQ(23, restore.ExitCode) << log;
        EXPECT_NE(std::string::npos, log.find("Error:   Incorrect image " + BackupFile(kFirstMac) + ".\n")) << log;
        EXPECT_EQ(std::string::npos, log.find("\tFlash update started.\n")) << log;
        EXPECT_EQ(image, Device(0));
    }
    // The whole backup is taken.
    ASSERT_EQ(0, chmod(file.c_str(), S_IRUSR | S_IWUSR));
    WriteFile(file, before0_);
    ProgramRun restore = RunWith({"-r", "-m", kFirstMac, "-l", "restore.log"});
    EXPECT_EQ(0, restore.ExitCode) << m_work.Read("restore.log");
    EXPECT_EQ(before0_, Device(0));
}

}  // namespace

namespace {

// The programs users get carry no test family: flashwright finds nothing to
// update or inventory on a host of test-family adapters and writes nothing,
// and portwright lists no adapter; the test-only build serves the same host.
TEST_F(TestFamilyUpdate, ProgramsUsersGetDoNotClaimTheTestFamily)
{
    Configure(Nvm(0x80002000, 'b'));
    const std::string before0 = Device(0), before1 = Device(1);
    const ProgramOptions options = FlashwrightOptions(m_work.Path(), false);
    struct Case {
        const char *Name;
        std::vector<std::string> Arguments;
        int ExitCode;
        const char *Logged;
    };
    const Case cases[] = {
        {"update", {"-u", "-c", "update.cfg", "-l", "update.log"}, 19, "No devices to update.\n"},
        {"inventory", {"-i", "-c", "update.cfg", "-l", "update.log"}, 19, "No devices to inventory.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::remove((m_work.Path() + "/update.log").c_str());
        ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, c.Arguments, options);
        EXPECT_EQ(c.ExitCode, run.ExitCode) << run.Out << run.Err;
        const std::string log = Log();
        EXPECT_NE(std::string::npos, log.find(c.Logged)) << log;
        EXPECT_EQ(std::string::npos, (run.Out + log).find(TEST_FAMILY_BRANDING_NAME)) << run.Out << log;
        EXPECT_EQ(before0, Device(0));
        EXPECT_EQ(before1, Device(1));
    }
    ProgramRun listed = RunProgram(KEP_TEST_PORTWRIGHT, {"-devices"}, options);
    EXPECT_EQ(1, listed.ExitCode);
    EXPECT_NE(std::string::npos, listed.Out.find("No supported adapters found.\n")) << listed.Out;

    ProgramRun inventory = RunConfigured({"-i"});
    EXPECT_EQ(51, inventory.ExitCode) << inventory.Out << inventory.Err;
    EXPECT_EQ(std::string::npos, Log().find("No devices to inventory.")) << Log();
    EXPECT_NE(std::string::npos, Log().find(kFirst)) << Log();
    EXPECT_NE(std::string::npos, Log().find(kSecond)) << Log();
}

}  // namespace
