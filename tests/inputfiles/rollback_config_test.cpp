// The rollback configuration: written for a device into its backup
// directory and read back to the same entry; the refusals of the writer.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "inputfiles_support.h"
#include "program_runner.h"
#include "sim_host_fixture.h"
#include "vud_config_file.h"
#include "vud_config_rollback.h"
#include "vud_file.h"
#include "vud_path.h"
#include "vud_status.h"
#include "vud_string.h"

namespace {

using inputtest::Write;

// Holds the facts of one device, a directory that serves as the archive, and the list a read
// fills. Tests adjust facts_ or a copy of it, save the configuration, then compare the text on
// disk or the entry that ReadBack puts into list_.
class RollbackConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        inputtest::ResetLibrary();
        VudListInitialize(&list_);
        // Clears what is not set below, such as the PHY count, the status fields and BeforeUpdate.
        // A test then has to name only the facts in which it differs.
        facts_ = {};
        _VudCopyText(facts_.BrandingName, sizeof(facts_.BrandingName), "Tarvo Ethernet Adapter E810");
        facts_.VendorId = 0x8086;
        facts_.DeviceId = 0x1592;
        facts_.SubVendorId = 0x8086;
        facts_.SubDeviceId = 0x0002;
        // With this outcome the saved file identifies the device by its REPLACES and EEPID lines;
        // the EEPROM test changes it and gets the subsystem IDs instead.
        facts_.NvmAction.Action = VUD_ACTION_DONE;
        facts_.ImageETrackId = 0x80001234;
        facts_.DeviceETrackId = 0x80000ABC;
        facts_.HasAdapterHandle = 1;
        // The same address as kMac, byte for byte: 00 1b 21 aa 0b cd is "001B21AA0BCD". The two
        // must be changed together, since the backup directory and the image names are made from
        // the text form.
        const uint8_t mac[6] = {0x00, 0x1b, 0x21, 0xaa, 0x0b, 0xcd};
        std::copy(mac, mac + 6, facts_.MacAddress);
        facts_.ResetFlags = 0x29;
        // The writer does not create the backup directory. Without this one the save would end
        // with status 4, as the last check of the refusals test shows.
        mkdir((dir_.Path() + "/" + kMac).c_str(), 0755);
        _VudSetArchivePath(dir_.Path().c_str());
    }
    void TearDown() override
    {
        VudFreeConfigList(&list_);
        // A saved configuration is left with mode 0400, so the owner's write permission is given
        // back here. In a test that saved nothing in this directory the call fails, and its result
        // is ignored.
        chmod((dir_.Path() + "/" + kMac + "/.rollback.cfg").c_str(), 0644);
        inputtest::ResetLibrary();
    }
    std::string Backup(const std::string &Name) const { return dir_.Path() + "/" + kMac + "/" + Name; }
    uint32_t ReadBack()
    {
        // No separator is put between the two parts: the library's archive path already ends with
        // one, although SetUp passes the directory without it.
        std::string path = std::string(_VudGetArchivePath()) + kMac + "/.rollback.cfg";
        return VudReadConfigFile(path.c_str(), &list_, VUD_CONFIG_KIND_TEXT);
    }
    // The list must hold an entry, so a test calls this only after a successful ReadBack. The
    // reference points into list_ and ends when TearDown frees it.
    const VUD_CONFIG_DEVICE &Entry() const
    {
        return *static_cast<const VUD_CONFIG_DEVICE *>(VudListGetItemData(VudListGetHead(&list_)));
    }

    static constexpr const char *kMac = "001B21AA0BCD";
    TempDirectory dir_;
    VUD_ROLLBACK_FACTS facts_;
    VUD_LIST list_;
};

TEST_F(RollbackConfigTest, WrittenConfigurationReadsBackToTheSameEntry)
{
    // The image the configuration names has to exist for the read. Its content plays no part in
    // this test.
    Write(Backup(std::string(kMac) + ".bin"), std::string(64, 'b'));
    ASSERT_EQ(_VudSaveRollbackConfigFile(&facts_, VUD_ROLLBACK_CONFIG_NAME), 0u);
    std::string text = inputtest::ReadAll(Backup(".rollback.cfg"));
    // The whole text is compared, so the order of the lines, the tabs and the blank line after the
    // version are all fixed. The image is named relative to the archive directory, not by its full
    // path.
    EXPECT_EQ(text, ";File generated automatically by Romsmith tool\n"
                    "CONFIG VERSION: 1.26.0\n\n"
                    "BEGIN DEVICE\n"
                    "\tDEVICENAME: Tarvo Ethernet Adapter E810\n"
                    "\tVENDOR: 8086\n"
                    "\tDEVICE: 1592\n"
                    "\tREPLACES: 80001234\n"
                    "\tEEPID: 80000ABC\n"
                    "\tNVM IMAGE: 001B21AA0BCD/001B21AA0BCD.bin\n"
                    "\tIMAGE DOWNGRADE: TRUE\n"
                    "\tRESET TYPE: PHY REBOOT POWER\n"
                    "END DEVICE\n");
    // The file is left read-only.
    struct stat info = {};
    ASSERT_EQ(stat(Backup(".rollback.cfg").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions: read
    // for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0400u);

    ASSERT_EQ(ReadBack(), 0u);
    ASSERT_EQ(VudListGetSize(&list_), 1u);
    const VUD_CONFIG_DEVICE &entry = Entry();
    EXPECT_STREQ(entry.Name, "Tarvo Ethernet Adapter E810");
    EXPECT_EQ(entry.VendorIds[0], 0x8086);
    EXPECT_EQ(entry.DeviceIds[0], 0x1592);
    // REPLACES and EEPID are two keywords in the file but one array in the entry, filled in file
    // order: 80001234 first, then 80000ABC.
    ASSERT_EQ(entry.ReplacesCount, 2u);
    EXPECT_EQ(entry.Replaces[0], 0x80001234u);
    EXPECT_EQ(entry.Replaces[1], 0x80000ABCu);
    // The file holds "001B21AA0BCD/001B21AA0BCD.bin"; the reader has put the archive directory in
    // front, so the entry has the full path.
    EXPECT_EQ(std::string(entry.NvmImagePath), Backup(std::string(kMac) + ".bin"));
    EXPECT_EQ(entry.ImageDowngrade, 1);
    // The round trip does not restore the flags as they were: 0x29 has three bits set and was
    // written as three words, while the entry holds the single bit 0x20.
    EXPECT_EQ(entry.ResetType, 0x20u);
}

// Written before the device is written, the configuration matches the
// device by its subsystem IDs whatever the module outcomes say, so that it
// still finds a device a cut-short run left part way; written again after
// the update, it replaces that file in one step with the usual content.
TEST_F(RollbackConfigTest, ConfigurationBeforeTheUpdateMatchesBySubsystemIds)
{
    // The order of the rows matters. The first save leaves a file with mode 0400, and the second
    // has to replace it in spite of that mode.
    const struct {
        const char *Name;
        uint8_t BeforeUpdate;
        const char *Identification;
    } rows[] = {
        {"before the update", 1, "\tSUBVENDOR: 8086\n\tSUBDEVICE: 2\n\tNVM IMAGE: "},
        {"after it", 0, "\tREPLACES: 80001234\n\tEEPID: 80000ABC\n\tNVM IMAGE: "},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        VUD_ROLLBACK_FACTS facts = facts_;
        facts.BeforeUpdate = row.BeforeUpdate;
        ASSERT_EQ(_VudSaveRollbackConfigFile(&facts, VUD_ROLLBACK_CONFIG_NAME), 0u);
        const std::string text = inputtest::ReadAll(Backup(".rollback.cfg"));
        // The identification lines are joined to the DEVICE line before the search, so they must
        // follow it directly. A file that held REPLACES or EEPID lines before the subsystem IDs
        // would not match.
        EXPECT_NE(text.find(std::string("\tDEVICE: 1592\n") + row.Identification), std::string::npos) << text;
        struct stat info = {};
        ASSERT_EQ(stat(Backup(".rollback.cfg").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0400u);
        // The temporary name must be gone after a successful save; a leftover would mean that the
        // file was copied and not renamed into place.
        EXPECT_FALSE(dir_.Exists(std::string(kMac) + "/.rollback.cfg.tmp"));
    }
}

TEST_F(RollbackConfigTest, EepromDeviceWithOptionRomAndPhys)
{
    facts_.PhysicalEeprom = 1;
    facts_.OromSupported = 1;
    facts_.NvmAction.Action = VUD_ACTION_NONE;
    facts_.EepromAction.Action = VUD_ACTION_DONE;
    facts_.EepromAction.Result = 6;
    facts_.ResetFlags = 0;
    // The second number of a component decides whether it gets a line. The first two have 1 and
    // appear as PXE and EFI; the third has 0, and the expected text goes on with the OROM IMAGE
    // line straight after EFI.
    facts_.OromComponentCount = 3;
    facts_.OromComponents[0] = {1, 1};
    facts_.OromComponents[1] = {7, 1};
    facts_.OromComponents[2] = {3, 0};
    facts_.PhyCount = 2;
    facts_.Phys[0] = {0, 0x1A, {}};
    _VudCopyText(facts_.Phys[0].ImageName, sizeof(facts_.Phys[0].ImageName), "001B21AA0BCD/001B21AA0BCD_phy0.bin");
    // A PHY whose ID could not be read still gets its section, headed "BEGIN PHY" without an ID,
    // whereas the first PHY's 0x1A is written as "ID=1a".
    facts_.Phys[1] = {VUD_PHY_ID_READ_FAILED, 0, {}};
    _VudCopyText(facts_.Phys[1].ImageName, sizeof(facts_.Phys[1].ImageName), "001B21AA0BCD/001B21AA0BCD_phy1.bin");
    for (const char *name : {"001B21AA0BCD.eep", "001B21AA0BCD.flb", "001B21AA0BCD_phy0.bin", "001B21AA0BCD_phy1.bin"}) {
        Write(Backup(name), std::string(64, 'b'));
    }
    // The last PHY name failed: its status comes back, the file is complete.
    EXPECT_EQ(_VudSaveRollbackConfigFile(&facts_, VUD_ROLLBACK_CONFIG_NAME), VUD_PHY_ID_READ_FAILED);
    std::string text = inputtest::ReadAll(Backup(".rollback.cfg"));
    EXPECT_NE(text.find("\tSUBVENDOR: 8086\n\tSUBDEVICE: 2\n\tEEP IMAGE: 001B21AA0BCD/001B21AA0BCD.eep\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\t\tPXE:\n\t\tEFI:\n\tOROM IMAGE: 001B21AA0BCD/001B21AA0BCD.flb\n\tOROM DOWNGRADE: TRUE\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\tBEGIN PHY: ID=1a\n\t\tIMAGE: 001B21AA0BCD/001B21AA0BCD_phy0.bin\n\t\tDOWNGRADE: TRUE\n"
                        "\tEND PHY\n\tBEGIN PHY\n"),
              std::string::npos)
        << text;
    // Reset flags of 0 leave the line out altogether; no empty RESET TYPE is written.
    EXPECT_EQ(text.find("RESET TYPE"), std::string::npos);
    ASSERT_EQ(ReadBack(), 0u);
    const VUD_CONFIG_DEVICE &entry = Entry();
    EXPECT_EQ(entry.SubVendorIds[0], 0x8086);
    EXPECT_EQ(std::string(entry.EepImagePath), Backup(std::string(kMac) + ".eep"));
    EXPECT_EQ(entry.OromDowngrade, 1);
    // The PXE line in the file carries no version, and the reader marks that with 0xFF in the
    // first part.
    EXPECT_EQ(entry.OromVersions[VUD_CONFIG_OROM_PXE][0], 0xFF);
    // The section without an ID counts as a PHY entry of its own.
    ASSERT_EQ(VudListGetSize(&entry.PhyList), 2u);
}

TEST_F(RollbackConfigTest, RefusalsOfTheWriter)
{
    TempDirectory scratch;
    std::string path = scratch.Path() + "/out.cfg";
    // A single change to good facts, with the status it must cause. The field written tells
    // whether the writer had already put text into the file when it gave up: missing branding or
    // reset flags are found before the first line, a missing handle or a failed function lookup
    // only later.
    struct Case {
        const char *name;
        void (*change)(VUD_ROLLBACK_FACTS &);
        uint32_t status;
        bool written;
    } cases[] = {
        {"no branding", [](VUD_ROLLBACK_FACTS &f) { f.BrandingStatus = 1; }, 22, false},
        {"no reset flags", [](VUD_ROLLBACK_FACTS &f) { f.ResetStatus = 100; }, 22, false},
        {"no handle", [](VUD_ROLLBACK_FACTS &f) { f.HasAdapterHandle = 0; }, 8, true},
        {"function lookup", [](VUD_ROLLBACK_FACTS &f) { f.PhyCount = 1; f.Phys[0].Status = 101; }, 101, true},
    };
    for (const Case &test : cases) {
        VUD_ROLLBACK_FACTS facts = facts_;
        test.change(facts);
        // Mode "w" empties the file, so text from the row before cannot be taken for output of
        // this one.
        FILE *file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(_VudWriteRollbackConfig(&facts, file, kMac), test.status) << test.name;
        // Closed before the check, because buffered text reaches the file only then and ReadAll
        // opens it separately.
        std::fclose(file);
        EXPECT_EQ(!inputtest::ReadAll(path).empty(), test.written) << test.name;
    }
    EXPECT_EQ(_VudWriteRollbackConfig(nullptr, nullptr, kMac), 101u);
    EXPECT_EQ(_VudSaveRollbackConfigFile(&facts_, ""), 101u);
    // No backup directory: the file cannot be created.
    inputtest::Log log(scratch.Path() + "/log.txt");
    _VudSetArchivePath(scratch.Path().c_str());
    EXPECT_EQ(_VudSaveRollbackConfigFile(&facts_, VUD_ROLLBACK_CONFIG_NAME), 4u);
    EXPECT_TRUE(log.Has("Error:   Can't create config file '.rollback.cfg'.\n"));
}

}  // namespace

namespace {

// Runs the real program on a configuration saved by the library, first without the backup image
// and then with it. The writer's output is thereby read by its actual consumer, not only by the
// reader function.
TEST_F(RollbackConfigTest, FlashwrightRollbackRunReadsTheWrittenConfiguration)
{
    TempSimHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    ASSERT_EQ(_VudSaveRollbackConfigFile(&facts_, VUD_ROLLBACK_CONFIG_NAME), 0u);
    ProgramOptions options;
    // The log names given to the program are relative, so its working directory must be dir_,
    // where the test later reads them.
    options.WorkingDirectory = dir_.Path();
    options.SetVariables = {{"YUK_CONFIG", "1"}};
    options.UnsetVariables = {"VUD_DEBUGLOG", "MOX_DEBUG_LOG"};
    // The backup image the configuration names is not there yet.
    ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-r", "-m", kMac, "-l", "run.log"}, options);
    EXPECT_EQ(run.ExitCode, 2) << run.Out;
    EXPECT_NE(dir_.Read("run.log").find("File does not exist: '001B21AA0BCD/001B21AA0BCD.bin'"), std::string::npos)
        << dir_.Read("run.log");
    Write(Backup(std::string(kMac) + ".bin"), std::string(64, 'b'));
    // A second log name keeps the two runs apart, so the text found below can only come from this
    // run.
    run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-r", "-m", kMac, "-l", "run2.log"}, options);
    // Only the missing-file exit code is ruled out. The image is 64 filler bytes, so the test does
    // not ask for the rollback itself to succeed.
    EXPECT_NE(run.ExitCode, 2) << run.Out;
    EXPECT_NE(dir_.Read("run2.log").find("Config file read.\n"), std::string::npos) << dir_.Read("run2.log");
}

}  // namespace
