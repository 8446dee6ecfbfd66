// The 40-gigabit operation table: which implementation each slot holds for
// the InitFlags, the driver mode, the flash mode, the MAC type and the
// device, the slots that stay empty, the table-only operations, and the
// rows of the data table itself.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "devicegen_ops_i.h"
#include "dorv_basedriver.h"
#include "dorv_data_services.h"
#include "dorv_flash.h"
#include "dorv_flash_program.h"
#include "dorv_flash_update.h"
#include "dorv_i.h"
#include "dorv_ext_phy.h"
#include "dorv_phy_qeb.h"
#include "dorv_i2c_bitbang.h"
#include "dorv_i_i2c.h"
#include "dorv_i_phy.h"
#include "dorv_led_ops.h"
#include "dorv_link_ops.h"
#include "dorv_loopback.h"
#include "dorv_queue_state.h"
#include "dorv_queue.h"
#include "dorv_port_filters.h"
#include "dorv_timesync.h"
#include "dorv_vf.h"
#include "dorv_phy_id_nvm.h"
#include "dorv_image_write.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_update.h"
#include "dorv_services.h"
#include "dorv_shadow_ram.h"
#include "dorv_table.h"
#include "esxinosstate_i.h"
#include "kepbringup.h"
#include "kepflash.h"
#include "kepflashlayer.h"
#include "kepmactypes.h"
#include "kepphyeeprom.h"
#include "kepphyflash.h"
#include "kepprivatetable.h"
#include "kepqeb.h"

namespace {

// Slots are compared as plain addresses, so functions of different signatures all have to become a
// void *. F is deduced from a pointer, so a lambda must be turned into one first, as +keep is
// further down.
template <typename F>
void *Address(F *Function)
{
    return reinterpret_cast<void *>(Function);
}

// An adapter record with its family record and private table, filled by the
// filler for the facts a row sets.
struct Record {
    // The adapter holds plain pointers to the other two objects, so the Record has to outlive each
    // use of the adapter. It owns all three and frees them together.
    std::unique_ptr<KEP_ADAPTER_STRUCTURE> Adapter = std::make_unique<KEP_ADAPTER_STRUCTURE>();
    std::unique_ptr<dorv_hw> Hw = std::make_unique<dorv_hw>();
    std::unique_ptr<KEP_PRIVATE_FUNCTION_TABLE> Private = std::make_unique<KEP_PRIVATE_FUNCTION_TABLE>();

    // The starting point is a first-generation adapter of device 0x1572 with InitFlags 0 and a
    // BaseDriverDescriptor of -1. A condition changes only the facts it is about, so what it does
    // not set has these values.
    Record()
    {
        // Rows that expect an empty slot compare with null, so both tables must be zero before the
        // fill; a slot the filler skips is then null.
        std::memset(static_cast<void *>(Adapter.get()), 0, sizeof(KEP_ADAPTER_STRUCTURE));
        std::memset(static_cast<void *>(Private.get()), 0, sizeof(KEP_PRIVATE_FUNCTION_TABLE));
        *Hw = {};
        // Facts such as the blank flash are set in Hw, while the filler is given only the adapter
        // and the flags, so this pointer is its way to them.
        Adapter->AdapterInterface = Hw.get();
        Adapter->PrivateFunctionTable = Private.get();
        Adapter->BaseDriverDescriptor = -1;
        Adapter->DeviceId = 0x1572;
        Adapter->MacType = KEP_MAC_TYPE_40G_GENERATION_1;
    }
    // Reads the function table as an array of pointers, so Index is the position of a member:
    // ReadMacRegister16 is slot 23. This works only while each member is one pointer wide. A
    // member added in the middle shifts the numbers after it, and the rows of the tests with them.
    // Index is not checked against the size of the table.
    void *Slot(uint32_t Index) const { return reinterpret_cast<void *const *>(&Adapter->FunctionTable)[Index]; }
    void *PrivateSlot(uint32_t Index) const { return reinterpret_cast<void *const *>(Private.get())[Index]; }
};

// Facts of one condition of the table.
struct Facts {
    const char *Name;
    // Fill passes the negation of this to KepSetMoxDriverMode, so false means own-driver mode.
    bool Driverless;
    std::function<void(Record &)> Set;
    // Zero means that the filler is given the record's InitFlags; another value is passed in their
    // place.
    uint32_t FillerFlags;
};

// The order matters. The driver mode belongs to no adapter, so it is set before the fill and put
// back after it. F.Set runs before the flags are picked, because it may write InitFlags: for "own
// driver, update tool" FillerFlags is 0, and the filler gets the 0x68001020 that Set has just
// stored.
void Fill(Record &R, const Facts &F)
{
    KepSetMoxDriverMode(!F.Driverless);
    F.Set(R);
    _KepDorvFillFunctionTable(R.Adapter.get(), F.FillerFlags != 0 ? F.FillerFlags : R.Adapter->InitFlags);
    // The mode outlives the record. Left on, it would also apply to a test that calls the filler
    // directly and expects driverless mode.
    KepSetMoxDriverMode(false);
}

// Sets the InitFlags and nothing else. The driver mode comes from Facts, which is why base driver
// conditions use this function too.
void Own(Record &R, uint32_t Flags) { R.Adapter->InitFlags = Flags; }

class DorvTableTest : public ::testing::Test {
protected:
    // Fill puts the mode back itself; this covers a test that leaves Fill early, for example
    // through an exception, so that the mode does not leak into the next test.
    void TearDown() override { KepSetMoxDriverMode(false); }
};

TEST_F(DorvTableTest, SlotsUnderEachCondition)
{
    // The conditions are named objects because the rows hold pointers to them, so they must live
    // until the loop has finished. With InitFlags and FillerFlags both 0, the filler really
    // receives 0.
    const Facts ownZero{"own driver, InitFlags 0", false, [](Record &R) { Own(R, 0); }, 0};
    // Only the flags differ from the condition above, and that is enough to fill slots that stay
    // empty there: slot 10 goes from null to _KepDorvInitializeAdminQ.
    const Facts ownTool{"own driver, update tool", false, [](Record &R) { Own(R, 0x68001020u); }, 0};
    // InitFlags keep the 0 of a new record, and yet slots 12, 406 and 407 are filled, which
    // own-driver mode with InitFlags 0 leaves empty. Slots 10 and 11 stay empty here as well.
    const Facts baseZero{"base driver, InitFlags 0", true, [](Record &R) { R.Adapter->BaseDriverDescriptor = 1; }, 0};
    // The flags are again those of the update tool, so a difference from the own-driver condition
    // comes from the mode and the descriptor: slot 102 holds _KepDorvBaseDriverReadEeprom16 here
    // and _KepDorvReadShadowRam16 there.
    const Facts baseTool{"base driver, update tool", true,
                         [](Record &R) {
                             Own(R, 0x68001020u);
                             R.Adapter->BaseDriverDescriptor = 1;
                         },
                         0};
    // The flags differ from the update tool's, and the base driver is also marked as connected.
    // Slots 22 and 25 hold the register stubs here, while the update tool with a base driver keeps
    // _KepDorvReadRegister32 in slot 22.
    const Facts baseFlag{"base driver flag, Shadow RAM", true,
                         [](Record &R) {
                             Own(R, 0x20000000u);
                             R.Adapter->BaseDriverDescriptor = 1;
                             R.Adapter->BaseDriverConnected = 1;
                         },
                         0};
    // Only the MAC type differs from the base driver condition with the update tool, so slot 122
    // shows the choice by generation: _KepYthBaseDriverGetFlashSize in place of
    // _KepDorvBaseDriverGetFlashSize.
    const Facts baseGen2{"base driver, update tool, second generation", true,
                         [](Record &R) {
                             Own(R, 0x68001020u);
                             R.Adapter->BaseDriverDescriptor = 1;
                             R.Adapter->MacType = KEP_MAC_TYPE_40G_GENERATION_2;
                         },
                         0};
    // The filler flags are spelled out but equal InitFlags, which Fill would have passed for a 0
    // as well.
    const Facts pciIo{"CSR by PCI I/O", false, [](Record &R) { Own(R, 0x10000002u); }, 0x10000002u};
    // Adds 0x2000 to the flags above while 0x2 stays set. The stubs must win over PCI I/O: slot 22
    // ends as _KepDorvReadRegister32Stub and not as the read through configuration space.
    const Facts registerLess{"register-less after PCI I/O", false, [](Record &R) { Own(R, 0x10002002u); },
                             0x10002002u};
    // The flags are the update tool's; the blank flash shows only in the hardware record. It
    // changes slot 144 from _KepDorvAqReadFlash32 to _KepDorvSerialReadFlash32 and leaves slot 175
    // empty.
    const Facts blank{"own driver, blank flash", false,
                      [](Record &R) {
                          Own(R, 0x68001020u);
                          R.Hw->nvm.blank_nvm_mode = true;
                      },
                      0};
    // Two facts are set together, the flash access mode and the second generation. Slot 175 is
    // filled, where the blank flash leaves it empty, and slot 122 holds _KepYthGetFlashSize.
    const Facts debugGen2{"own driver, flash debug mode, second generation", false,
                          [](Record &R) {
                              Own(R, 0x68001020u);
                              R.Hw->flash_access_mode = 1;
                              R.Adapter->MacType = KEP_MAC_TYPE_40G_GENERATION_2;
                          },
                          0};
    // Makes the Set function for one device. The inner lambda copies Id and Flags, because it runs
    // inside Fill, after this call has returned. The MAC type stays first generation for these
    // devices.
    auto device = [](uint16_t Id, uint32_t Flags) {
        return [Id, Flags](Record &R) {
            Own(R, Flags);
            R.Adapter->DeviceId = Id;
        };
    };
    // Forms a pair with the next condition, which has the same device and other flags: slot 358 is
    // the stub with 0 and _KepDorvAcquirePhyFlashOwnership with 0x10000000, so the device ID alone
    // does not decide.
    const Facts dev37D1Zero{"device 0x37D1, InitFlags 0", false, device(0x37D1, 0), 0};
    const Facts dev37D1{"device 0x37D1, InitFlags", false, device(0x37D1, 0x10000000u), 0};
    const Facts dev37D3{"device 0x37D3", false, device(0x37D3, 0x10000000u), 0};
    const Facts dev1586{"device 0x1586", false, device(0x1586, 0x10000000u), 0};
    const Facts dev158A{"device 0x158A", false, device(0x158A, 0x10000000u), 0};
    // Like 0x1586 it blinks the PHY's LED, but slot 45 holds
    // _KepDorvTamskerGetPhyFirmwareVersionEx here and stays empty there.
    const Facts dev1589{"device 0x1589", false, device(0x1589, 0x10000000u), 0};
    const Facts dev37D2{"device 0x37D2", false, device(0x37D2, 0x10000000u), 0};
    const Facts dev15FF{"device 0x15FF", false, device(0x15FF, 0x10000000u), 0};

    // The rows do not depend on each other, so their order is free and a slot may appear under
    // several conditions. An operation that needs a condition is best covered twice, as slot 10
    // is: null with InitFlags 0 and filled with the update tool's flags.
    const struct {
        const Facts *When;
        uint32_t Slot;
        void *Holds;  // null: the slot stays empty
    } rows[] = {
        // Life cycle, identity and firmware state: always.
        {&ownZero, 0, Address(_KepDorvInitializeAdapterSlot)},
        {&ownZero, 1, Address(_KepDorvReleaseAdapter)},
        {&ownZero, 2, Address(_KepDorvStartAdapter)},
        {&ownZero, 3, Address(_KepDorvStopAdapter)},
        {&ownZero, 4, Address(_KepDorvResetAdapter)},
        {&ownZero, 5, Address(_KepDorvResetAdapterEx)},
        {&ownZero, 9, Address(_KepDorvIsFpgaPlatform)},
        {&ownZero, 21, Address(_KepDorvGetRegisterSetAddress)},
        {&ownZero, 22, Address(_KepDorvReadRegister32)},
        {&ownZero, 25, Address(_KepDorvWriteRegister32)},
        {&ownZero, 29, Address(_KepGenericReadMsixTable32)},
        {&ownZero, 31, Address(_KepDorvGetMsixTableWindowSize)},
        {&ownZero, 196, Address(_KepDorvGetPortNumber)},
        {&ownZero, 229, Address(_KepDorvFillFunctionTableSlot)},
        {&ownZero, 241, Address(_KepGenericGetMsixConfiguration)},
        {&ownZero, 253, Address(_KepDorvGetMsixVectorMask)},
        {&ownZero, 257, Address(_KepDorvSlot257Stub)},
        {&ownZero, 263, Address(_KepDorvGetAdapterModuleId)},
        {&ownZero, 328, Address(_KepDorvGetFirmwareVersion)},
        {&ownZero, 329, Address(_KepDorvGetFirmwareStatus)},
        {&ownZero, 330, Address(_KepDorvGetFirmwareRecoveryMode)},
        {&ownZero, 358, Address(_KepDorvAcquirePhyFlashOwnershipStub)},
        {&ownZero, 359, Address(_KepDorvReleasePhyFlashOwnershipStub)},
        {&ownZero, 408, Address(_KepGenericReadSerialNumber)},
        // I2C and the module kind: always, the byte operations in the access layer's
        // argument order; the sideband bus on the second generation only.
        {&ownZero, 47, Address(_KepDorvReadI2CEeprom8)},
        {&ownZero, 48, Address(_KepDorvWriteI2CEeprom8)},
        {&ownZero, 49, Address(_KepDorvReadI2CByteSlot)},
        {&ownZero, 51, Address(_KepDorvReadI2CByteByMdioPortSlot)},
        {&ownZero, 52, Address(_KepDorvWriteI2CByteSlot)},
        {&ownZero, 199, Address(_KepDorvGetSfpType)},
        {&ownZero, 180, nullptr},
        {&debugGen2, 180, Address(_KepDorvReadSidebandBusRegister)},
        {&debugGen2, 181, Address(_KepDorvWriteSidebandBusRegister)},
        // InitFlags 0 in own-driver mode: no admin queue, alternate RAM,
        // update bracket or lockdown operations.
        {&ownZero, 10, nullptr}, {&ownZero, 12, nullptr}, {&ownZero, 20, nullptr},
        {&ownZero, 331, nullptr}, {&ownZero, 332, nullptr}, {&ownZero, 404, nullptr},
        {&ownZero, 406, nullptr}, {&ownZero, 407, nullptr}, {&ownZero, 315, nullptr},
        // The update tool's flags in own-driver mode.
        {&ownTool, 10, Address(_KepDorvInitializeAdminQ)},
        {&ownTool, 11, Address(_KepDorvShutdownAdminQ)},
        {&ownTool, 12, Address(_KepDorvSendAdminQCmd)},
        {&ownTool, 13, Address(_KepDorvCleanAdminQ)},
        {&ownTool, 14, Address(_KepDorvReceiveAdminQEvent)},
        {&ownTool, 15, Address(_KepDorvInitializeControlQ)},
        {&ownTool, 16, Address(_KepDorvShutdownControlQ)},
        {&ownTool, 17, Address(_KepDorvSendControlQCmd)},
        {&ownTool, 18, Address(_KepDorvCleanControlQ)},
        {&ownTool, 19, Address(_KepDorvReceiveControlQEvent)},
        {&ownTool, 20, Address(_KepDorvIsControlQSupported)},
        {&ownTool, 331, Address(_KepDorvGetFwLockdownSupport)},
        {&ownTool, 332, Address(_KepDorvGetFwLockdownStatus)},
        {&ownTool, 404, Address(_KepDorvCheckFwApiSupport)},
        {&ownTool, 406, Address(_KepDorvPrepareUpdate)},
        {&ownTool, 407, Address(_KepDorvCompleteUpdate)},
        {&ownTool, 171, Address(KepGenericVerifyFlash)},
        {&ownTool, 150, Address(_KepGenericFlashWriteEnable)},
        {&ownTool, 151, Address(_KepGenericFlashWriteDisable)},
        {&ownTool, 175, Address(_KepGenericVerifyNvmModule)},
        {&ownTool, 379, Address(_KepDorvIsAnvmSupportedByFw)},
        // Shadow RAM and flash operations, and the diagnostic queues.
        {&ownTool, 102, Address(_KepDorvReadShadowRam16)},
        {&ownTool, 144, Address(_KepDorvAqReadFlash32)},
        {&ownTool, 157, Address(_KepDorvUpdateFlashModule)},
        {&ownTool, 126, Address(_KepDorvGetFlashMode)},
        {&ownTool, 59, Address(_KepDorvAllocateTransmitResources)},
        {&ownTool, 275, Address(_KepDorvSetPromiscueousMode)},
        // Link, loopback, time sync, LED and wake-up: always; the copper
        // PHY boards 0x1586 and 0x1589 blink the PHY's LED, 0x37D2 keeps
        // the port LED.
        {&ownTool, 87, Address(_KepDorvResetLink)},
        {&ownZero, 88, Address(_KepDorvGetLinkState)},
        {&ownZero, 266, Address(_KepDorvSetLineLoopback)},
        {&ownZero, 283, Address(_KepDorvGetLinkMode)},
        {&ownZero, 308, Address(_KepDorvAdjustTimesyncSystemTime)},
        {&ownZero, 311, Address(_KepDorvGetWakeUpStatus)},
        {&ownZero, 324, Address(_KepDorvCheckOverheating)},
        {&ownZero, 8, Address(_KepDorvSetAdapterLed)},
        {&ownZero, 218, Address(_KepDorvBlinkAdapterLed)},
        {&dev1586, 218, Address(_KepDorvBlinkPhyLed)},
        {&dev1589, 219, Address(_KepDorvBlinkPhyLed)},
        {&dev37D2, 218, Address(_KepDorvBlinkAdapterLed)},
        // Firmware data services: the dump always, alternate RAM and the NVM
        // configuration elements where the firmware is reached, on the Tools
        // AQ in own-driver mode and through the base driver in driverless mode.
        {&ownZero, 417, Address(_KepDorvIsFwDebugDumpClusterAvailable)},
        {&ownZero, 418, Address(_KepDorvInitializeFwDebugDump)},
        {&ownZero, 419, Address(_KepDorvAcquireFwDebugDump)},
        {&ownZero, 353, nullptr},
        {&ownTool, 353, Address(_KepDorvReadAltRam32)},
        {&ownTool, 356, Address(_KepDorvWriteAltRam)},
        {&ownTool, 357, Address(_KepDorvGetAltRamSize)},
        {&baseZero, 354, Address(_KepDorvWriteAltRam32)},
        {&ownTool, 380, Address(_KepDorvReadNvmImmediateFields)},
        {&ownTool, 381, Address(_KepDorvWriteNvmImmediateFields)},
        {&ownTool, 382, Address(_KepDorvWriteNvmFeatureConfig)},
        {&ownTool, 383, Address(_KepDorvReadNvmFeatureConfig)},
        {&baseZero, 380, Address(_KepDorvBaseDriverReadNvmImmediateFields)},
        {&baseZero, 381, Address(_KepDorvBaseDriverWriteNvmImmediateFields)},
        {&baseZero, 382, Address(_KepDorvBaseDriverWriteNvmFeatureConfig)},
        {&baseZero, 383, Address(_KepDorvBaseDriverReadNvmFeatureConfig)},
        {&ownTool, 118, Address(_KepDorvReadPartNumberString)},
        {&baseTool, 118, Address(_KepDorvReadPartNumberString)},
        {&ownZero, 118, nullptr},
        {&ownTool, 294, Address(_KepDorvGetNvmVersionString)},
        {&ownTool, 176, Address(_KepDorvValidateImageForUpdate)},
        {&ownTool, 166, Address(_KepDorvWriteSharedFlashImageEx)},
        // Driverless with a base driver.
        {&baseZero, 12, Address(_KepDorvSendAdminQCmd)},
        {&baseZero, 406, Address(_KepDorvPrepareUpdate)},
        {&baseZero, 407, Address(_KepDorvCompleteUpdate)},
        {&baseZero, 331, Address(_KepDorvGetFwLockdownSupport)},
        {&baseZero, 332, Address(_KepDorvGetFwLockdownStatus)},
        {&baseZero, 10, nullptr}, {&baseZero, 11, nullptr}, {&baseZero, 13, nullptr},
        {&baseZero, 14, nullptr}, {&baseZero, 19, nullptr}, {&baseZero, 20, nullptr},
        {&baseZero, 404, nullptr},
        {&baseTool, 175, Address(_KepGenericVerifyNvmModule)},
        {&baseTool, 102, Address(_KepDorvBaseDriverReadEeprom16)},
        {&baseTool, 105, Address(_KepDorvBaseDriverWriteShadowRamBuffer16)},
        {&baseTool, 107, Address(_KepDorvBaseDriverVerifyShadowRamSwChecksum)},
        {&baseTool, 122, Address(_KepDorvBaseDriverGetFlashSize)},
        {&baseGen2, 122, Address(_KepYthBaseDriverGetFlashSize)},
        {&baseTool, 144, Address(_KepDorvBaseDriverReadFlash32)},
        {&baseTool, 149, Address(_KepDorvBaseDriverReadFlashModule)},
        {&baseTool, 169, Address(_KepDorvBaseDriverAcquireFlashOwnership)},
        {&baseTool, 395, Address(_KepDorvBaseDriverGetDriverFeatures)},
        {&baseTool, 157, Address(_KepDorvBaseDriverUpdateFlashModule)},
        {&baseTool, 113, Address(_KepDorvBaseDriverWriteSharedEepromImage)},
        {&ownTool, 113, Address(_KepDorvWriteSharedShadowRamImage)},
        {&baseTool, 22, Address(_KepDorvReadRegister32)},
        {&baseFlag, 22, Address(_KepDorvReadRegister32Stub)},
        {&baseFlag, 25, Address(_KepDorvWriteRegister32Stub)},
        {&baseFlag, 175, Address(_KepGenericVerifyNvmModule)},
        // Register access.
        {&pciIo, 22, Address(_KepReadMacRegister32ThroughConfigSpace)},
        {&pciIo, 25, Address(_KepWriteMacRegister32ThroughConfigSpace)},
        {&pciIo, 315, Address(_KepDorvIsCsrAccessViaPciIoAllowed)},
        {&registerLess, 22, Address(_KepDorvReadRegister32Stub)},
        {&registerLess, 25, Address(_KepDorvWriteRegister32Stub)},
        // Flash modes.
        {&blank, 175, nullptr},
        {&blank, 379, Address(_KepDorvIsAnvmSupportedByFw)},
        {&debugGen2, 175, Address(_KepGenericVerifyNvmModule)},
        {&debugGen2, 152, nullptr},
        {&blank, 144, Address(_KepDorvSerialReadFlash32)},
        {&blank, 146, Address(_KepDorvSerialReadFlash8)},
        {&blank, 106, Address(_KepDorvBlankFlashUpdateChecksum)},
        {&blank, 154, Address(_KepDorvEmpWriteFlash8)},
        {&blank, 155, Address(_KepDorvEraseFlashImage)},
        {&blank, 160, Address(_KepDorvWriteFlashImage)},
        {&blank, 166, Address(_KepDorvWriteFlashImageEx)},
        {&debugGen2, 122, Address(_KepYthGetFlashSize)},
        {&debugGen2, 155, Address(_KepYthEraseFlashImage)},
        {&debugGen2, 161, Address(_KepYthWriteFlashImageEx)},
        // By device.
        {&dev37D1Zero, 358, Address(_KepDorvAcquirePhyFlashOwnershipStub)},
        {&dev37D1, 358, Address(_KepDorvAcquirePhyFlashOwnership)},
        {&dev37D1, 359, Address(_KepDorvReleasePhyFlashOwnership)},
        {&dev37D3, 32, Address(_KepCortinaGetPhyAddress)},
        {&dev37D3, 44, Address(_KepCortinaGetPhyFirmwareVersion)},
        {&dev37D3, 45, Address(_KepCortinaGetPhyFirmwareVersionEx)},
        {&dev37D3, 46, Address(_KepCortinaGetPhyFirmwareVersionExString)},
        {&dev37D3, 377, Address(_KepCortinaErasePhyEeprom)},
        {&dev37D3, 358, Address(_KepDorvAcquirePhyFlashOwnership)},
        {&ownZero, 44, Address(_KepAquantiaGetExternalPhyFirmwareVersion)},
        {&ownZero, 45, nullptr},
        {&dev1586, 361, Address(_KepWritePhyFlash16)},
        {&dev1586, 366, Address(_KepReadPhyFlash32)},
        {&dev1586, 358, Address(_KepDorvAqantiaAcquirePhyFlashOwnership)},
        {&ownZero, 361, nullptr},
        {&dev158A, 373, Address(_KepQebWritePhyEepromByte)},
        {&dev158A, 375, Address(_KepQebReadPhyEepromByte)},
        {&dev158A, 377, Address(_KepQebErasePhyEeprom)},
        {&dev158A, 94, Address(_KepDorvQebGetFecMode)},
        {&dev158A, 390, Address(_KepDorvGetFecCapabilities)}, {&dev158A, 392, Address(_KepDorvSetFecMode)},
        {&ownZero, 390, nullptr}, {&dev1589, 392, nullptr},
        {&dev158A, 95, Address(_KepDorvQebSetFecMode)},
        {&dev158A, 6, Address(_KepDorvQebResetPhy)},
        {&dev158A, 370, Address(_KepDorvQebUploadFirmwareModule)},
        {&dev158A, 346, Address(_KepDorvQebReadThermalData)},
        {&dev158A, 266, Address(_KepDorvQebSetLineLoopback)},
        {&dev158A, 374, Address(_KepDorvQebWritePhyEepromImage)},
        {&dev158A, 378, Address(_KepQebGetPhyEepromInfo)},
        {&dev158A, 358, Address(_KepDorvQebPrepareEepromAccess)},
        {&dev158A, 359, Address(_KepDorvQebReleaseEepromAccess)},
        {&dev158A, 45, Address(_KepDorvQebGetFirmwareVersionEx)},
        {&dev158A, 46, Address(_KepDorvQebGetFirmwareVersionExString)},
        {&ownZero, 373, nullptr}, {&ownZero, 94, nullptr},
        // The bit-banged I2C register transactions: always, in the access
        // layer's argument order.
        {&ownZero, 50, Address(_KepDorvReadI2CCombinedSlot)},
        {&ownZero, 53, Address(_KepDorvWriteI2CCombinedSlot)},
        // The Tamsker version and the Broadcom PHY.
        {&dev1589, 45, Address(_KepDorvTamskerGetPhyFirmwareVersionEx)},
        {&dev37D2, 46, Address(_KepDorvTamskerGetPhyFirmwareVersionExString)},
        {&dev15FF, 6, Address(_KepDorvBcmResetPhy)},
        {&dev15FF, 370, Address(_KepDorvBcmUploadFirmwareModule)},
        {&dev1586, 45, nullptr},
        // The Cortina PHY's EEPROM image and reset.
        {&dev37D3, 374, Address(_KepDorvCortinaWritePhyEepromImage)},
        {&dev37D3, 376, Address(_KepDorvCortinaReadPhyEepromImage)},
        {&dev37D3, 6, Address(_KepDorvCortinaResetPhy)},
        {&dev37D3, 378, Address(_KepDorvCortinaDetectI2CPhyEepromSlot)},
        {&dev37D3, 373, Address(_KepCortinaWritePhyEepromByte)},
        {&dev37D3, 375, Address(_KepCortinaReadPhyEepromByte)},
        // The Cortina PHY's registers; the other devices keep the MDIO or
        // firmware path.
        {&dev37D3, 37, Address(_KepDorvCortinaReadPhyRegister16)},
        {&dev37D3, 38, Address(_KepDorvCortinaReadPhyRegister16Ex)},
        {&dev37D3, 39, Address(_KepDorvCortinaWritePhyRegister16)},
        {&dev37D3, 40, Address(_KepDorvCortinaWritePhyRegister16Ex)},
        {&dev1589, 38, Address(_KepDorvReadPhyRegister16Ex)},
        // The PHY ID NVM: always.
        {&ownZero, 385, Address(_KepDorvIsPhyIdNvmSupported)},
        {&ownZero, 386, Address(_KepDorvWritePhyIdNvm8)},
        {&ownZero, 387, Address(_KepDorvReadPhyIdNvm8)},
        {&ownZero, 388, Address(_KepDorvWritePhyIdNvmImage)},
        {&ownZero, 389, Address(_KepDorvReadPhyIdNvmImage)},
    };
    for (const auto &row : rows) {
        // A failed comparison prints two bare addresses, so the condition and slot number have to
        // come from this trace.
        SCOPED_TRACE(std::string(row.When->Name) + ", slot " + std::to_string(row.Slot));
        // A new record for each row. The filler leaves a slot alone when it has nothing to write
        // there, so a reused record would keep functions from the condition before and hide an
        // empty slot.
        Record record;
        Fill(record, *row.When);
        EXPECT_EQ(row.Holds, record.Slot(row.Slot));
    }
}

TEST_F(DorvTableTest, PhyKindOfTheDevice)
{
    const struct {
        uint16_t Device;
        uint32_t Kind;
    } rows[] = {{0x1586, KEP_PHY_NVM_FLASH}, {0x1589, KEP_PHY_NVM_FLASH}, {0x37D2, KEP_PHY_NVM_FLASH},
                {0x37D3, KEP_PHY_NVM_EEPROM}, {0x1572, 0x77u}};
    for (const auto &row : rows) {
        // The trace shows the ID in decimal: 0x37D3 appears as 14291.
        SCOPED_TRACE(row.Device);
        Record record;
        record.Adapter->DeviceId = row.Device;
        record.Adapter->ApiState.PhyNvmKind = 0x77u;  // left as it is for other devices
        // The flags are 0 and the driver mode is off, so the device ID is the one fact that
        // differs between the rows.
        _KepDorvFillFunctionTable(record.Adapter.get(), 0);
        EXPECT_EQ(row.Kind, record.Adapter->ApiState.PhyNvmKind);
    }
}

TEST_F(DorvTableTest, FillerNeverClearsASlotNoRowWrites)
{
    Record record;
    // A function of the test's own, so its address cannot be one the filler writes. It captures
    // nothing, which is what lets it convert to the slot's pointer type.
    auto keep = [](KEP_ADAPTER_HANDLE, uint32_t, uint16_t *) -> KEP_STATUS { return 0; };
    record.Adapter->FunctionTable.ReadMacRegister16 = keep;
    _KepDorvFillFunctionTable(record.Adapter.get(), 0);
    // The second fill works on a table that is already filled, and has to leave the slot alone as
    // well.
    _KepDorvFillFunctionTable(record.Adapter.get(), 0);
    // The plus sign turns the lambda into a function pointer, which Address needs to deduce its
    // type. The check also ties the number 23 to the member ReadMacRegister16.
    EXPECT_EQ(Address(+keep), record.Slot(23));
}

TEST_F(DorvTableTest, PrivateTable)
{
    Record record;
    _KepDorvFillFunctionTable(record.Adapter.get(), 0);
    // Slots 7 and 15 share one function. Slot 10 has another with a different parameter list, as
    // the direct calls at the end of this test show.
    EXPECT_EQ(Address(_KepDorvPrivateOperationNotImplemented), record.PrivateSlot(7));
    EXPECT_EQ(Address(_KepDorvPfSendMessageToVfNotImplemented), record.PrivateSlot(10));
    EXPECT_EQ(Address(_KepDorvPrivateOperationNotImplemented), record.PrivateSlot(15));
    EXPECT_EQ(Address(_KepDorvVfFreeReceiveResourcesPerQueue), record.PrivateSlot(25));
    EXPECT_EQ(Address(_KepDorvPreserveFeatureConfig), record.PrivateSlot(27));
    EXPECT_EQ(Address(_KepDorvEnableQueue), record.PrivateSlot(0));
    EXPECT_EQ(Address(_KepDorvDisableQueue), record.PrivateSlot(1));
    // The seven slots checked above and these 18 make 25, the number of rows in the private data
    // table. With the four empty slots below they cover the positions 0 to 28 without a gap.
    const struct {
        uint32_t slot;
        void *implementation;
    } vfSlots[] = {
        {2, Address(_KepDorvVfInitializeAdapter)},
        {3, Address(_KepDorvVfReleaseAdapter)},
        {4, Address(_KepDorvVfInitializeAdminQ)},
        {5, Address(_KepDorvVfShutdownAdminQ)},
        {9, Address(_KepDorvPfReceiveMessageFromVf)},
        {11, Address(_KepDorvVfReceiveMessageFromPf)},
        {12, Address(_KepDorvVfGetCurrentTxQueue)},
        {13, Address(_KepDorvVfGetCurrentRxQueue)},
        {16, Address(_KepDorvVfEnableQueue)},
        {17, Address(_KepDorvVfDisableQueue)},
        {18, Address(_KepDorvVfAllocateTransmitResources)},
        {19, Address(_KepDorvVfAllocateTransmitResourcesPerQueue)},
        {20, Address(_KepDorvVfAllocateReceiveResources)},
        {21, Address(_KepDorvVfAllocateReceiveResourcesPerQueue)},
        {22, Address(_KepDorvVfFreeTransmitResources)},
        {23, Address(_KepDorvVfFreeTransmitResourcesPerQueue)},
        {24, Address(_KepDorvVfFreeReceiveResources)},
        {26, Address(_KepDorvGetPrivateFamilyConstant)},
    };
    for (const auto &row : vfSlots) {
        SCOPED_TRACE(row.slot);
        EXPECT_EQ(row.implementation, record.PrivateSlot(row.slot));
    }
    for (uint32_t empty : {6u, 8u, 14u, 28u}) {
        SCOPED_TRACE(empty);
        EXPECT_EQ(nullptr, record.PrivateSlot(empty));
    }
    // Both are called with a null handle, so they must give their answer without touching an
    // adapter.
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _KepDorvPrivateOperationNotImplemented(nullptr, 0, 0, 0, 0, 0));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _KepDorvPfSendMessageToVfNotImplemented(nullptr, 0, nullptr, 0));
}

TEST_F(DorvTableTest, TableOnlyOperations)
{
    // The filler is not run here: the functions are called directly, and the record only serves as
    // their handle, with Hw behind it.
    Record record;
    KEP_ADAPTER_HANDLE handle = record.Adapter.get();
    EXPECT_EQ(KEP_MODULE_ID_40G, _KepDorvGetAdapterModuleId(handle));
    EXPECT_EQ(0x8000u, _KepDorvGetMsixTableWindowSize(handle));
    EXPECT_EQ(0u, _KepDorvGetFilterCount(handle, 3));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _KepDorvSetupEthertypeFilter(handle, 1, 2, 0x88F7, 1));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _KepDorvEnableDceMode(handle, true, nullptr));
    EXPECT_EQ(0xFFFFFFFFu, _KepDorvGetMsixVectorMask(handle));
    EXPECT_EQ(0u, _KepDorvAcquirePhyFlashOwnershipStub(handle));
    EXPECT_EQ(0u, _KepDorvReleasePhyFlashOwnershipStub(handle));
    EXPECT_EQ(0u, _KepDorvIsFpgaPlatform(handle));
    // The answer is read from Hw through the adapter at each call and not kept from the first one:
    // the same handle gives 0 before this line and 1 after it.
    record.Hw->fpga_platform = true;
    EXPECT_EQ(1u, _KepDorvIsFpgaPlatform(handle));
}

TEST_F(DorvTableTest, RowsOfTheDataTable)
{
    // A row added to or taken from the table means changing this number, the built count below
    // and, if the end moves, the checks of the last row.
    EXPECT_EQ(360u, _KepDorvFillRowCount);
    EXPECT_EQ(25u, _KepDorvPrivateFillRowCount);
    // The table is not sorted by slot: the first row is for slot 229, the second for slot 0 and
    // the last for slot 392, although slots up to 419 are in use.
    EXPECT_EQ(229u, _KepDorvFillRows[0].Slot);
    EXPECT_STREQ("_KepDorvFillFunctionTableSlot", _KepDorvFillRows[0].Implementation);
    EXPECT_EQ(0u, _KepDorvFillRows[1].Slot);
    const DORV_FILL_ROW &last = _KepDorvFillRows[_KepDorvFillRowCount - 1];
    EXPECT_EQ(392u, last.Slot);
    EXPECT_STREQ("_KepDorvSetFecMode", last.Implementation);
    EXPECT_TRUE(last.Built);
    uint32_t built = 0;
    for (uint32_t i = 0; i < _KepDorvFillRowCount; i++) {
        built += _KepDorvFillRows[i].Built ? 1 : 0;
    }
    // Equal to the row count above, so a single row without Built makes this fail. The private
    // table is held to the same rule with 25.
    EXPECT_EQ(360u, built);
    uint32_t privateBuilt = 0;
    for (uint32_t i = 0; i < _KepDorvPrivateFillRowCount; i++) {
        privateBuilt += _KepDorvPrivateFillRows[i].Built ? 1 : 0;
    }
    EXPECT_EQ(25u, privateBuilt);
}

} // namespace
