// The backup a -b update takes of a device, through the library's update
// loop on a simulated host: the adapter's family reads reach the simulated
// device through its base driver, so that what the backup holds is checked
// against what the device held, and a fault of the simulated host
// (simhost fault) fails the read. A backup that cannot be written whole
// stops the device's update with 22 before anything is written and leaves
// no rollback configuration; a later backup replaces an earlier one only
// once it is whole.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "esxinbasedriver_i.h"
#include "kepdevicelocation.h"
#include "kepeepromrecord.h"
#include "program_runner.h"
#include "sim_device.h"
#include "sim_host.h"
#include "update_fixture.h"
#include "vud_backup.h"
#include "vud_path.h"

using namespace updatetest;

namespace {

constexpr uint8_t kMac[6] = {0x00, 0xA0, 0xC9, 0x12, 0x34, 0x5F};
constexpr char kMacText[] = "00A0C912345F";

// The family reads of the first adapter: the NVM through the base driver
// of the simulated host, the MAC address from the EEPROM of port 0.
uint32_t g_nvmSize = 0;

KEP_STATUS FlashSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    *Size = g_nvmSize;
    return KEP_SUCCESS;
}

KEP_STATUS ReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length, KEP_PROGRESS_CALLBACK)
{
    if (*Length < g_nvmSize) {
        *Length = g_nvmSize;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    *Length = g_nvmSize;
    return _KepBaseDriverReadNvm(_KepGetAdapterStructure(Handle), 0, 0, Buffer, g_nvmSize);
}

KEP_STATUS EepromSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    *Size = _KepGetAdapterStructure(Handle)->EepromInfo.SizeInWords;
    return KEP_SUCCESS;
}

KEP_STATUS ReadEepromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count, uint16_t *Words)
{
    std::vector<uint8_t> bytes(Count * 2u);
    KEP_STATUS status = _KepBaseDriverReadNvm(_KepGetAdapterStructure(Handle), 0, Offset * 2u, bytes.data(),
                                              Count * 2u);
    for (uint32_t i = 0; i < Count; i++) {
        Words[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return status;
}

KEP_STATUS MacFromEeprom(KEP_ADAPTER_HANDLE, uint32_t Port, uint8_t *Mac)
{
    if (Port != 0) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    std::memcpy(Mac, kMac, sizeof(kMac));
    return KEP_SUCCESS;
}

std::string Hex4(uint16_t Word)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%-4.4X ", Word);
    return text;
}

class BackupLoopTest : public UpdateLoopTest {
protected:
    explicit BackupLoopTest(const char *Host = kTwoAdapters) : UpdateLoopTest(Host) {}
    void SetUp() override
    {
        UpdateLoopTest::SetUp();
        // The PHY NVMs of this adapter are not part of these backups.
        phys_ = Device(0)->PhyList;
        Device(0)->PhyList = {};
        _VudSetArchivePath((work_.Path() + "/").c_str());
        g_nvmSize = SimHostCurrent().adapters.at(0).nvmSize;
        KEP_ADAPTER_STRUCTURE *record = _KepGetAdapterStructure(_VudGetDeviceAdapterHandle(Device(0)));
        record->FunctionTable.GetFlashSize = FlashSize;
        record->FunctionTable.ReadFlashImage = ReadFlashImage;
        record->FunctionTable.GetEepromSize = EepromSize;
        record->FunctionTable.ReadEepromBuffer16 = ReadEepromBuffer;
        record->FunctionTable.ReadMacAddressFromEeprom = MacFromEeprom;
        std::memcpy(Device(0)->DefaultFunction->LanMacAddress, kMac, sizeof(kMac));
        // The family keeps backups and a rollback asks for no reset.
        Device(0)->Tdi.VudFuncIsBackupSupported = [](VUD_DEVICE *) { return true; };
        Device(0)->Tdi.VudFuncGetRollbackRequiredReset = [](VUD_DEVICE *, uint32_t *Flags) -> uint32_t {
            *Flags = 0;
            return VUD_SUCCESS;
        };
        ShadowRam();
        // What the device holds: a pattern over the whole NVM.
        held_.resize(g_nvmSize);
        for (uint32_t i = 0; i < g_nvmSize; i++) {
            held_[i] = static_cast<uint8_t>(i * 7u + (i >> 8));
        }
        Hold(held_);
        VudSetFlag(VUD_RUN_BACKUP);
    }
    void TearDown() override
    {
        VudClearFlag(VUD_RUN_BACKUP);
        _VudResetArchivePathStateForTest();
        Device(0)->PhyList = phys_;
        UpdateLoopTest::TearDown();
    }

    KEP_EEPROM_INFO &Eeprom() { return _KepGetAdapterStructure(_VudGetDeviceAdapterHandle(Device(0)))->EepromInfo; }
    void ShadowRam() { Eeprom() = {0x800, KEP_EEPROM_KIND_SHADOW_RAM, 1, 1, 0, 0, 0, 0, 0, 0}; }
    void Hold(const std::vector<uint8_t> &Bytes)
    {
        ASSERT_TRUE(SimDeviceWriteNvm(SimDeviceOf(SimHostCurrent().adapters.at(0)), 0, Bytes.data(),
                                      static_cast<uint32_t>(Bytes.size())));
    }
    std::vector<uint8_t> DeviceNvm()
    {
        std::vector<uint8_t> bytes(g_nvmSize);
        EXPECT_TRUE(SimDeviceReadNvm(SimDeviceOf(SimHostCurrent().adapters.at(0)), 0, bytes.data(), g_nvmSize));
        return bytes;
    }
    std::string Directory() const { return work_.Path() + "/" + kMacText; }
    std::string File(const char *Suffix) const { return Directory() + "/" + kMacText + Suffix; }
    static std::vector<uint8_t> Bytes(const std::string &Text) { return std::vector<uint8_t>(Text.begin(), Text.end()); }
    static mode_t Mode(const std::string &Path)
    {
        struct stat info = {};
        return lstat(Path.c_str(), &info) == 0 ? info.st_mode : 0;
    }
    // An update of the first device with -b that the backup must stop.
    void ExpectStopped(const std::string &Tail = "", bool EarlierRollback = false)
    {
        Outcome outcome = Run();
        EXPECT_EQ(VUD_BACKUP_COPY_FAILED, outcome.Status);
        EXPECT_EQ(0u, g_plans[Device(0)].FlashWrites);
        EXPECT_NE(VUD_ACTION_DONE, Device(0)->Nvm.Action.Action);
        EXPECT_EQ(std::string("Update\n") + kFirstLine + Tail +
                      "Error:   Creation of image backup copy failed, update not taken.\n" + kSecondLine,
                  Log());
        EXPECT_EQ(EarlierRollback, work_.Exists(std::string(kMacText) + "/.rollback.cfg"));
        EXPECT_EQ(held_, DeviceNvm());
    }

    TempDirectory work_;
    std::vector<uint8_t> held_;
    VUD_LIST phys_ = {};
};

// The same host with the NVM requests of the first adapter failing.
std::string FailingReads() { return std::string(kTwoAdapters) + "\n[faults]\nfirst.nvm_busy = always\n"; }
const std::string kFailingReads = FailingReads();

class FailingReadBackupTest : public BackupLoopTest {
protected:
    FailingReadBackupTest() : BackupLoopTest(kFailingReads.c_str()) {}
};

// The same host with a full disk under the rollback configuration being
// written.
std::string FullDiskConfig() { return std::string(kTwoAdapters) + "\n[faults]\nfile..rollback.cfg.tmp = 1\n"; }
const std::string kFullDiskConfig = FullDiskConfig();

class FullDiskConfigBackupTest : public BackupLoopTest {
protected:
    FullDiskConfigBackupTest() : BackupLoopTest(kFullDiskConfig.c_str()) {}
};

TEST_F(BackupLoopTest, UpdateWithBackupSavesTheFlashAndTheRollbackConfiguration)
{
    NvmPending(0);
    Outcome outcome = Run();
    EXPECT_EQ(0u, outcome.Status);
    EXPECT_EQ(1u, g_plans[Device(0)].FlashWrites);
    EXPECT_EQ(std::string("Update\n") + kFirstLine + "\tCreating backup images in directory: " + Directory() +
                  ".\n\tBackup images created.\n\tFlash update started.\n\tFlash update successful.\n"
                  "  Updated from 80001000 to 80002000\n\tDevice update successful.\n" +
                  kSecondLine,
              Log());
    EXPECT_EQ(held_, Bytes(work_.Read(std::string(kMacText) + "/" + kMacText + ".bin")));
    EXPECT_EQ(static_cast<mode_t>(S_IFREG | S_IRUSR), Mode(File(".bin")));
    EXPECT_EQ(static_cast<mode_t>(S_IFREG | S_IRUSR), Mode(Directory() + "/.rollback.cfg"));
    // The rollback configuration names the backup of the flash.
    const std::string rollback = work_.Read(std::string(kMacText) + "/.rollback.cfg");
    EXPECT_NE(std::string::npos,
              rollback.find(std::string("\tEEPID: 80001000\n\tNVM IMAGE: ") + kMacText + "/" + kMacText + ".bin\n"))
        << rollback;
    // Only the flash of a Shadow RAM device is saved.
    EXPECT_FALSE(work_.Exists(std::string(kMacText) + "/" + kMacText + ".eep"));
    EXPECT_FALSE(work_.Exists(std::string(kMacText) + "/" + kMacText + ".flb"));
    // The second device had nothing to update and gets no backup.
    EXPECT_EQ(0u, g_plans[Device(1)].FlashWrites);
}

TEST_F(BackupLoopTest, EepromWordsAreSavedAsTextInFullLinesOfEight)
{
    for (uint32_t words : {64u, 65u, 7u}) {
        SCOPED_TRACE(words);
        RemoveTree(Directory());
        Eeprom() = {words, 0, 1, 1, 0, 0, 0, 0, 0, 0};
        char directory[VUD_PATH_SIZE] = "";
        ASSERT_EQ(0u, _VudBackupDeviceContent(Device(0), directory));
        EXPECT_EQ(Directory(), directory);
        std::string expected;
        for (uint32_t line = 0; line < words / 8; line++) {
            for (uint32_t i = 0; i < 8; i++) {
                uint32_t word = line * 8 + i;
                expected += Hex4(static_cast<uint16_t>(held_[2 * word] | (held_[2 * word + 1] << 8)));
            }
            expected += "\n";
        }
        EXPECT_EQ(expected, work_.Read(std::string(kMacText) + "/" + kMacText + ".eep"));
        EXPECT_EQ(static_cast<mode_t>(S_IFREG | S_IRUSR), Mode(File(".eep")));
        EXPECT_FALSE(work_.Exists(std::string(kMacText) + "/" + kMacText + ".bin"));
    }
}

// Whatever keeps the backup from being written whole, the update of the
// device is not taken, its NVM stays as it was, no rollback configuration
// is written, and no part of an image is left behind.
TEST_F(BackupLoopTest, BackupThatCannotBeWrittenWholeStopsTheUpdate)
{
    // A symbolic link planted at the backup file's name: not followed, its
    // target untouched.
    NvmPending(0);
    const std::string target = work_.Path() + "/target";
    { std::ofstream(target) << "keep"; }
    ASSERT_EQ(0, mkdir(Directory().c_str(), 0700));
    ASSERT_EQ(0, symlink(target.c_str(), File(".bin").c_str()));
    ExpectStopped("\tCreating backup images in directory: " + Directory() + ".\n");
    EXPECT_EQ("keep", work_.Read("target"));
    EXPECT_TRUE(S_ISLNK(Mode(File(".bin"))));
    RemoveTree(Directory());

    // The backup directory is a link to another directory.
    NewLog();
    g_plans.clear();
    NvmPending(0);
    ASSERT_EQ(0, mkdir((work_.Path() + "/elsewhere").c_str(), 0700));
    ASSERT_EQ(0, symlink((work_.Path() + "/elsewhere").c_str(), Directory().c_str()));
    ExpectStopped();
    EXPECT_FALSE(work_.Exists("elsewhere/" + std::string(kMacText) + ".bin"));
    ASSERT_EQ(0, unlink(Directory().c_str()));
}

TEST_F(FailingReadBackupTest, DeviceReadFailureStopsTheUpdate)
{
    NvmPending(0);
    ExpectStopped("\tCreating backup images in directory: " + Directory() + ".\n");
    EXPECT_FALSE(work_.Exists(std::string(kMacText) + "/" + kMacText + ".bin"));
}

TEST_F(BackupLoopTest, BackupIntoAReadOnlyFolderStopsTheUpdate)
{
    if (!MakeReadOnlyFolder(Directory())) {
        GTEST_SKIP() << "this user can write into a read-only folder here";
    }
    NvmPending(0);
    ExpectStopped("\tCreating backup images in directory: " + Directory() + ".\n");
    ReleaseReadOnlyFolder(Directory());
    EXPECT_FALSE(work_.Exists(std::string(kMacText) + "/" + kMacText + ".bin"));
}

TEST_F(BackupLoopTest, SecondBackupReplacesTheFirst)
{
    NvmPending(0);
    ASSERT_EQ(0u, Run().Status);
    ASSERT_EQ(held_, Bytes(work_.Read(std::string(kMacText) + "/" + kMacText + ".bin")));

    // The device now holds something else; a second -b run backs that up in
    // the same folder and goes on with the update.
    std::vector<uint8_t> later(held_.size(), 0x5A);
    Hold(later);
    NewLog();
    g_plans.clear();
    NvmPending(0);
    Outcome outcome = Run();
    EXPECT_EQ(0u, outcome.Status);
    EXPECT_EQ(1u, g_plans[Device(0)].FlashWrites);
    EXPECT_EQ(later, Bytes(work_.Read(std::string(kMacText) + "/" + kMacText + ".bin")));
    EXPECT_EQ(static_cast<mode_t>(S_IFREG | S_IRUSR), Mode(File(".bin")));
    EXPECT_EQ(static_cast<mode_t>(S_IFREG | S_IRUSR), Mode(Directory() + "/.rollback.cfg"));
    EXPECT_FALSE(work_.Exists(std::string(kMacText) + "/" + kMacText + ".bin.tmp"));
    EXPECT_FALSE(work_.Exists(std::string(kMacText) + "/.rollback.cfg.tmp"));
}

// A backup whose device read fails leaves the earlier backup and rollback
// configuration in the folder as they were, and no part of an image.
TEST_F(FailingReadBackupTest, EarlierBackupStaysWhenTheNextOneFails)
{
    ASSERT_EQ(0, mkdir(Directory().c_str(), 0700));
    { std::ofstream(File(".bin"), std::ios::binary) << "earlier"; }
    { std::ofstream(Directory() + "/.rollback.cfg") << "earlier configuration"; }
    ASSERT_EQ(0, chmod(File(".bin").c_str(), S_IRUSR));
    NvmPending(0);
    ExpectStopped("\tCreating backup images in directory: " + Directory() + ".\n", true);
    EXPECT_EQ("earlier", work_.Read(std::string(kMacText) + "/" + kMacText + ".bin"));
    EXPECT_EQ("earlier configuration", work_.Read(std::string(kMacText) + "/.rollback.cfg"));
    EXPECT_FALSE(work_.Exists(std::string(kMacText) + "/" + kMacText + ".bin.tmp"));
}

// A backup of several files is taken whole or not at all: when a later
// file of it fails, or a final name is taken over while the backup is being
// written, the update is not taken, no file of the new backup shows under
// its real name and the earlier rollback configuration stays as it was.
struct NetlistDumpRow {
    const char *name;
    bool dumped;       // the family's dump succeeds
    bool linkAtFlash;  // the dump plants a symbolic link at the flash backup's final name
};

const char *g_linkAt = nullptr;
bool g_dumped = true;

uint32_t DumpNetlist(VUD_DEVICE *, const char *Path)
{
    if (!g_dumped) {
        return VUD_DEVICE_ERROR;
    }
    if (g_linkAt != nullptr && symlink("elsewhere", g_linkAt) != 0) {
        return VUD_DEVICE_ERROR;
    }
    std::ofstream(Path, std::ios::binary) << "netlist";
    return VUD_SUCCESS;
}

TEST_F(BackupLoopTest, BackupOfSeveralFilesIsTakenWholeOrNotAtAll)
{
    const NetlistDumpRow rows[] = {
        {"the netlist dump fails", false, false},
        {"the flash backup's final name is taken over", true, true},
    };
    for (const NetlistDumpRow &row : rows) {
        SCOPED_TRACE(row.name);
        RemoveTree(Directory());
        NewLog();
        g_plans.clear();
        ASSERT_EQ(0, mkdir(Directory().c_str(), 0700));
        { std::ofstream(File(".bin"), std::ios::binary) << "earlier"; }
        { std::ofstream(Directory() + "/.rollback.cfg") << "earlier configuration"; }
        ASSERT_EQ(0, chmod(File(".bin").c_str(), S_IRUSR));
        const std::string flash = File(".bin");
        g_dumped = row.dumped;
        g_linkAt = nullptr;
        if (row.linkAtFlash) {
            ASSERT_EQ(0, unlink(flash.c_str()));
            g_linkAt = flash.c_str();
        }
        Device(0)->Tdi.VudFuncIsNetlistSupported = [](VUD_DEVICE *) { return true; };
        Device(0)->Tdi.VudFuncBackupNetlist = DumpNetlist;
        NvmPending(0);
        const std::string created = "\tCreating backup images in directory: " + Directory() + ".\n";
        ExpectStopped(row.dumped ? created + "\tBackup images created.\n" : created, true);
        Device(0)->Tdi.VudFuncIsNetlistSupported = nullptr;
        Device(0)->Tdi.VudFuncBackupNetlist = nullptr;
        g_linkAt = nullptr;
        g_dumped = true;

        EXPECT_EQ("earlier configuration", work_.Read(std::string(kMacText) + "/.rollback.cfg"));
        EXPECT_FALSE(work_.Exists(std::string(kMacText) + "/" + kMacText + "_netlist.bin"));
        if (row.linkAtFlash) {
            // The link is left alone, and nothing was written through it.
            EXPECT_TRUE(S_ISLNK(Mode(flash)));
            EXPECT_FALSE(work_.Exists(std::string(kMacText) + "/elsewhere"));
        } else {
            EXPECT_TRUE("earlier" == work_.Read(std::string(kMacText) + "/" + kMacText + ".bin"))
                << "the earlier flash backup was replaced";
        }
        for (const char *left : {".bin.tmp", "_netlist.bin.tmp"}) {
            EXPECT_FALSE(work_.Exists(std::string(kMacText) + "/" + kMacText + left)) << left;
        }
        EXPECT_FALSE(work_.Exists(std::string(kMacText) + "/.rollback.cfg.tmp"));
    }
}

// A rollback configuration that cannot be written whole is no rollback
// configuration: the backup it belongs to is not taken either, and the
// device is not written.
TEST_F(FullDiskConfigBackupTest, RollbackConfigurationNotWrittenWholeStopsTheUpdate)
{
    NvmPending(0);
    ExpectStopped("\tCreating backup images in directory: " + Directory() + ".\n\tBackup images created.\n");
    for (const char *left : {".bin", ".bin.tmp"}) {
        EXPECT_FALSE(work_.Exists(std::string(kMacText) + "/" + kMacText + left)) << left;
    }
    EXPECT_FALSE(work_.Exists(std::string(kMacText) + "/.rollback.cfg.tmp"));
}

TEST_F(BackupLoopTest, ArchivePathTooLongStopsBeforeAnythingIsCreated)
{
    std::string archive = work_.Path() + "/" + std::string(4090 - work_.Path().size() - 1, 'a');
    ASSERT_EQ(4090u, archive.size());
    _VudSetArchivePath(archive.c_str());
    char directory[VUD_PATH_SIZE] = "";
    EXPECT_EQ(VUD_BACKUP_COPY_FAILED, _VudBackupDeviceContent(Device(0), directory));
    EXPECT_STREQ("", directory);
    EXPECT_EQ("", Log());
}

TEST_F(BackupLoopTest, DevlinkDeviceIsNotBackedUp)
{
    int marker = 0;
    Device(0)->DefaultFunction->DevlinkHandle = &marker;
    char directory[VUD_PATH_SIZE] = "";
    EXPECT_EQ(0u, _VudBackupDeviceContent(Device(0), directory));
    Device(0)->DefaultFunction->DevlinkHandle = nullptr;
    EXPECT_EQ("\tBackup images created.\n", Log());
    EXPECT_FALSE(work_.Exists(kMacText));
}

TEST_F(BackupLoopTest, SingleBackupByImageType)
{
    const std::string path = work_.Path() + "/single.bin";
    EXPECT_EQ(0u, VudBackupImage(Device(0), path.c_str(), VUD_BACKUP_IMAGE_FLASH));
    EXPECT_EQ(held_, Bytes(work_.Read("single.bin")));
    EXPECT_EQ(VUD_NO_OPERATION_TABLE, VudBackupImage(Device(0), path.c_str(), 2));
    EXPECT_EQ(VUD_INVALID_PARAMETER, VudBackupImage(nullptr, path.c_str(), VUD_BACKUP_IMAGE_FLASH));
    EXPECT_EQ(VUD_INVALID_PARAMETER, VudBackupImage(Device(0), nullptr, VUD_BACKUP_IMAGE_FLASH));
    // A later backup to the same file replaces it with what the device
    // holds then, read-only again.
    std::vector<uint8_t> later(held_.size(), 0x3C);
    Hold(later);
    EXPECT_EQ(0u, VudBackupImage(Device(0), path.c_str(), VUD_BACKUP_IMAGE_FLASH));
    EXPECT_EQ(later, Bytes(work_.Read("single.bin")));
    EXPECT_EQ(static_cast<mode_t>(S_IFREG | S_IRUSR), Mode(path));
}

// A restore points the device at the backup: the flash image that is then
// written is the one the device held when the backup was taken.
TEST_F(BackupLoopTest, RollbackPointsTheDeviceAtItsBackup)
{
    char directory[VUD_PATH_SIZE] = "";
    ASSERT_EQ(0u, _VudBackupDeviceContent(Device(0), directory));
    Device(0)->Nvm.Action = {};
    _VudSetImagesToRollback(Device(0), directory);
    EXPECT_EQ(File(".bin"), Device(0)->Nvm.ImagePath);
    EXPECT_EQ(VUD_ACTION_UPDATE_REQUIRED, Device(0)->Nvm.Action.Action);
    EXPECT_EQ(held_, Bytes(vudtest::ReadWhole(Device(0)->Nvm.ImagePath)));
    EXPECT_EQ(VUD_ACTION_NONE, Device(0)->Eeprom.Action.Action);

    // A device with an EEPROM: the EEPROM text, and the FLB when it has an
    // option ROM.
    Eeprom() = {64, 0, 1, 1, 0, 0, 0, 0, 0, 0};
    Device(0)->Tdi.VudFuncIsOromSupported = [](VUD_DEVICE *, bool *Supported) -> uint32_t {
        *Supported = true;
        return VUD_SUCCESS;
    };
    _VudSetImagesToRollback(Device(0), directory);
    EXPECT_EQ(File(".eep"), Device(0)->Eeprom.ImagePath);
    EXPECT_EQ(VUD_ACTION_UPDATE_REQUIRED, Device(0)->Eeprom.Action.Action);
    EXPECT_EQ(File(".flb"), Device(0)->Orom.ImagePath);
    EXPECT_EQ(VUD_ACTION_UPDATE_REQUIRED, Device(0)->Orom.Action.Action);
}

TEST_F(BackupLoopTest, FunctionsSharingAPhyGetOneImageName)
{
    VUD_DEVICE *device = Device(0);
    VUD_PHY shared = {};
    std::vector<VUD_FUNCTION *> functions;
    for (VUD_LIST_NODE *node = VudListGetHead(&device->FunctionList); node != nullptr; node = VudListGetNext(node)) {
        functions.push_back(static_cast<VUD_FUNCTION *>(VudListGetItemData(node)));
    }
    ASSERT_FALSE(functions.empty());
    // Every function of the device carries the same PHY record.
    std::vector<VUD_PHY *> before;
    for (VUD_FUNCTION *function : functions) {
        before.push_back(function->Phy);
        function->Phy = &shared;
    }
    _VudSetPhyImagesToRollback(device, "dir/MAC_phy");
    uint32_t first = KepLocationFunction(&functions[0]->AdapterNode->DeviceLocation);
    EXPECT_EQ("dir/MAC_phy" + std::to_string(first) + ".bin", std::string(shared.ImagePath));
    EXPECT_EQ(VUD_ACTION_UPDATE_REQUIRED, shared.Action.Action);
    EXPECT_EQ(VUD_ACTION_UPDATE_REQUIRED, device->PhyNvm.Action.Action);
    for (size_t i = 0; i < functions.size(); i++) {
        functions[i]->Phy = before[i];
    }
}

}  // namespace
