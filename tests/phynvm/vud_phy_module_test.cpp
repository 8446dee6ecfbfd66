// The update library's PHY NVM module on a simulated adapter with a Cortina
// PHY (an EEPROM behind the PHY registers): the inventory reads the PHY's
// firmware version and decides an update, the text inventory shows it,
// the update writes the image and verifies it, and the backup copies the
// PHY NVM into a file. The device record is hand-made over the test family
// module of phy_family.h.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../vud/vud_test_support.h"
#include "devicemodel_fixture.h"
#include "kepregister.h"
#include "kepphynvm.h"
#include "phy_family.h"
#include "program_runner.h"
#include "vud_device_runflags.h"
#include "vud_gen_device.h"
#include "vud_inventory_text.h"
#include "vud_phy_nvm.h"
#include "vud_phy_structure.h"
#include "vud_update_steps.h"

namespace {

std::vector<uint8_t> Pattern(size_t Size)
{
    std::vector<uint8_t> image(Size);
    for (size_t i = 0; i < Size; i++) {
        image[i] = static_cast<uint8_t>(i * 13 + (i >> 8) + 3);
    }
    return image;
}

// The PHY firmware word as major.minor.build, the way PHYs of type 1 show it.
uint32_t FirmwareVersion(VUD_FUNCTION *Function, uint32_t *Version)
{
    uint16_t word = 0;
    KEP_STATUS status = KepGetPhyFirmwareVersion(VudGetKepAdapterHandle(Function->AdapterNode), &word);
    if (status != 0) {
        return VUD_DEVICE_ERROR;
    }
    Version[0] = word >> 12;
    Version[1] = (word >> 8) & 0xF;
    Version[2] = word & 0xFF;
    return VUD_SUCCESS;
}

// The 40-gigabit board with the Cortina PHY: its PCI device ID gives the PHY
// type that shows the version as major.minor.build.
constexpr uint16_t kCortinaBoard = 0x37D3;

class PhyModule : public ::testing::Test {
protected:
    PhyModule() : host_(PhyHostDescription("cortina", "phy_firmware = 0x1203\nproc_listed = yes\n", kCortinaBoard)) {}

    void SetUp() override
    {
        ASSERT_TRUE(host_.Ok()) << host_.Error();
        VudResetLayerStateForTest();
        adapter_ = std::make_unique<PhyAdapter>(SIM_PHY_CORTINA);
        adapter_->Adapter().Record()->ApiState.PhyNvmKind = KEP_PHY_NVM_EEPROM;
        function_ = devices_.Add("0000:3b:00.0", kCortinaBoard);
        ASSERT_NE(function_, nullptr);
        function_->AdapterNode->AdapterHandle = adapter_->Handle();
        function_->Flags |= VUD_FLAG_SELECTED;
        device_ = devices_.Device(0);
        device_->Flags |= VUD_FLAG_SELECTED;
        VUD_TDI_FUNCTIONS &tdi = device_->Tdi;
        tdi.VudFuncIsPhyNvmSupported = _VudGenIsPhyNvmSupported;
        tdi.VudFuncInventoryPhyNvm = _VudGenInventoryPhyNvm;
        tdi.VudFuncUpdatePhyNvm = _VudGenUpdatePhyNvm;
        tdi.VudFuncReadPhyNvmVersion = FirmwareVersion;
        ASSERT_EQ(_VudDeterminePhysStructure(function_, nullptr), 0u);
        ASSERT_NE(function_->Phy, nullptr);
        image_ = Pattern(3000);
        std::string path = work_.Path() + "/phy.bin";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(image_.data()), image_.size());
        std::snprintf(function_->Phy->ImagePath, sizeof(function_->Phy->ImagePath), "%s", path.c_str());
    }
    void TearDown() override
    {
        function_->AdapterNode->AdapterHandle = nullptr;
        VudResetLayerStateForTest();
    }

    std::vector<uint8_t> PhyNvm(uint32_t Length)
    {
        std::vector<uint8_t> bytes(Length);
        SimPhyReadNvm(adapter_->Phy(), 0, bytes.data(), Length);
        return bytes;
    }

    TempSimHost host_;
    TempDirectory work_;
    std::unique_ptr<PhyAdapter> adapter_;
    HandMadeDevices devices_;
    VUD_FUNCTION *function_ = nullptr;
    VUD_DEVICE *device_ = nullptr;
    std::vector<uint8_t> image_;
};

TEST_F(PhyModule, InventoryByVersionShowsTheFirmwareAndAsksForTheNewerImage)
{
    const struct {
        const char *Name;
        std::vector<uint32_t> Image;
        uint8_t Downgrade;
        uint32_t Action, Comment;
    } cases[] = {
        {"newer", {1, 2, 4, 0, 0}, 0, VUD_ACTION_UPDATE_REQUIRED, 0},
        {"same", {1, 2, 3, 0, 0}, 0, VUD_ACTION_SKIP, VUD_COMMENT_SAME_IMAGE},
        {"older", {1, 2, 2, 0, 0}, 0, VUD_ACTION_SKIP, VUD_COMMENT_OLDER_IMAGE},
        {"older, downgrade allowed", {1, 2, 2, 0, 0}, 1, VUD_ACTION_UPDATE_REQUIRED, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        _VudResetPhyNvmStateForTest();
        std::copy(c.Image.begin(), c.Image.end(), function_->Phy->ImageVersion);
        function_->Phy->DowngradeAllowed = c.Downgrade;
        device_->PhyNvm.Action = {};
        ASSERT_EQ(_VudInventoryPhyNvm(function_), 0u);
        EXPECT_EQ(std::vector<uint32_t>(function_->Phy->DeviceVersion, function_->Phy->DeviceVersion + 3),
                  (std::vector<uint32_t>{1, 2, 3}));
        EXPECT_EQ(function_->Phy->Action.Action, c.Action);
        EXPECT_EQ(function_->Phy->Action.ActionComment, c.Comment);
        EXPECT_EQ(device_->PhyNvm.Action.Action, c.Action);
    }
    // A second function sharing the PHY is not inventoried again.
    EXPECT_EQ(_VudInventoryPhyNvm(function_), VUD_NOT_SUPPORTED);
    vudtest::LogCapture log;
    ASSERT_EQ(_VudLogInventoryDeviceText(device_), 0u);
    EXPECT_TRUE(log.Contains("\tPHY NVM update         : Update Required\n\t  version              : 1.2.3\n"))
        << log.Text();
}

TEST_F(PhyModule, UnknownVersionIsDecidedByContent)
{
    // Without a configured version the image is compared with the PHY: an
    // erased PHY differs, a PHY holding the image is up to date.
    ASSERT_EQ(_VudInventoryPhyNvm(function_), 0u);
    EXPECT_EQ(function_->Phy->Action.Action, VUD_ACTION_UPDATE_REQUIRED);
    ASSERT_EQ(KepWritePhyEepromImage(adapter_->Handle(), image_.data(), static_cast<uint32_t>(image_.size()), 1,
                                     nullptr),
              0u);
    _VudResetPhyNvmStateForTest();
    vudtest::LogCapture log;
    ASSERT_EQ(_VudInventoryPhyNvm(function_), 0u);
    EXPECT_EQ(function_->Phy->Action.Action, VUD_ACTION_SKIP);
    EXPECT_EQ(function_->Phy->Action.ActionComment, VUD_COMMENT_SAME_IMAGE);
    EXPECT_TRUE(log.Contains("\tPHY NVM is up to date.\n")) << log.Text();
}

TEST_F(PhyModule, UpdateWritesAndVerifiesTheImage)
{
    std::copy_n(std::vector<uint32_t>{1, 2, 4}.begin(), 3, function_->Phy->ImageVersion);
    ASSERT_EQ(_VudInventoryPhyNvm(function_), 0u);
    ASSERT_EQ(function_->Phy->Action.Action, VUD_ACTION_UPDATE_REQUIRED);
    vudtest::LogCapture log;
    uint32_t mask = 0;
    ASSERT_EQ(_VudUpdatePhyNvmModule(function_, &mask), 0u) << log.Text();
    EXPECT_EQ(PhyNvm(static_cast<uint32_t>(image_.size())), image_);
    EXPECT_EQ(function_->Phy->Action.Action, VUD_ACTION_DONE);
    EXPECT_EQ(function_->Phy->Action.Result, 0u);
    EXPECT_EQ(device_->PhyNvm.Action.Action, VUD_ACTION_DONE);
    EXPECT_TRUE(log.Contains("PHY NVM verification finished")) << log.Text();
    EXPECT_FALSE(log.Contains("difference found")) << log.Text();
}

TEST_F(PhyModule, BackupCopiesThePhyNvmIntoAReadOnlyFile)
{
    ASSERT_EQ(KepWritePhyEepromImage(adapter_->Handle(), image_.data(), static_cast<uint32_t>(image_.size()), 1,
                                     nullptr),
              0u);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(work_.Path().c_str()), 0);
    ASSERT_EQ(mkdir("backup", 0700), 0);
    uint32_t status = _VudBackupPhyNvms(device_, "backup");
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_EQ(status, 0u);
    std::string saved = work_.Read("backup/backup_phy.bin");
    uint32_t size = 0;
    ASSERT_EQ(KepGetPhyEepromSize(adapter_->Handle(), &size), 0u);
    ASSERT_EQ(saved.size(), size);
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + image_.size()), image_);
    struct stat file = {};
    ASSERT_EQ(stat((work_.Path() + "/backup/backup_phy.bin").c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0222, 0u) << "read-only";
}

}  // namespace
