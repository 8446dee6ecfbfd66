// The 40-gigabit flows against the access layer with an in-memory adapter:
// the safe module configuration of device 0x158A (which modules are read
// and written back, by the module pointers in the shadow RAM), the
// prepare and complete bracket of the update, the reset needed after a
// rollback and the NPar status of functions that have none.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device_priv_i.h"
#include "devicemodel_fixture.h"
#include "kepmactypes.h"
#include "kepstatus.h"
#include "nvm_fake_adapter.h"
#include "vud_dorv_device.h"
#include "vud_reset.h"
#include "../vud/vud_test_support.h"

namespace {

// Module pointers: module m's pointer word is at shadow-RAM word 0x40 + m.
constexpr uint32_t kPointerBase = 0x40;
constexpr uint16_t kMarker = 0x83B4;
constexpr uint32_t kModuleBytes = 8;

struct FLASH_LOG {
    std::vector<uint32_t> Read;
    std::vector<uint32_t> Written;
    bool WrittenAsRead = true;
    KEP_STATUS PrepareAnswer = KEP_SUCCESS;
    KEP_STATUS CompleteAnswer = KEP_SUCCESS;
    uint8_t PrepareStart = 0;
    uint32_t Prepares = 0;
    uint32_t Completes = 0;
} g_log;

uint8_t ModuleByte(uint32_t Module, uint32_t Index) { return static_cast<uint8_t>(Module * 16 + Index); }

KEP_STATUS PointerOffset(KEP_ADAPTER_HANDLE, uint32_t Module, uint32_t *Offset)
{
    *Offset = kPointerBase + Module;
    return KEP_SUCCESS;
}

KEP_STATUS ModuleSize(KEP_ADAPTER_HANDLE, uint32_t, uint32_t *Size)
{
    *Size = kModuleBytes;
    return KEP_SUCCESS;
}

KEP_STATUS ReadModule(KEP_ADAPTER_HANDLE, uint32_t Module, uint32_t, void *Buffer, uint32_t Length)
{
    g_log.Read.push_back(Module);
    for (uint32_t i = 0; i < Length; i++) {
        static_cast<uint8_t *>(Buffer)[i] = ModuleByte(Module, i);
    }
    return KEP_SUCCESS;
}

KEP_STATUS WriteModule(KEP_ADAPTER_HANDLE, uint32_t Module, uint32_t, void *Image, uint32_t Size)
{
    g_log.Written.push_back(Module);
    for (uint32_t i = 0; i < Size; i++) {
        g_log.WrittenAsRead = g_log.WrittenAsRead && static_cast<uint8_t *>(Image)[i] == ModuleByte(Module, i);
    }
    return KEP_SUCCESS;
}

// A flash part that takes module writes.
KEP_STATUS FlashInfo(KEP_ADAPTER_HANDLE, KEP_FLASH_INFO *Info)
{
    *Info = {};
    return KEP_SUCCESS;
}

bool NoModuleSupported(KEP_ADAPTER_HANDLE, uint32_t) { return false; }

KEP_STATUS Prepare(KEP_ADAPTER_HANDLE, void *, uint32_t, void *, uint32_t, uint8_t Start, uint32_t)
{
    g_log.Prepares++;
    g_log.PrepareStart = Start;
    return g_log.PrepareAnswer;
}

KEP_STATUS Complete(KEP_ADAPTER_HANDLE)
{
    g_log.Completes++;
    return g_log.CompleteAnswer;
}

class DorvFlows : public ::testing::Test {
protected:
    explicit DorvFlows(uint16_t DeviceId = 0x158A) : adapter_(KEP_MAC_TYPE_40G_GENERATION_1)
    {
        vudtest::ResetLibraryState();
        g_log = FLASH_LOG();
        KEP_ADAPTER_FUNCTION_TABLE &table = adapter_.Record->FunctionTable;
        table.GetFlashModulePointerOffset = PointerOffset;
        table.GetFlashModuleSize = ModuleSize;
        table.ReadFlashModule = ReadModule;
        table.UpdateFlashModule = WriteModule;
        table.IsFlashModuleSupported = NoModuleSupported;
        table.GetFlashInfo = FlashInfo;
        table.PrepareUpdate = Prepare;
        table.CompleteUpdate = Complete;
        function_ = devices_.Add("0000:18:00.0", DeviceId);
        function_->AdapterNode->AdapterHandle = adapter_.Handle();
        function_->AdapterNode->PciDevice.DeviceId = DeviceId;
    }
    ~DorvFlows() override { function_->AdapterNode->AdapterHandle = nullptr; }

    void Pointers(uint16_t Module9, uint16_t Module12, uint16_t Module32)
    {
        adapter_.PutWord(kPointerBase + 9, Module9);
        adapter_.PutWord(kPointerBase + 12, Module12);
        adapter_.PutWord(kPointerBase + 32, Module32);
    }
    VUD_DEVICE *Device() { return devices_.Device(0); }

    NvmFakeAdapter adapter_;
    HandMadeDevices devices_;
    VUD_FUNCTION *function_ = nullptr;
};

TEST_F(DorvFlows, SafeModuleConfigurationRewritesWhatThePointersAsk)
{
    const struct Row {
        const char *Name;
        uint16_t Module9, Module12, Module32;
        uint32_t Status;
        std::vector<uint32_t> Rewritten;
    } rows[] = {
        {"module 12 at the marker", kMarker, kMarker, kMarker, VUD_SUCCESS, {}},
        {"module 32 at the marker", kMarker, 0x1000, kMarker, VUD_SUCCESS, {12}},
        {"module 9 at the marker", kMarker, 0x1000, 0x2000, VUD_SUCCESS, {9, 12}},
        {"none at the marker", 0x3000, 0x1000, 0x2000, VUD_DEVICE_ERROR, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        g_log = FLASH_LOG();
        Pointers(row.Module9, row.Module12, row.Module32);
        EXPECT_EQ(_VudDorvPrepareSafeModuleConfiguration(Device()), row.Status);
        EXPECT_EQ(g_log.Read, row.Rewritten);
        EXPECT_EQ(g_log.Written, row.Rewritten);
        EXPECT_TRUE(g_log.WrittenAsRead);
        // The adapter's own module-support answer is back in place.
        EXPECT_EQ(adapter_.Record->FunctionTable.IsFlashModuleSupported, &NoModuleSupported);
    }
    adapter_.FailingWords.insert(kPointerBase + 32);
    EXPECT_EQ(_VudDorvPrepareSafeModuleConfiguration(Device()), VUD_DEVICE_ERROR);
}

class DorvFlowsOtherDevice : public DorvFlows {
protected:
    DorvFlowsOtherDevice() : DorvFlows(0x1572) {}
};

TEST_F(DorvFlowsOtherDevice, SafeModuleConfigurationOnlyFor158A)
{
    Pointers(0x3000, 0x1000, 0x2000);
    EXPECT_EQ(_VudDorvPrepareSafeModuleConfiguration(Device()), VUD_SUCCESS);
    EXPECT_TRUE(g_log.Read.empty());
    EXPECT_TRUE(g_log.Written.empty());
}

TEST_F(DorvFlows, PrepareAndCompleteBracket)
{
    const struct Row {
        KEP_STATUS Answer;
        uint32_t Prepared;
        uint8_t Lockdown;
        uint32_t Completed;
    } rows[] = {
        {KEP_SUCCESS, VUD_SUCCESS, 0, VUD_SUCCESS},
        {KEP_STATUS_NVM_FW_LOCKDOWN, VUD_LOCKDOWN, 1, VUD_UPDATE_ERROR},
        {KEP_STATUS_NVM_UPDATE_NOT_STARTED, VUD_UPDATE_ERROR, 0, VUD_SUCCESS},
        {KEP_STATUS_NOT_IMPLEMENTED, VUD_UPDATE_ERROR, 0, VUD_UPDATE_ERROR},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.Answer);
        g_log = FLASH_LOG();
        g_log.PrepareAnswer = row.Answer;
        g_log.CompleteAnswer = row.Answer;
        Device()->FirmwareLockdown = 0;
        EXPECT_EQ(_VudDorvPrepareUpdateSequence(Device()), row.Prepared);
        EXPECT_EQ(g_log.PrepareStart, 1u);
        EXPECT_EQ(Device()->FirmwareLockdown, row.Lockdown);
        EXPECT_EQ(_VudDorvCompleteUpdateSequence(Device()), row.Completed);
        EXPECT_EQ(g_log.Prepares, 1u);
        EXPECT_EQ(g_log.Completes, 1u);
    }
    function_->AdapterNode->AdapterHandle = nullptr;
    EXPECT_EQ(_VudDorvPrepareUpdateSequence(Device()), VUD_DEVICE_ERROR);
    EXPECT_EQ(_VudDorvCompleteUpdateSequence(Device()), VUD_DEVICE_ERROR);
}

TEST_F(DorvFlows, ResetAfterRollback)
{
    const struct Row {
        uint32_t NvmAction, NvmResult, RoAction, RoResult;
        uint32_t Kinds;
    } rows[] = {
        {VUD_ACTION_DONE, VUD_SUCCESS, VUD_ACTION_NONE, VUD_SUCCESS, VUD_RESET_FLAG_REBOOT},
        {VUD_ACTION_DONE, VUD_UPDATE_ERROR, VUD_ACTION_NONE, VUD_SUCCESS, 0},
        {VUD_ACTION_SKIP, VUD_SUCCESS, VUD_ACTION_DONE, VUD_SUCCESS, VUD_RESET_FLAG_REBOOT},
        {VUD_ACTION_SKIP, VUD_SUCCESS, VUD_ACTION_DONE, VUD_UPDATE_ERROR, 0},
    };
    // The default function is device 0x158A, whose PHY cannot be reset.
    Device()->DefaultFunction = function_;
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.NvmAction << " " << row.RoAction);
        Device()->Nvm.Action.Action = row.NvmAction;
        Device()->Nvm.Action.Result = row.NvmResult;
        Device()->Ro.Action.Action = row.RoAction;
        Device()->Ro.Action.Result = row.RoResult;
        uint32_t kinds = 0xFF;
        EXPECT_EQ(_VudDorvGetRollbackRequiredReset(Device(), &kinds), VUD_SUCCESS);
        EXPECT_EQ(kinds, row.Kinds);
    }
    EXPECT_EQ(_VudDorvGetRollbackRequiredReset(nullptr, nullptr), VUD_INVALID_PARAMETER);
}

TEST_F(DorvFlows, NParStatusOfFunctionsWithoutPartitioning)
{
    uint8_t status = 0xFF;
    function_->Flags |= VUD_FLAG_INIT_FAILED;
    EXPECT_EQ(_VudDorvGetNParStatus(function_, &status), VUD_SUCCESS);
    EXPECT_EQ(status, 0u);
    function_->Flags = 0;
    adapter_.Record->MacType = KEP_MAC_TYPE_40G_GENERATION_2;
    status = 0xFF;
    EXPECT_EQ(_VudDorvGetNParStatus(function_, &status), VUD_SUCCESS);
    EXPECT_EQ(status, 0u);
    function_->AdapterNode->AdapterHandle = nullptr;
    EXPECT_EQ(_VudDorvGetNParStatus(function_, &status), VUD_DEVICE_ERROR);
}

}  // namespace
