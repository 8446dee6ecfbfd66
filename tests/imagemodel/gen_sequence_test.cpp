// The generic update sequence and flash write of single-bank devices over
// an in-memory adapter: which failures of the NVM step mark the device as
// failed, the report of a module the inventory skipped, the flags and
// answers of the flash image write, the module security revision and the
// rollback's argument checks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "devicemodel_fixture.h"
#include "kepmactypes.h"
#include "kepstatus.h"
#include "nvm_fake_adapter.h"
#include "vud_device_runflags.h"
#include "vud_gen_device.h"
#include "vud_xol_device.h"
#include "../vud/vud_test_support.h"

namespace {

uint32_t g_flashAnswer = 0;
uint32_t g_writeFlags = 0;
KEP_STATUS g_writeAnswer = 0;
std::vector<uint8_t> g_module;

uint32_t AnswerFlash(VUD_DEVICE *) { return g_flashAnswer; }

class GenSequence : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        adapter_ = std::make_unique<NvmFakeAdapter>(KEP_MAC_TYPE_1G_70);
        function_ = devices_.Add("0000:18:00.0", 0x1F40);
        function_->AdapterNode->AdapterHandle = adapter_->Handle();
        device_ = devices_.Device(0);
        KEP_ADAPTER_FUNCTION_TABLE &table = adapter_->Record->FunctionTable;
        table.WriteSharedFlashImageEx = [](KEP_ADAPTER_HANDLE, void *, uint32_t, uint32_t Flags,
                                           KEP_PROGRESS_CALLBACK) {
            g_writeFlags = Flags;
            return g_writeAnswer;
        };
        table.GetFlashInfo = [](KEP_ADAPTER_HANDLE, KEP_FLASH_INFO *Info) {
            *Info = {};
            return KEP_STATUS(0);
        };
        table.IsFlashModuleSupported = [](KEP_ADAPTER_HANDLE, uint32_t) { return true; };
        table.GetFlashModuleSize = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t *Size) {
            *Size = static_cast<uint32_t>(g_module.size());
            return KEP_STATUS(0);
        };
        table.ReadFlashModule = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t Offset, void *Buffer, uint32_t Length) {
            std::memcpy(Buffer, g_module.data() + Offset, Length);
            return KEP_STATUS(0);
        };
    }
    void TearDown() override
    {
        VudClearFlag(VUD_RUN_ROLLBACK | VUD_RUN_KEEP_OROM);
        function_->AdapterNode->AdapterHandle = nullptr;
    }

    HandMadeDevices devices_;
    std::unique_ptr<NvmFakeAdapter> adapter_;
    VUD_FUNCTION *function_ = nullptr;
    VUD_DEVICE *device_ = nullptr;
};

TEST_F(GenSequence, FailuresOfTheNvmStepThatMarkTheDeviceFailed)
{
    const struct Row {
        uint32_t Answer;
        bool Failed;
    } rows[] = {
        {VUD_UPDATE_ERROR, true},
        {121, false},  // flash image authentication failed
        {VUD_FLASH_BAD_IMAGE, false},
        {VUD_LOWER_SECURITY_REVISION, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Answer);
        device_->Tdi.VudFuncUpdateFlash = AnswerFlash;
        g_flashAnswer = row.Answer;
        uint32_t mask = VUD_MODULE_NVM;
        bool failed = false;
        EXPECT_EQ(_VudGenUpdateSequence(device_, function_, &mask, &failed), row.Answer);
        EXPECT_EQ(failed, row.Failed);
    }
}

TEST_F(GenSequence, SkippedModulesAreReportedOnce)
{
    device_->Nvm.Action = {VUD_ACTION_SKIP, VUD_COMMENT_ROLLBACK_BLOCKED, 0};
    device_->Eeprom.Action = {VUD_ACTION_SKIP, VUD_COMMENT_SAME_IMAGE, 0};
    uint32_t mask = 0;
    bool failed = false;
    {
        vudtest::LogCapture log;
        EXPECT_EQ(_VudGenUpdateSequence(device_, function_, &mask, &failed), VUD_LOWER_SECURITY_REVISION);
        EXPECT_TRUE(log.Contains("\tFlash: Rollback blocked - skipping update.\n")) << log.Text();
        EXPECT_TRUE(log.Contains("\tEEPROM: ")) << log.Text();
    }
    EXPECT_FALSE(failed);
    EXPECT_EQ(device_->Nvm.Action.Action, VUD_ACTION_SKIP_REPORTED);
    EXPECT_EQ(device_->Eeprom.Action.Action, VUD_ACTION_SKIP_REPORTED);
    vudtest::LogCapture log;
    EXPECT_EQ(_VudGenUpdateSequence(device_, function_, &mask, &failed), VUD_SUCCESS);
    EXPECT_FALSE(log.Contains("Flash: ")) << log.Text();
    EXPECT_EQ(_VudGenUpdateSequence(nullptr, function_, &mask, &failed), VUD_INVALID_PARAMETER);
}

TEST_F(GenSequence, FlashWriteFlagsAndAnswers)
{
    std::vector<uint8_t> bytes(64, 0xFF);
    VUD_IMAGE_HANDLE image = {};
    image.Kind = VUD_IMAGE_FLASH;
    image.Data = bytes.data();
    image.DataSize = static_cast<uint32_t>(bytes.size());
    const struct Row {
        const char *Name;
        const char *OromPath;
        bool Recovery;
        KEP_STATUS Answer;
        uint32_t Flags;
        uint32_t Status;
    } rows[] = {
        {"NVM image with its option ROM", "", false, 0, 0x8000000Au, VUD_SUCCESS},
        {"option ROM from its own image", "orom.flb", false, 0, 0x8000000Eu, VUD_SUCCESS},
        {"bad image", "", false, KEP_STATUS_FLASH_IMAGE_BAD, 0x8000000Au, VUD_FLASH_BAD_IMAGE},
        {"authentication failed", "", false, KEP_STATUS_FLASH_AUTHENTICATION_FAILED, 0x8000000Au, 121},
        {"lower revision", "", false, KEP_STATUS_LOWER_SECURITY_REVISION, 0x8000000Au, VUD_LOWER_SECURITY_REVISION},
        {"other failure", "", false, KEP_STATUS_NOT_IMPLEMENTED, 0x8000000Au, VUD_UPDATE_ERROR},
        {"other failure in recovery", "", true, KEP_STATUS_NOT_IMPLEMENTED, 0x8000000Au, VUD_RECOVERY_ERROR},
        {"lower revision in recovery", "", true, KEP_STATUS_LOWER_SECURITY_REVISION, 0x8000000Au,
         VUD_LOWER_SECURITY_REVISION},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        std::snprintf(device_->Orom.ImagePath, sizeof(device_->Orom.ImagePath), "%s", row.OromPath);
        device_->Flags = row.Recovery ? VUD_FLAG_RECOVERY_MODE : 0;
        g_writeAnswer = row.Answer;
        g_writeFlags = 0;
        EXPECT_EQ(_VudGenUpdateNvmImage(device_, nullptr, &image), row.Status);
        EXPECT_EQ(g_writeFlags, row.Flags);
    }
    device_->Orom.ImagePath[0] = '\0';
    device_->Flags = 0;
    g_writeAnswer = 0;
    VudSetFlag(VUD_RUN_KEEP_OROM);
    EXPECT_EQ(_VudGenUpdateNvmImage(device_, nullptr, &image), VUD_SUCCESS);
    EXPECT_EQ(g_writeFlags, 0x8000000Eu);
    EXPECT_EQ(_VudGenUpdateNvmImage(nullptr, nullptr, &image), VUD_INVALID_PARAMETER);
}

TEST_F(GenSequence, ModuleSecurityRevisionFromItsCssHeader)
{
    ASSERT_EQ(_VudXolInitializeTdiFunctions(device_), 0u);  // the CSS header size of slot 87
    g_module.assign(2048, 0);
    g_module[40] = 0x05;
    g_module[41] = 0x01;
    const uint32_t trailing = 2048 - 2 * 330 + 40;
    g_module[trailing] = 0x07;
    const struct Row {
        uint32_t Module;
        uint32_t Revision;
    } rows[] = {{0, 0x105}, {7, 0x7}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Module);
        uint32_t revision = 0;
        EXPECT_EQ(_VudGenReadModuleSecRev(device_, row.Module, &revision), 0u);
        EXPECT_EQ(revision, row.Revision);
    }
    EXPECT_EQ(_VudGenReadModuleSecRev(nullptr, 0, nullptr), VUD_INVALID_PARAMETER);
}

TEST_F(GenSequence, RestoreChecksItsArgumentsAndLeavesRollbackModeOff)
{
    EXPECT_EQ(_VudGenRestoreDevice(nullptr, function_, "/tmp"), VUD_INVALID_PARAMETER);
    EXPECT_EQ(_VudGenRestoreDevice(device_, function_, ""), VUD_INVALID_PARAMETER);
    EXPECT_EQ(_VudGenRestoreDevice(device_, function_, nullptr), VUD_INVALID_PARAMETER);
    EXPECT_FALSE(VudIsFlagSet(VUD_RUN_ROLLBACK));
}

TEST_F(GenSequence, CreationInRollbackModeKeepsTheImageAsRead)
{
    std::vector<uint8_t> bytes(0x2000, 0x5A);
    vudtest::TempFile file(std::string(bytes.begin(), bytes.end()), "nvm.bin");
    std::snprintf(device_->Nvm.ImagePath, sizeof(device_->Nvm.ImagePath), "%s", file.Path().c_str());
    ASSERT_EQ(_VudXolInitializeTdiFunctions(device_), 0u);
    VudSetFlag(VUD_RUN_ROLLBACK);
    VUD_IMAGE_HANDLE image = {};
    EXPECT_EQ(_VudGenCreateNvmImage(device_, devices_.List(), &image), 0u);
    ASSERT_NE(image.Data, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(image.Data, image.Data + image.DataSize), bytes);
    _VudFreeImageHandle(&image);
    EXPECT_EQ(_VudGenCreateNvmImage(nullptr, devices_.List(), &image), VUD_INVALID_PARAMETER);
}

}  // namespace
