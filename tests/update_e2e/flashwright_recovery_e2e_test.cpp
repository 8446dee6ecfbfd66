// Devices whose firmware runs in recovery mode, end to end through the test
// family program (flashwright_test_family): a host with one adapter in
// normal operation and one whose firmware answers "recovery mode" (byte
// 0x0A of its NVM, see tests/programs/test_family_filler.cpp). The runs
// check which device is listed, updated or left alone under -i, -u,
// -RecoveryDevices and -UpdateDevices, the messages and exit codes, and
// each adapter's NVM afterwards.
//
// The second adapter's MAC type is one that has a recovery record (see
// tests/programs/test_family.h). The recovery image carries the
// manufacturing data over with recovery handlers that do not exist for the
// family: the carry-over fails, so does the write of the recovery device,
// and its NVM must stay as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_family_host.h"

namespace {

using namespace testfamily;

// The second adapter is of the test family's device ID whose MAC type has a
// recovery record and a banked Shadow RAM layout, which the recovery image
// check reads.
const char kRecoveryHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                             "[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x7E50\ndriver = teskn\n"
                             "family = test\nsubsystem = 0x0002\n"
                             "[adapter port1]\nlocation = 0000:5e:00.0\ndevice = 0x7E51\ndriver = teskn\n"
                             "family = test\nsubsystem = 0x0002\n";

const char kRecoveryDevice[] = "[00:094:00:00]: " TEST_FAMILY_BRANDING_NAME_2 "\n";
const char kRecoveryMac[] = "00A0C9000002";
const char kNormalMac[] = "00A0C9000001";

constexpr size_t kFirmwareMode = 0x0A;
constexpr char kRecoveryMode = 1;

const char kRecoveryWriteFailed[] =
    "\tFlash update started.\n"
    "Warning: Restore manufacturing data failed. Please check your device configuration to avoid network "
    "outages.\n"
    "Error:   \tFlash update failed.\n"
    "\tDevice update failed.\n";

const char kRecoveryWorks[] = "Tool works in recovery mode.\n";

class RecoveryDevices : public TestFamilyUpdate {
protected:
    RecoveryDevices() : TestFamilyUpdate(kRecoveryHost) {}
    void SetUp() override
    {
        TestFamilyUpdate::SetUp();
        m_normal = Nvm(0x80001000, 'a');
        m_recovery = Nvm(0x80001000, 'a', 2);
        m_recovery[kFirmwareMode] = kRecoveryMode;
        SetDevice(0, m_normal);
        SetDevice(1, m_recovery);
        m_image = Nvm(0x80002000, 'b');
        WriteFile(m_work.Path() + "/nvm.img", m_image);
        // One entry per adapter, both naming the same image.
        std::string entry = kEntry;
        std::string second = entry.substr(entry.find("BEGIN DEVICE"));
        second.replace(second.find("7E50"), 4, "7E51");
        WriteFile(m_work.Path() + "/update.cfg", entry + "END DEVICE\n" + second + "END DEVICE\n");
    }

    std::string m_normal;
    std::string m_recovery;
    std::string m_image;
};

bool Has(const std::string &Text, const std::string &Part) { return Text.find(Part) != std::string::npos; }

// The text inventory's block of the device whose title line is Title (the
// last one in the log: the text inventory follows the inventory pass), up
// to the next line that starts with '['.
std::string InventoryBlock(const std::string &Log, const std::string &Title)
{
    size_t from = Log.rfind(Title);
    if (from == std::string::npos) {
        return std::string();
    }
    size_t to = Log.find("\n[", from);
    return Log.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
}

// -i lists both devices: the recovery device is marked, its MAC address
// and ETrackId come from its NVM's secure area, and both are reported for
// an update (51). Nothing is written.
TEST_F(RecoveryDevices, InventoryMarksTheRecoveryDevice)
{
    ProgramRun run = RunConfigured({"-i"});
    EXPECT_EQ(51, run.ExitCode);
    EXPECT_EQ(kBanner, run.Out);
    std::string log = Log();
    std::string recovery = InventoryBlock(log, kRecoveryDevice);
    EXPECT_EQ(0u, recovery.find(std::string(kRecoveryDevice) + "DEVICE IS IN RECOVERY MODE!\n")) << log;
    EXPECT_TRUE(Has(recovery, "\tLAN MAC                : " + std::string(kRecoveryMac) + "\n")) << recovery;
    EXPECT_TRUE(Has(recovery, "\tETrackId               : 80001000\n")) << recovery;
    EXPECT_TRUE(Has(recovery, "\tNVM update             : Update Required\n")) << recovery;
    std::string normal = InventoryBlock(log, kFirst);
    EXPECT_FALSE(Has(normal, "RECOVERY")) << normal;
    EXPECT_TRUE(Has(normal, "\tLAN MAC                : " + std::string(kNormalMac) + "\n")) << normal;
    EXPECT_FALSE(Has(log, kRecoveryWorks)) << log;
    EXPECT_EQ(m_normal, Device(0));
    EXPECT_EQ(m_recovery, Device(1));
}

// -u with and without a mode option: which device the update loop takes,
// the run's code, and what each NVM holds afterwards.
TEST_F(RecoveryDevices, UpdateTakesTheDevicesOfTheRequestedMode)
{
    const std::string normalUpdated = std::string(kFirst) + kUpdated;
    const std::string recoveryFailed = std::string(kRecoveryDevice) + kRecoveryWriteFailed;
    const struct {
        const char *Name;
        std::vector<std::string> Options;
        int ExitCode;
        std::string Section;  // the update loop's log
        bool NormalWritten;
        bool RecoveryNote;  // "Tool works in recovery mode."
    } rows[] = {
        // Both modes: the normal device is written; the recovery write fails
        // and, the last device having been in recovery mode, the run ends
        // with the recovery error (24).
        {"-u", {"-u"}, 24, "Update\n" + normalUpdated + recoveryFailed, true, false},
        // Only the devices in recovery mode stay selected.
        {"-u -RecoveryDevices", {"-u", "-RecoveryDevices"}, 24, "Update\n" + recoveryFailed, false, true},
        // Devices in recovery mode are left out.
        {"-u -UpdateDevices", {"-u", "-UpdateDevices"}, 0, "Update\n" + normalUpdated, true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        SetDevice(0, m_normal);
        SetDevice(1, m_recovery);
        ProgramRun run = RunConfigured(row.Options);
        EXPECT_EQ(row.ExitCode, run.ExitCode);
        EXPECT_EQ(kBanner, run.Out);
        std::string log = Log();
        EXPECT_EQ(row.Section, UpdateSection(log)) << log;
        EXPECT_EQ(row.RecoveryNote, Has(log, kRecoveryWorks)) << log;
        EXPECT_EQ(row.NormalWritten ? m_image : m_normal, Device(0));
        EXPECT_EQ(m_recovery, Device(1));
    }
}

// -i with a mode option inventories only the devices of that mode.
TEST_F(RecoveryDevices, InventoryOfOneMode)
{
    const struct {
        const char *Option;
        bool Normal;
        bool Recovery;
    } rows[] = {
        {"-RecoveryDevices", false, true},
        {"-UpdateDevices", true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Option);
        ProgramRun run = RunConfigured({"-i", row.Option});
        EXPECT_EQ(51, run.ExitCode);
        std::string log = Log();
        EXPECT_EQ(row.Normal, Has(log, kFirst)) << log;
        EXPECT_EQ(row.Recovery, Has(log, kRecoveryDevice)) << log;
        EXPECT_EQ(row.Recovery, Has(log, "DEVICE IS IN RECOVERY MODE!\n")) << log;
        EXPECT_EQ(m_normal, Device(0));
        EXPECT_EQ(m_recovery, Device(1));
    }
}

// A mode option that leaves no device selected ends the run with 19 and
// writes nothing.
TEST_F(RecoveryDevices, NoDeviceOfTheRequestedMode)
{
    std::string normal1 = m_recovery;
    normal1[kFirmwareMode] = 0;
    std::string recovery0 = m_normal;
    recovery0[kFirmwareMode] = kRecoveryMode;
    const struct {
        const char *Name;
        std::string Device0;
        std::string Device1;
        std::vector<std::string> Options;
        const char *Message;
    } rows[] = {
        {"-u -RecoveryDevices, none in recovery mode", m_normal, normal1, {"-u", "-RecoveryDevices"},
         "No devices to update.\n"},
        {"-i -RecoveryDevices, none in recovery mode", m_normal, normal1, {"-i", "-RecoveryDevices"},
         "No devices to inventory.\n"},
        {"-u -UpdateDevices, all in recovery mode", recovery0, m_recovery, {"-u", "-UpdateDevices"},
         "No devices to update.\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        SetDevice(0, row.Device0);
        SetDevice(1, row.Device1);
        ProgramRun run = RunConfigured(row.Options);
        EXPECT_EQ(19, run.ExitCode);
        std::string log = Log();
        EXPECT_TRUE(Has(log, row.Message)) << log;
        EXPECT_FALSE(Has(log, kFirst)) << log;
        EXPECT_FALSE(Has(log, kRecoveryDevice)) << log;
        EXPECT_EQ(row.Device0, Device(0));
        EXPECT_EQ(row.Device1, Device(1));
    }
}

// -m finds the recovery device by the MAC address of its secure area.
TEST_F(RecoveryDevices, MacAddressFilterReadsTheSecureArea)
{
    ProgramRun run = RunConfigured({"-u", "-m", kRecoveryMac});
    EXPECT_EQ(24, run.ExitCode);
    EXPECT_EQ(std::string("Update\n") + kRecoveryDevice + kRecoveryWriteFailed, UpdateSection(Log())) << Log();
    EXPECT_EQ(m_normal, Device(0));
    EXPECT_EQ(m_recovery, Device(1));
}

// -u -b backs up the device in normal operation only: a device in
// recovery mode has no image worth keeping.
TEST_F(RecoveryDevices, NoBackupOfTheRecoveryDevice)
{
    ProgramRun run = RunConfigured({"-u", "-b"});
    EXPECT_EQ(24, run.ExitCode);
    std::string log = Log();
    EXPECT_TRUE(Has(UpdateSection(log), std::string(kFirst) + "\tCreating backup images in directory: " +
                                            kNormalMac + ".\n\tBackup images created.\n"))
        << log;
    EXPECT_EQ(m_normal, m_work.Read(std::string(kNormalMac) + "/" + kNormalMac + ".bin"));
    EXPECT_FALSE(m_work.Exists(kRecoveryMac));
    EXPECT_EQ(m_image, Device(0));
    EXPECT_EQ(m_recovery, Device(1));
}

// The interactive table's rows of the two devices with their status texts
// (each cell two lines wide).
std::string TableRows(const char *Normal1, const char *Normal2, const char *Recovery1, const char *Recovery2)
{
    char rows[1024];
    std::snprintf(rows, sizeof(rows),
                  "01) Test Family Ethernet Controller T1    N/A(N/A)   7E50 00:059 %-14s\n"
                  "    (7E50)                                                       %-14s\n"
                  "02) Test Family Ethernet Controller T2    N/A(N/A)   7E51 00:094 %-14s\n"
                  "    (7E51)                                                       %-14s\n",
                  Normal1, Normal2, Recovery1, Recovery2);
    return rows;
}

// Interactive mode offers [U]pdate and [R]ecover when devices of both modes
// wait: each answer takes only the devices of its mode (only [U]pdate asks
// about backups), and the table after the run shows the outcome.
TEST_F(RecoveryDevices, InteractiveUpdateOrRecover)
{
    WriteFile(m_work.Path() + "/romsmith.cfg", m_work.Read("update.cfg"));
    const std::string before = TableRows("Update", "available", "RECOVERY", "available");
    const std::string options = "Options: Adapter Index List (comma-separated), [A]ll, [U]pdate, [R]ecover, e[X]it\n"
                                "Enter selection: ";
    const char backup[] = "Would you like to back up the NVM images? [Y]es/[N]o: ";
    const struct {
        const char *Answer;
        int ExitCode;
        std::string AfterSelection;  // what follows the selection prompt
        std::string TableAfter;      // the table after the run (none for e[X]it)
        const char *Status;          // of the final status line
        bool NormalWritten;
    } rows[] = {
        {"x\n", 51, "\n", "", "Update available for one or more adapters", false},
        {"u\nn\n", 0, std::string(backup) + "Update in progress.",
         TableRows("Update", "successful", "No RECOVERY", ""), "All operations completed successfully", true},
        {"r\n", 24, "Update in progress.", TableRows("No update", "", "RECOVERY", "failed"),
         "Cannot restore manufacturing data", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Answer);
        SetDevice(0, m_normal);
        SetDevice(1, m_recovery);
        ProgramOptions interactive = FlashwrightOptions(m_work.Path());
        interactive.Input = row.Answer;
        ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT_FAMILY, {}, interactive);
        EXPECT_EQ(row.ExitCode, run.ExitCode);
        EXPECT_TRUE(Has(run.Out, before + "\n" + options + row.AfterSelection)) << run.Out;
        EXPECT_TRUE(Has(run.Out, row.TableAfter)) << run.Out;
        EXPECT_TRUE(Has(run.Out, std::string("\nTool execution completed with the following status: ") + row.Status +
                                     ".\n"))
            << run.Out;
        EXPECT_EQ(row.NormalWritten ? m_image : m_normal, Device(0));
        EXPECT_EQ(m_recovery, Device(1));
    }
}

}  // namespace
