// File routines that work on a device record: images out of an FLB file for
// the device's PCI identity, image files read into a handle, the PHY NVM
// image names of a function, and the rollback configuration of a device
// written into its backup directory and read back to the same entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "devicemodel_fixture.h"
#include "kepbranding.h"
#include "inputfiles_support.h"
#include "kepos_memory.h"
#include "program_runner.h"
#include "vud_config_file.h"
#include "vud_config_rollback.h"
#include "vud_device.h"
#include "vud_file.h"
#include "vud_path.h"
#include "vud_status.h"
#include "wyxflb.h"
#include "vud_device_runflags.h"
#include "vud_device_list.h"
#include "vud_device_init.h"
#include "vud_device_image.h"

namespace {

using inputtest::BuildFlb;
using inputtest::Write;

const char kOneAdapterHost[] =
    "[host]\nsysname = VMkernel\nuid = 0\n"
    "\n[adapter sivo0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\nsubsystem = 0x0002\n";

constexpr const char *kMac = "001B21AA0BCD";
const uint8_t kMacBytes[6] = {0x00, 0x1b, 0x21, 0xaa, 0x0b, 0xcd};

uint32_t g_resetMask = 0;
uint32_t g_resetStatus = 0;
uint32_t g_phyCount = 0;

uint32_t RollbackReset(VUD_DEVICE *, uint32_t *Mask)
{
    *Mask = g_resetMask;
    return g_resetStatus;
}
uint32_t PhyCount(VUD_FUNCTION *) { return g_phyCount; }
bool PhyNvmSupported(VUD_DEVICE *) { return true; }

class DeviceFilesTest : public DeviceHostTest {
protected:
    DeviceFilesTest() : DeviceHostTest(kOneAdapterHost) {}
    void SetUp() override
    {
        DeviceHostTest::SetUp();
        inputtest::ResetLibrary();
        g_resetMask = 0;
        g_resetStatus = 0;
        g_phyCount = 0;
        ASSERT_EQ(0u, VudGetDevicesList(&devices_));
        ASSERT_EQ(0u, VudInitializeDevices(&devices_));
        device_ = Device(0);
        ASSERT_NE(nullptr, device_);
        ASSERT_NE(nullptr, _VudGetDeviceAdapterHandle(device_));
    }
    void TearDown() override
    {
        chmod(Backup(".rollback.cfg").c_str(), 0644);
        DeviceHostTest::TearDown();
        inputtest::ResetLibrary();
    }
    std::string Path(const std::string &Name) const { return dir_.Path() + "/" + Name; }
    std::string Backup(const std::string &Name) const { return dir_.Path() + "/" + kMac + "/" + Name; }
    // The device as the update loop leaves it after a good NVM update, with
    // a backup directory below the working directory.
    void PrepareRollback()
    {
        std::copy(kMacBytes, kMacBytes + 6, device_->DefaultFunction->LanMacAddress);
        device_->Tdi.VudFuncGetRollbackRequiredReset = RollbackReset;
        device_->Nvm.Action = {VUD_ACTION_DONE, 0, 0};
        device_->Eeprom.Versions.ImageETrackId = 0x80001234;
        device_->Eeprom.Versions.DeviceETrackId = 0x80000ABC;
        mkdir((dir_.Path() + "/" + kMac).c_str(), 0755);
        _VudSetArchivePath(dir_.Path().c_str());
        // The backup image is the NVM image, or the EEPROM text image of a
        // device with a physical EEPROM, as the access layer says.
        physical_ = _VudIsPhysicalEepromSupported(device_);
        Write(BackupImage(), physical_ ? std::string("0000 0001 0002 0003 0004 0005 0006 0007\n")
                                       : std::string(64, 'b'));
    }
    std::string BackupImage() const { return Backup(std::string(kMac) + (physical_ ? ".eep" : ".bin")); }
    std::string ImageLine() const
    {
        return std::string(physical_ ? "\tEEP IMAGE: " : "\tNVM IMAGE: ") + kMac + "/" + kMac +
               (physical_ ? ".eep\n" : ".bin\n");
    }

    TempDirectory dir_;
    VUD_DEVICE *device_ = nullptr;
    bool physical_ = false;
};

TEST_F(DeviceFilesTest, FlbImagesAreFoundByTheDevicesIdentity)
{
    std::string own = Path("own.flb");
    Write(own, BuildFlb({0x8086, 0x1592, 0x8086, 0x0002}, std::string(256, 'N'), std::string(128, 'P')));
    std::string foreign = Path("foreign.flb");
    Write(foreign, BuildFlb({0x8086, 0x1593, 0x8086, 0x0002}, std::string(256, 'X'), std::string(128, 'Y')));

    uint32_t size = 0;
    ASSERT_EQ(0u, _VudReadImageFromFile(device_, own.c_str(), VUD_IMAGE_KIND_NVM, nullptr, &size));
    EXPECT_EQ(256u, size);
    std::string buffer(size, '\0');
    ASSERT_EQ(0u, _VudReadImageFromFile(device_, own.c_str(), VUD_IMAGE_KIND_EEPROM, buffer.data(), &size));
    EXPECT_EQ(std::string(256, 'N'), buffer);
    ASSERT_EQ(0u, _VudReadImageFromFlb(device_, own.c_str(), VUD_IMAGE_KIND_PHY_NVM, 0, nullptr, &size));
    EXPECT_EQ(128u, size);

    inputtest::Log log(Path("log.txt"));
    EXPECT_EQ(VUD_IMAGE_NOT_USABLE, _VudReadImageFromFlb(device_, foreign.c_str(), VUD_IMAGE_KIND_NVM, 0,
                                                            nullptr, &size));
    EXPECT_EQ(VUD_FILE_ACCESS_FAILED,
              _VudReadImageFromFile(device_, foreign.c_str(), VUD_IMAGE_KIND_NVM, nullptr, &size));
    EXPECT_TRUE(log.Has("Error:   FLB file doesn't contain NVM image for specified device.\n"));
    // A device that cannot be named finds nothing.
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudReadImageFromFlb(nullptr, own.c_str(), VUD_IMAGE_KIND_NVM, 0, nullptr,
                                                          &size));
    HandMadeDevices handMade;
    handMade.Add("0000:3b:00.0", 0x1592);
    EXPECT_EQ(VUD_DEVICE_ERROR, _VudReadImageFromFlb(handMade.Device(0), own.c_str(), VUD_IMAGE_KIND_NVM, 0,
                                                     nullptr, &size));
}

TEST_F(DeviceFilesTest, ImageFilesReadIntoAnEmptyHandle)
{
    std::string flb = Path("own.flb");
    Write(flb, BuildFlb({0x8086, 0x1592, 0x8086, 0x0002}, std::string(256, 'N'), std::string(128, 'P')));
    VUD_IMAGE_HANDLE image = {};
    ASSERT_EQ(0u, _VudCreateImage(device_, flb.c_str(), VUD_IMAGE_KIND_NVM, &image));
    EXPECT_EQ(VUD_IMAGE_KIND_NVM, image.Kind);
    ASSERT_EQ(256u, image.DataSize);
    EXPECT_EQ(std::string(256, 'N'), std::string(reinterpret_cast<char *>(image.Data), image.DataSize));
    // A handle that holds a buffer is not overwritten.
    uint8_t *held = image.Buffer;
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudCreateImage(device_, flb.c_str(), VUD_IMAGE_KIND_NVM, &image));
    EXPECT_EQ(held, image.Buffer);
    _VudFreeImageHandle(&image);

    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudCreateImage(device_, "", VUD_IMAGE_KIND_NVM, &image));
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudCreateImage(device_, flb.c_str(), VUD_IMAGE_KIND_NVM, nullptr));
    EXPECT_EQ(VUD_FILE_ACCESS_FAILED, _VudCreateImage(device_, Path("absent.bin").c_str(), 3, &image));
    EXPECT_EQ(nullptr, image.Buffer);
    // A binary image of another kind.
    Write(Path("ro.bin"), std::string(64, 'R'));
    ASSERT_EQ(0u, _VudCreateImage(device_, Path("ro.bin").c_str(), VUD_IMAGE_KIND_MODULE, &image));
    EXPECT_EQ(64u, image.DataSize);
    _VudFreeImageHandle(&image);
}

TEST(PhyNvmFileNameOfAFunction, CountFunctionNumberAndIdentifier)
{
    _VudResetRunFlagsStateForTest();
    HandMadeDevices devices;
    VUD_FUNCTION *function = devices.Add("0000:18:00.3");
    ASSERT_NE(nullptr, function);
    devices.Device(0)->Tdi.VudFuncCheckNumberOfPhys = PhyCount;
    char name[VUD_PHY_NVM_NAME_SIZE];
    struct Case {
        uint32_t Phys;
        bool AskIdentifier;
        const char *Name;
        uint32_t Status;
    } cases[] = {
        {0, true, "001B21AA0BCD/001B21AA0BCD_phy.bin", 0},
        {1, true, "001B21AA0BCD/001B21AA0BCD_phy.bin", 0},
        {2, false, "001B21AA0BCD/001B21AA0BCD_phy3.bin", 0},
        // No PHY identifier can be read yet: the name is made, the identifier is 0.
        {2, true, "001B21AA0BCD/001B21AA0BCD_phy3.bin", VUD_PHY_ID_READ_FAILED},
    };
    for (const Case &c : cases) {
        g_phyCount = c.Phys;
        uint32_t identifier = 0xAAAA;
        EXPECT_EQ(c.Status, _VudPreparePhyNvmFileName(function, kMac, c.AskIdentifier ? &identifier : nullptr, name))
            << c.Phys;
        EXPECT_STREQ(c.Name, name) << c.Phys;
        EXPECT_EQ(c.Status == 0 ? 0xAAAAu : 0u, identifier) << c.Phys;
    }
    VudSetFlag(VUD_RUN_OEM_FLOW1);
    g_phyCount = 2;
    EXPECT_EQ(0u, _VudPreparePhyNvmFileName(function, "phy_image.bin", nullptr, name));
    EXPECT_STREQ("phy_image3.bin", name);
    _VudResetRunFlagsStateForTest();
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudPreparePhyNvmFileName(nullptr, kMac, nullptr, name));
}

TEST_F(DeviceFilesTest, RollbackConfigurationOfTheDeviceReadsBackToTheSameEntry)
{
    PrepareRollback();
    g_resetMask = 0x29;
    g_phyCount = 1;
    device_->Tdi.VudFuncCheckNumberOfPhys = PhyCount;
    device_->Tdi.VudFuncIsPhyNvmSupported = PhyNvmSupported;
    Write(Backup(std::string(kMac) + "_phy.bin"), std::string(64, 'p'));

    ASSERT_EQ(0u, _VudSaveConfigFile(device_, VUD_ROLLBACK_CONFIG_NAME));
    char branding[1024] = {};
    uint32_t length = 1023;
    ASSERT_EQ(0u, KepGetDeviceBrandingString(_VudGetDeviceLocation(device_), branding, &length));
    std::string text = inputtest::ReadAll(Backup(".rollback.cfg"));
    EXPECT_EQ(";File generated automatically by Romsmith tool\n"
              "CONFIG VERSION: 1.26.0\n\n"
              "BEGIN DEVICE\n"
              "\tDEVICENAME: " + std::string(branding) + "\n"
              "\tVENDOR: 8086\n"
              "\tDEVICE: 1592\n"
              "\tREPLACES: 80001234\n"
              "\tEEPID: 80000ABC\n" +
                  ImageLine() +
              "\tIMAGE DOWNGRADE: TRUE\n"
              "\tBEGIN PHY\n"
              "\t\tIMAGE: 001B21AA0BCD/001B21AA0BCD_phy.bin\n"
              "\t\tDOWNGRADE: TRUE\n"
              "\tEND PHY\n"
              "\tRESET TYPE: PHY REBOOT POWER\n"
              "END DEVICE\n",
              text);
    struct stat info = {};
    ASSERT_EQ(0, stat(Backup(".rollback.cfg").c_str(), &info));
    EXPECT_EQ(0400u, info.st_mode & 0777);

    VUD_LIST list;
    VudListInitialize(&list);
    ASSERT_EQ(0u, VudReadConfigFile(Backup(".rollback.cfg").c_str(), &list, VUD_CONFIG_KIND_TEXT));
    ASSERT_EQ(1u, VudListGetSize(&list));
    const auto &entry = *static_cast<const VUD_CONFIG_DEVICE *>(VudListGetItemData(VudListGetHead(&list)));
    EXPECT_STREQ(branding, entry.Name);
    EXPECT_EQ(0x8086, entry.VendorIds[0]);
    EXPECT_EQ(0x1592, entry.DeviceIds[0]);
    ASSERT_EQ(2u, entry.ReplacesCount);
    EXPECT_EQ(0x80001234u, entry.Replaces[0]);
    EXPECT_EQ(0x80000ABCu, entry.Replaces[1]);
    EXPECT_EQ(BackupImage(), std::string(physical_ ? entry.EepImagePath : entry.NvmImagePath));
    EXPECT_EQ(1, entry.ImageDowngrade);
    EXPECT_EQ(0x20u, entry.ResetType);
    ASSERT_EQ(1u, VudListGetSize(&entry.PhyList));
    const auto &phy = *static_cast<const VUD_CONFIG_PHY *>(VudListGetItemData(VudListGetHead(&entry.PhyList)));
    EXPECT_EQ(Backup(std::string(kMac) + "_phy.bin"), std::string(phy.ImagePath));
    EXPECT_EQ(1, phy.Downgrade);
    VudFreeConfigList(&list);
}

TEST_F(DeviceFilesTest, RollbackConfigurationOfAFailedOrUntouchedDevice)
{
    PrepareRollback();
    struct Case {
        VUD_MODULE_ACTION Nvm;
        const char *Identification;
    } cases[] = {
        {{VUD_ACTION_DONE, 0, VUD_UPDATE_ERROR}, "\tSUBVENDOR: 8086\n\tSUBDEVICE: 2\n"},
        {{VUD_ACTION_SAME_VERSION, 0, 0}, "\tREPLACES: 80000ABC\n"},
    };
    for (const Case &c : cases) {
        device_->Nvm.Action = c.Nvm;
        TempDirectory scratch;
        std::string path = scratch.Path() + "/out.cfg";
        FILE *file = std::fopen(path.c_str(), "w");
        ASSERT_NE(nullptr, file);
        EXPECT_EQ(0u, _VudCreateConfigFile(device_, file, kMac));
        std::fclose(file);
        std::string text = inputtest::ReadAll(path);
        EXPECT_NE(std::string::npos, text.find(std::string("\tDEVICE: 1592\n") + c.Identification + ImageLine()))
            << text;
        // The family does not say that the PHY NVM can be updated: no PHY section.
        EXPECT_EQ(std::string::npos, text.find("BEGIN PHY")) << text;
    }
}

TEST_F(DeviceFilesTest, RollbackConfigurationRefusals)
{
    PrepareRollback();
    TempDirectory scratch;
    std::string path = scratch.Path() + "/out.cfg";
    FILE *file = std::fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudCreateConfigFile(nullptr, file, kMac));
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudCreateConfigFile(device_, file, nullptr));
    // A family that cannot say which reset a rollback needs: nothing written.
    device_->Tdi.VudFuncGetRollbackRequiredReset = nullptr;
    EXPECT_EQ(VUD_BACKUP_COPY_FAILED, _VudCreateConfigFile(device_, file, kMac));
    device_->Tdi.VudFuncGetRollbackRequiredReset = RollbackReset;
    g_resetStatus = VUD_DEVICE_ERROR;
    EXPECT_EQ(VUD_BACKUP_COPY_FAILED, _VudCreateConfigFile(device_, file, kMac));
    std::fflush(file);
    EXPECT_EQ("", inputtest::ReadAll(path));
    g_resetStatus = 0;
    // Without an adapter handle the file stops after the identification.
    BROX_ADAPTER_NODE *node = device_->DefaultFunction->AdapterNode;
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    node->AdapterHandle = nullptr;
    EXPECT_EQ(VUD_DEVICE_ERROR, _VudCreateConfigFile(device_, file, kMac));
    node->AdapterHandle = handle;
    std::fclose(file);
    std::string text = inputtest::ReadAll(path);
    EXPECT_NE(std::string::npos, text.find("\tEEPID: 80000ABC\n"));
    EXPECT_EQ(std::string::npos, text.find("IMAGE")) << text;
    EXPECT_EQ(std::string::npos, text.find("END DEVICE")) << text;

    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudSaveConfigFile(device_, ""));
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudSaveConfigFile(nullptr, VUD_ROLLBACK_CONFIG_NAME));
    // No backup directory for the device's MAC address.
    device_->DefaultFunction->LanMacAddress[5] = 0xce;
    EXPECT_EQ(VUD_RESULTANT_FILE_ERROR, _VudSaveConfigFile(device_, VUD_ROLLBACK_CONFIG_NAME));
}

}  // namespace

namespace {

const char kTwoFunctionHost[] =
    "[host]\nsysname = VMkernel\nuid = 0\n"
    "\n[adapter dorv0]\nfamily = 40g\nlocation = 0000:18:00.0\ndevice = 0x1572\ndriver = dorvn\n"
    "\n[adapter dorv1]\nfamily = 40g\nlocation = 0000:18:00.1\ndevice = 0x1572\ndriver = dorvn\n";

uint32_t OromSupported(VUD_DEVICE *, bool *Supported)
{
    *Supported = true;
    return 0;
}

// A 28-byte option-ROM component record: type at 0, flags at 20.
std::vector<uint8_t> Component(uint32_t Type, uint32_t Flags)
{
    std::vector<uint8_t> record(28, 0);
    std::memcpy(record.data(), &Type, 4);
    std::memcpy(record.data() + 20, &Flags, 4);
    return record;
}

class TwoFunctionFactsTest : public DeviceHostTest {
protected:
    TwoFunctionFactsTest() : DeviceHostTest(kTwoFunctionHost) {}
    void SetUp() override
    {
        DeviceHostTest::SetUp();
        g_resetMask = 0;
        g_resetStatus = 0;
        g_phyCount = 2;
        ASSERT_EQ(0u, VudGetDevicesList(&devices_));
        ASSERT_EQ(0u, VudInitializeDevices(&devices_));
        device_ = Device(0);
        ASSERT_NE(nullptr, device_);
        ASSERT_EQ(2u, VudListGetSize(&device_->FunctionList));
        device_->Tdi.VudFuncCheckNumberOfPhys = PhyCount;
        device_->Tdi.VudFuncIsPhyNvmSupported = PhyNvmSupported;
        device_->Tdi.VudFuncGetRollbackRequiredReset = RollbackReset;
        facts_ = static_cast<VUD_ROLLBACK_FACTS *>(KEP_ALLOCATE(sizeof(VUD_ROLLBACK_FACTS)));
        ASSERT_NE(nullptr, facts_);
    }
    void TearDown() override
    {
        KEP_FREE(facts_);
        DeviceHostTest::TearDown();
    }
    VUD_FUNCTION *Function(uint32_t Index)
    {
        return static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetNthItem(&device_->FunctionList, Index)));
    }

    VUD_DEVICE *device_ = nullptr;
    VUD_ROLLBACK_FACTS *facts_ = nullptr;
};

TEST_F(TwoFunctionFactsTest, OnePhyEntryPerDistinctPhyOfTheSelectedFunctions)
{
    // Both functions share one PHY record: one entry, named after the first.
    ASSERT_EQ(Function(0)->Phy, Function(1)->Phy);
    ASSERT_EQ(0u, _VudGetRollbackFacts(device_, kMac, facts_));
    ASSERT_EQ(1u, facts_->PhyCount);
    EXPECT_STREQ("001B21AA0BCD/001B21AA0BCD_phy0.bin", facts_->Phys[0].ImageName);
    EXPECT_EQ(VUD_PHY_ID_READ_FAILED, facts_->Phys[0].Status);
    EXPECT_EQ(0u, facts_->Phys[0].Identifier);
    EXPECT_EQ(0, facts_->SinglePhy);

    // A PHY of its own for the second function: two entries.
    VUD_PHY other = {};
    VUD_PHY *shared = Function(1)->Phy;
    Function(1)->Phy = &other;
    ASSERT_EQ(0u, _VudGetRollbackFacts(device_, kMac, facts_));
    ASSERT_EQ(2u, facts_->PhyCount);
    EXPECT_STREQ("001B21AA0BCD/001B21AA0BCD_phy1.bin", facts_->Phys[1].ImageName);

    // A function that is not selected is not walked.
    uint32_t flags = Function(1)->Flags;
    Function(1)->Flags &= ~VUD_FLAG_SELECTED;
    ASSERT_EQ(0u, _VudGetRollbackFacts(device_, kMac, facts_));
    EXPECT_EQ(1u, facts_->PhyCount);
    Function(1)->Flags = flags;
    Function(1)->Phy = shared;

    // A family that cannot update the PHY NVM: no entry.
    device_->Tdi.VudFuncIsPhyNvmSupported = nullptr;
    ASSERT_EQ(0u, _VudGetRollbackFacts(device_, kMac, facts_));
    EXPECT_EQ(0u, facts_->PhyCount);
}

TEST_F(TwoFunctionFactsTest, OptionRomComponentsOfADeviceWithPhysicalEeprom)
{
    device_->Tdi.VudFuncIsOromSupported = OromSupported;
    for (const auto &record : {Component(1, 0x1), Component(7, 0x3), Component(3, 0x2)}) {
        ASSERT_EQ(0u, VudListAddItemData(&device_->Orom.Components, record.data(), 28));
    }
    ASSERT_EQ(0u, _VudGetRollbackFacts(device_, kMac, facts_));
    if (!_VudIsPhysicalEepromSupported(device_)) {
        // Only a device with a physical EEPROM carries its option ROM apart.
        EXPECT_EQ(0, facts_->OromSupported);
        EXPECT_EQ(0u, facts_->OromComponentCount);
        return;
    }
    EXPECT_EQ(1, facts_->PhysicalEeprom);
    EXPECT_EQ(1, facts_->OromSupported);
    ASSERT_EQ(3u, facts_->OromComponentCount);
    EXPECT_EQ(1u, facts_->OromComponents[0].Type);
    EXPECT_EQ(1, facts_->OromComponents[0].Present);
    EXPECT_EQ(7u, facts_->OromComponents[1].Type);
    EXPECT_EQ(1, facts_->OromComponents[1].Present);
    EXPECT_EQ(3u, facts_->OromComponents[2].Type);
    EXPECT_EQ(0, facts_->OromComponents[2].Present);
}

}  // namespace
