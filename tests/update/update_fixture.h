// Test support of the update tests: two adapters of a simulated host whose
// device tables carry a test family. Its update sequence runs the flash and
// EEPROM steps for the bits of the mask the way a family sequence does, and
// its flash write answers as each test plans.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../vud/vud_test_support.h"
#include "device_priv_i.h"
#include "devicemodel_fixture.h"
#include "kepadapter.h"
#include "vud_dbd.h"
#include "vud_device_init.h"
#include "vud_device_list.h"
#include "vud_device_runflags.h"
#include "vud_device_update.h"
#include "vud_update_steps.h"
#include "yuk.h"

namespace updatetest {

inline const char kTwoAdapters[] =
    "[host]\nsysname = VMkernel\nuid = 0\n"
    "\n[adapter first]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\nsubsystem = 0x0002\n"
    "\n[adapter second]\nfamily = 100g\nlocation = 0000:5e:00.0\ndevice = 0x1592\ndriver = sivon\nsubsystem = "
    "0x0002\n";

// What the test family does for one device.
struct Plan {
    uint32_t Prepare = VUD_NOT_SUPPORTED;  // the preparation's answer
    uint32_t Flash = VUD_SUCCESS;          // the flash write's answer
    uint32_t FlashWrites = 0;
    uint32_t Sequences = 0;
    uint32_t Completions = 0;
    std::vector<uint32_t> Masks;  // the mask each sequence was given
    uint32_t PhyWrites = 0;
    // A two-bank activation after the modules: whether the device has one
    // and the result it records.
    bool Activates = false;
    uint32_t Activation = VUD_SUCCESS;
    // Whether a failed module step marks the device failed, as most family
    // sequences do; an option-ROM or EEPROM failure of some families does not.
    bool FailureMarksDevice = true;
};

inline std::map<VUD_DEVICE *, Plan> g_plans;

inline uint32_t TestPrepare(VUD_DEVICE *Device) { return g_plans[Device].Prepare; }

inline uint32_t TestComplete(VUD_DEVICE *Device)
{
    g_plans[Device].Completions++;
    return VUD_SUCCESS;
}

inline uint32_t TestUpdateFlash(VUD_DEVICE *Device)
{
    g_plans[Device].FlashWrites++;
    return g_plans[Device].Flash;
}

inline uint32_t TestFlashSupported(VUD_DEVICE *, bool *Supported)
{
    *Supported = true;
    return VUD_SUCCESS;
}

// One module of the sequence: written when its bit is in the mask, its
// skip reported when it was skipped.
template <typename StepRoutine>
void Module(uint32_t Bit, VUD_MODULE_ACTION &Action, const char *Name, uint32_t *Mask, bool *Failed,
            uint32_t *Last, StepRoutine Step)
{
    if ((*Mask & Bit) != 0) {
        Action.Action = VUD_ACTION_IN_PROGRESS;
        uint32_t status = Step();
        bool ok = status == VUD_SUCCESS || status == VUD_VPD_INTEGRITY_WARNING;
        Action.Action = VUD_ACTION_DONE;
        Action.Result = ok ? VUD_SUCCESS : VudStatusToErrorCode(status, VUD_UPDATE_ERROR);
        if (!ok) {
            *Failed = true;
            *Last = status;
        }
    } else if (Action.Action == VUD_ACTION_SKIP) {
        VudLogMessage(VUD_LOG_INFO, "\t%s: %s.\n", Name, _VudGetActionComment(Action.ActionComment));
        Action.Action = VUD_ACTION_SKIP_REPORTED;
    }
}

inline bool TestPhyNvmSupported(VUD_DEVICE *) { return true; }

inline uint32_t TestUpdatePhyNvm(VUD_FUNCTION *Function)
{
    g_plans[Function->Device].PhyWrites++;
    return VUD_SUCCESS;
}

inline uint32_t TestSequence(VUD_DEVICE *Device, VUD_FUNCTION *Function, uint32_t *Mask, bool *Failed)
{
    g_plans[Device].Sequences++;
    g_plans[Device].Masks.push_back(*Mask);
    const bool failedBefore = *Failed;
    uint32_t last = VUD_SUCCESS;
    Module(VUD_MODULE_NVM, Device->Nvm.Action, "Flash", Mask, Failed, &last,
           [&] { return _VudUpdateFlashModule(Device, Mask); });
    Module(VUD_MODULE_EEPROM, Device->Eeprom.Action, "EEPROM", Mask, Failed, &last,
           [&] { return _VudUpdateEepromModule(Device, Mask); });
    if (const Plan &plan = g_plans[Device]; plan.Activates) {
        // As a family activation does: a failure is the sequence's result but
        // does not mark the device failed; "no EMP reset" is not a failure.
        Device->Activation = {VUD_ACTION_DONE, 0, plan.Activation};
        if (plan.Activation != VUD_SUCCESS && plan.Activation != VUD_DBD_NO_EMPR) {
            last = plan.Activation;
        }
    }
    if (Function->Phy != nullptr) {
        Module(VUD_MODULE_PHY_NVM, Function->Phy->Action, "PHY NVM", Mask, Failed, &last,
               [&] { return _VudUpdatePhyNvmModule(Function, Mask); });
    }
    if (!g_plans[Device].FailureMarksDevice) {
        *Failed = failedBefore;
    }
    return last;
}

inline void InstallTestFamily(VUD_DEVICE *Device)
{
    Device->Tdi.VudFuncPrepareModuleUpdate = TestPrepare;
    Device->Tdi.VudFuncUpdateSequence = TestSequence;
    Device->Tdi.VudFuncUpdateFlash = TestUpdateFlash;
    Device->Tdi.VudFuncIsFlashSupported = TestFlashSupported;
    Device->Tdi.VudFuncCompleteModuleUpdate = TestComplete;
    Device->Tdi.VudFuncIsPhyNvmSupported = TestPhyNvmSupported;
    Device->Tdi.VudFuncUpdatePhyNvm = TestUpdatePhyNvm;
    // The test family has no netlist and no option ROM of its own.
    Device->Tdi.VudFuncIsNetlistSupported = nullptr;
    Device->Tdi.VudFuncIsOromSupported = nullptr;
}

inline uint32_t g_recoveryMode = 0;

inline KEP_STATUS RecoveryModeAnswer(KEP_ADAPTER_HANDLE, uint32_t *Mode)
{
    *Mode = g_recoveryMode;
    return 0;
}

class UpdateLoopTest : public DeviceHostTest {
protected:
    explicit UpdateLoopTest(const char *Host = kTwoAdapters) : DeviceHostTest(Host) {}

    void SetUp() override
    {
        DeviceHostTest::SetUp();
        g_plans.clear();
        g_recoveryMode = 0;
        ASSERT_EQ(0u, VudGetDevicesList(&devices_));
        ASSERT_EQ(0u, VudInitializeDevices(&devices_));
        ASSERT_EQ(2u, VudListGetSize(&devices_));
        for (uint32_t i = 0; i < 2; i++) {
            ASSERT_NE(0u, Device(i)->Flags & VUD_FLAG_SELECTED);
            InstallTestFamily(Device(i));
            Device(i)->Eeprom.Versions.DeviceETrackId = 0x80001000 + i;
            Device(i)->Eeprom.Versions.ImageETrackId = 0x80002000 + i;
        }
        log_ = std::make_unique<vudtest::LogCapture>();
    }
    void TearDown() override
    {
        log_.reset();
        g_plans.clear();
        DeviceHostTest::TearDown();
    }

    // An NVM image waits for the device.
    void NvmPending(uint32_t Index, uint32_t FlashAnswer = VUD_SUCCESS)
    {
        Device(Index)->Nvm.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
        std::snprintf(Device(Index)->Nvm.ImagePath, VUD_PATH_SIZE, "nvm.bin");
        g_plans[Device(Index)].Flash = FlashAnswer;
    }

    // The run as the front end makes it: the loop's status, then the exit
    // code and message.
    struct Outcome {
        uint32_t Status;
        uint32_t ExitCode;
        std::string Message;
    };
    Outcome Run()
    {
        Outcome outcome = {};
        outcome.Status = VudUpdateDevices(&devices_);
        outcome.ExitCode = ConvertReturnCodeGeneric(&devices_, outcome.Status);
        char message[512] = "";
        EXPECT_EQ(0u, GetExitMessage(&devices_, message, sizeof(message)));
        outcome.Message = message;
        return outcome;
    }
    std::string Log() const { return log_->Text(); }
    // A fresh log for the next case of a table (the old one is closed first).
    void NewLog()
    {
        log_.reset();
        log_ = std::make_unique<vudtest::LogCapture>();
    }

    std::unique_ptr<vudtest::LogCapture> log_;
};

inline const char kFirstLine[] = "[00:059:00:00]: 100 Gigabit Ethernet Controller W26 (1592)\n";
inline const char kSecondLine[] = "[00:094:00:00]: 100 Gigabit Ethernet Controller W26 (1592)\n";

}  // namespace updatetest
