// The module update steps, the flash preparation and the verifiers on the
// simulated adapters of update_fixture.h: what each step records and
// prints, and how a failure rewrites the sequence's mask.
#include "update_fixture.h"

#include <vector>

#include "kepregister.h"
#include "vud_reset.h"

namespace {

using namespace updatetest;

bool Yes(VUD_DEVICE *) { return true; }

uint32_t g_phyAnswer = VUD_SUCCESS;
uint32_t PhyWrite(VUD_FUNCTION *) { return g_phyAnswer; }

class StepTest : public UpdateLoopTest {
protected:
    VUD_DEVICE *First() { return Device(0); }
};

TEST_F(StepTest, DeviceWithoutIdEepromEndsDoneWithoutWriting)
{
    uint32_t mask = VUD_MODULE_IDEEPROM;
    First()->Ideeprom.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
    EXPECT_EQ(0u, _VudUpdateIdeepromModule(First(), &mask));
    EXPECT_EQ(VUD_ACTION_DONE, First()->Ideeprom.Action.Action);
    EXPECT_EQ(0u, First()->Ideeprom.Action.Result);
    EXPECT_EQ(VUD_MODULE_IDEEPROM, mask);
    // Not supported: the step's own lines stay off the console.
    EXPECT_EQ("  Updated from 0.0.0.0 to 0.0.0.0\n", Log());
}

// A failed step reports the failure, records the module's result and
// skips every other pending module of the device.
TEST_F(StepTest, FailedIdEepromAndRoStepsSkipWhatIsPending)
{
    First()->Tdi.VudFuncIsIdeepromSupported = Yes;
    First()->Tdi.VudFuncIsRoModuleSupported = Yes;
    const struct {
        const char *Name;
        uint32_t (*Step)(VUD_DEVICE *, uint32_t *);
        const char *Log;
    } rows[] = {
        {"ID EEPROM", _VudUpdateIdeepromModule,
         "\tID EEPROM update started.\nError:   \tID EEPROM update failed.\n"},
        {"RO module", _VudUpdateRoModule, "\tRO module update started.\nError:   \tRO module update failed.\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        NewLog();
        First()->Eeprom.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
        First()->Nvm.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
        uint32_t mask = 0xFFFF;
        EXPECT_NE(0u, row.Step(First(), &mask));
        EXPECT_EQ(0u, mask);
        EXPECT_EQ(row.Log, Log());
        EXPECT_EQ(VUD_ACTION_SKIP, First()->Eeprom.Action.Action);
        EXPECT_EQ(VUD_COMMENT_MODULE_FAILED, First()->Nvm.Action.ActionComment);
    }
    // Both modules end done with the failure as their result; the RO
    // failure is also the device's update error.
    EXPECT_EQ(VUD_ACTION_DONE, First()->Ideeprom.Action.Action);
    EXPECT_EQ(6u, First()->Ideeprom.Action.Result);
    EXPECT_EQ(VUD_ACTION_DONE, First()->Ro.Action.Action);
    EXPECT_NE(0u, First()->Ro.Action.Result);
    EXPECT_EQ(First()->Ro.Action.Result, First()->UpdateError);
}

// A failed PHY NVM write skips the device's other modules but leaves the
// function's PHY NVM pending, for the next port.
TEST_F(StepTest, FailedPhyNvmStepKeepsThePhyPending)
{
    VUD_FUNCTION *function = First()->DefaultFunction;
    ASSERT_NE(nullptr, function->Phy);
    First()->Tdi.VudFuncIsPhyNvmSupported = Yes;
    First()->Tdi.VudFuncUpdatePhyNvm = PhyWrite;
    g_phyAnswer = VUD_DEVICE_ERROR;
    function->Phy->Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
    First()->Eeprom.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
    uint32_t mask = VUD_MODULE_PHY_NVM | VUD_MODULE_EEPROM;
    EXPECT_EQ(VUD_DEVICE_ERROR, _VudUpdatePhyNvmModule(function, &mask));
    EXPECT_EQ(VUD_MODULE_PHY_NVM, mask);
    EXPECT_EQ(VUD_ACTION_SKIP, First()->Eeprom.Action.Action);
    EXPECT_EQ(VUD_ACTION_UPDATE_REQUIRED, function->Phy->Action.Action);
    bool pending = false;
    _VudIsPhyUpdatePending(function, &pending);
    EXPECT_TRUE(pending);
    EXPECT_EQ("\tPHY NVM update started.\nError:   \tPHY NVM update failed.\n", Log());

    NewLog();
    g_phyAnswer = VUD_SUCCESS;
    EXPECT_EQ(0u, _VudUpdatePhyNvmModule(function, &mask));
    EXPECT_EQ("\tPHY NVM update started.\n\tPHY NVM update successful.\n", Log());
}

TEST_F(StepTest, ModuleMaskOrderLockdownAndFailure)
{
    VUD_FUNCTION *function = First()->DefaultFunction;
    First()->Eeprom.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
    First()->Orom.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
    First()->Netlist.Action = {VUD_ACTION_SAME_VERSION, 0, 0};
    First()->Ro.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
    First()->Security.OptInAction = VUD_ACTION_UPDATE_REQUIRED;
    function->Phy->Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
    EXPECT_EQ(VUD_MODULE_EEPROM | VUD_MODULE_OROM | VUD_MODULE_RO | VUD_MODULE_PHY_NVM,
              _VudGetUpdateModuleMask(First(), function, false));
    EXPECT_EQ(VUD_ACTION_UPDATE_REQUIRED, First()->Security.OptInAction);

    First()->FirmwareLockdown = 1;
    EXPECT_EQ(0u, _VudGetUpdateModuleMask(First(), function, false));
    for (const VUD_MODULE_ACTION *action : {&First()->Eeprom.Action, &First()->Orom.Action, &First()->Ro.Action,
                                            &function->Phy->Action}) {
        EXPECT_EQ(VUD_ACTION_SKIP, action->Action);
        EXPECT_EQ(VUD_COMMENT_LOCKDOWN, action->ActionComment);
    }
    EXPECT_EQ(VUD_COMMENT_LOCKDOWN, First()->Security.OptInActionComment);
    EXPECT_EQ(VUD_ACTION_SAME_VERSION, First()->Netlist.Action.Action);
}

TEST_F(StepTest, FlashPreparation)
{
    // Without a double-reboot GPIO there is nothing to prepare.
    EXPECT_EQ(0u, _VudPrepareFlashUpdate(First(), nullptr));
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudPrepareFlashUpdate(nullptr, nullptr));
    // The header comparison cannot read this adapter's NVM: its error is
    // returned and nothing is armed or asked for.
    First()->Features = 0x06;
    First()->ResetType = 0;
    uint8_t bytes[64] = {};
    VUD_IMAGE_HANDLE image = {};
    image.Kind = VUD_IMAGE_FLASH;
    image.Data = bytes;
    image.DataSize = sizeof(bytes);
    uint32_t status = _VudPrepareFlashUpdate(First(), &image);
    EXPECT_NE(0u, status);
    EXPECT_NE(VUD_MODULE_HEADERS_DIFFER, status);
    EXPECT_EQ(0u, First()->ResetType);
}

TEST_F(StepTest, IdEepromOfAnotherSizeIsRefused)
{
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    VUD_IMAGE_HANDLE image = {};
    image.Data = bytes;
    image.DataSize = sizeof(bytes);
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(First());
    EXPECT_EQ(VUD_SIZE_MISMATCH, _VudCompareIdeeprom(handle, image, 4));
    EXPECT_EQ(VUD_SIZE_MISMATCH, _VudCompareIdeeprom(handle, image, 4096));
    // Same size: the adapter has no PHY ID NVM to read.
    EXPECT_EQ(VUD_DEVICE_ERROR, _VudCompareIdeeprom(handle, image, sizeof(bytes)));
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudVerifyIdeeprom(nullptr, image));
    EXPECT_EQ(VUD_DEVICE_ERROR, _VudVerifyIdeeprom(First(), image));
}

TEST_F(StepTest, IdEepromVerificationSkippedWithTheOption)
{
    VudSetFlag(VUD_RUN_SKIP_VERIFY);
    First()->Tdi.VudFuncIsIdeepromSupported = Yes;
    // The image cannot be built yet, so the write and its verification do
    // not run: the step fails before it touches the device.
    EXPECT_NE(0u, _VudUpdateIdeeprom(First()));
    EXPECT_EQ(std::string::npos, Log().find("verification"));
    VudClearFlag(VUD_RUN_SKIP_VERIFY);
}

}  // namespace

namespace {

const char kJ23Host[] = "[host]\nsysname = VMkernel\nuid = 0\n"
                        "\n[adapter port0]\nfamily = 10g\nlocation = 0000:af:00.0\ndevice = 0x10FB\ndriver = teskn\n";

class KeptOptionRomTest : public DeviceHostTest {
protected:
    KeptOptionRomTest() : DeviceHostTest(kJ23Host) {}
};

std::vector<uint32_t> g_progress;
void Record(uint32_t Percent) { g_progress.push_back(Percent); }

// With the option ROM kept, an adapter whose flash the option ROM shares is
// not compared: the bar jumps to 100 and nothing of the device is read.
TEST_F(KeptOptionRomTest, FlashVerificationIsSkipped)
{
    ASSERT_EQ(0u, VudGetDevicesList(&devices_));
    ASSERT_EQ(0u, VudInitializeDevices(&devices_));
    ASSERT_NE(nullptr, _VudGetDeviceAdapterHandle(Device(0)));
    uint8_t bytes[16] = {0x5A};
    VUD_IMAGE_HANDLE image = {};
    image.Kind = VUD_IMAGE_FLASH;
    image.Data = bytes;
    image.DataSize = sizeof(bytes);
    for (bool option : {true, false}) {
        SCOPED_TRACE(option);
        g_progress.clear();
        if (option) {
            VudSetFlag(VUD_RUN_KEEP_OROM);
        } else {
            Device(0)->Orom.Skip = 1;
        }
        EXPECT_EQ(0u, _VudVerifyFlash(Device(0), nullptr, 0, Record, image));
        EXPECT_EQ((std::vector<uint32_t>{0, 100}), g_progress);
        VudClearFlag(VUD_RUN_KEEP_OROM);
    }
}

}  // namespace
