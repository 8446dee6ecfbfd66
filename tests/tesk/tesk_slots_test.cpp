// The 10-gigabit operation table: which implementation each slot gets for
// the generation, the register route, the base-driver path, the driverless
// mode, the J63 flash mode and the device; what the flash fillers install;
// and the rows of the data table itself. A slot whose implementation is not
// built yet is left empty by its row, so the row that wrote it last is
// checked by the implementation name it carries.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "devicegen_ops_i.h"
#include "kepflashimage.h"
#include "kepflashlayer.h"
#include "kepflashspi.h"
#include "kepphyeeprom.h"
#include "kepphyflash.h"
#include "kepprivatetable.h"
#include "library/esxinflash_i.h"
#include "tesk_flash.h"
#include "tesk_i.h"
#include "tesk_i_basic.h"
#include "tesk_i_eeprom.h"
#include "tesk_j63_services.h"
#include "tesk_i_loopback.h"
#include "tesk_i_functable.h"
#include "tesk_i_fw.h"
#include "tesk_j63_bitbang.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_mac.h"
#include "tesk_link_mode.h"
#include "tesk_phy_flash.h"
#include "tesk_j63_shadow_ram_write.h"
#include "tesk_j63_update.h"
#include "tesk_j63_security.h"
#include "tesk_j63_flash_regs.h"
#include "tesk_tools_aci.h"
#include "tesk_diag.h"

namespace {

template <typename F>
void *Address(F *Function)
{
    return reinterpret_cast<void *>(Function);
}

// An adapter record with the family's interface and a private table.
struct Record {
    std::unique_ptr<KEP_ADAPTER_STRUCTURE> Adapter = std::make_unique<KEP_ADAPTER_STRUCTURE>();
    std::unique_ptr<TESK_ADAPTER_INTERFACE> Interface = std::make_unique<TESK_ADAPTER_INTERFACE>();
    std::unique_ptr<KEP_PRIVATE_FUNCTION_TABLE> Private = std::make_unique<KEP_PRIVATE_FUNCTION_TABLE>();

    explicit Record(uint64_t MacType, uint16_t DeviceId)
    {
        std::memset(static_cast<void *>(Adapter.get()), 0, sizeof(KEP_ADAPTER_STRUCTURE));
        std::memset(static_cast<void *>(Interface.get()), 0, sizeof(TESK_ADAPTER_INTERFACE));
        std::memset(static_cast<void *>(Private.get()), 0, sizeof(KEP_PRIVATE_FUNCTION_TABLE));
        Adapter->AdapterInterface = Interface.get();
        Adapter->PrivateFunctionTable = Private.get();
        Adapter->BaseDriverDescriptor = -1;
        Adapter->MacType = MacType;
        Adapter->DeviceId = DeviceId;
    }
    void *Slot(uint32_t Index) const { return reinterpret_cast<void *const *>(&Adapter->FunctionTable)[Index]; }
    void *PrivateSlot(uint32_t Index) const { return reinterpret_cast<void *const *>(Private.get())[Index]; }
};

// The facts of one run of the filler.
struct Facts {
    const char *Name;
    uint64_t MacType;
    uint16_t DeviceId;
    uint32_t Flags;
    uint8_t DeviceFunction = 0;
    bool BaseDriverConnected = false;
    bool Driverless = false;
    bool OsDescriptorOpen = true;
    uint32_t FlashMode = TESK_FLASH_MODE_NORMAL;
    bool WindowMapped = false;
    bool ToolsAci = false;
};

TESK_FILL_FACTS FillFacts(const Facts &F)
{
    TESK_FILL_FACTS facts = {};
    facts.MacType = F.MacType;
    facts.FillerFlags = F.Flags;
    facts.AdapterInitFlags = F.Flags;
    facts.DeviceId = F.DeviceId;
    facts.DeviceFunction = F.DeviceFunction;
    facts.BaseDriverConnected = F.BaseDriverConnected;
    facts.Driverless = F.Driverless;
    facts.OsDescriptorOpen = F.OsDescriptorOpen;
    facts.FlashMode = F.FlashMode;
    facts.WindowMapped = F.WindowMapped;
    facts.ToolsAci = F.ToolsAci;
    return facts;
}

// The implementation name of the last row of a list that writes the slot
// for these facts; "" when no row does.
std::string LastRow(const TESK_FILL_ROW *Rows, uint32_t Count, const TESK_FILL_FACTS &F, uint32_t Slot)
{
    std::string name;
    for (uint32_t i = 0; i < Count; i++) {
        if (Rows[i].Slot == Slot && Rows[i].Condition(&F)) {
            name = Rows[i].Implementation;
        }
    }
    return name;
}

std::string LastPrivateRow(const TESK_FILL_FACTS &F, uint32_t Slot)
{
    std::string name;
    for (uint32_t i = 0; i < _KepTeskPrivateFillRowCount; i++) {
        if (_KepTeskPrivateFillRows[i].Slot == Slot && _KepTeskPrivateFillRows[i].Condition(&F)) {
            name = _KepTeskPrivateFillRows[i].Implementation;
        }
    }
    return name;
}

const Facts kJ21{"J21", KEP_MAC_TYPE_10G_J21, 0x10C6, 0x68001020u};
const Facts kJ23{"J23", KEP_MAC_TYPE_10G_J23, 0x10FB, 0x68001020u};
const Facts kJ46{"J46", KEP_MAC_TYPE_10G_J46, 0x1528, 0x68001020u};
const Facts kJ47{"J47", KEP_MAC_TYPE_10G_J47, 0x1563, 0x68001020u};
const Facts kJ47EmX{"J47EM_x", KEP_MAC_TYPE_10G_J47EM_X, 0x15AB, 0x68001020u};
const Facts kJ47EmA{"J47EM_a", KEP_MAC_TYPE_10G_J47EM_A, 0x15C4, 0x68001020u};
const Facts kJ63{"J63", KEP_MAC_TYPE_10G_J63, 0x57AE, 0x68001020u};

Facts With(Facts F, const char *Name)
{
    F.Name = Name;
    return F;
}

TEST(TeskSlotsTest, SlotsByGenerationRouteAndDevice)
{
    Facts j23PciIo = With(kJ23, "J23, route 01");
    j23PciIo.Flags = 0x68001022u;
    Facts j46PciIo = With(kJ46, "J46, route 01");
    j46PciIo.Flags = 0x68001022u;
    Facts j47PciIo = With(kJ47, "J47, route 01");
    j47PciIo.Flags = 0x68001022u;
    Facts j21Io = With(kJ21, "J21, route 10");
    j21Io.Flags = 0x68001024u;
    Facts j47Io = With(kJ47, "J47, route 10");
    j47Io.Flags = 0x68001024u;
    Facts ioAndBase = With(kJ23, "J23, route 10 and base driver");
    ioAndBase.Flags = 0x68003024u;
    Facts nativeFlagOnly = With(kJ47, "J47, 0x4000 without a native driver");
    nativeFlagOnly.Flags = 0x68005024u;
    Facts nativeFlag = With(nativeFlagOnly, "J47, 0x4000 with a native driver");
    nativeFlag.BaseDriverConnected = true;
    Facts driverlessNoDescriptor = With(kJ21, "J21 driverless, no OS descriptor");
    driverlessNoDescriptor.Driverless = true;
    driverlessNoDescriptor.OsDescriptorOpen = false;
    Facts driverlessDescriptor = With(driverlessNoDescriptor, "J21 driverless, OS descriptor");
    driverlessDescriptor.OsDescriptorOpen = true;
    Facts j47DriverlessNoDescriptor = With(kJ47, "J47 driverless, no OS descriptor");
    j47DriverlessNoDescriptor.Driverless = true;
    j47DriverlessNoDescriptor.OsDescriptorOpen = false;
    Facts bypassLow = With(kJ46, "bypass 0x155C at device/function 0x1F");
    bypassLow.DeviceId = 0x155C;
    bypassLow.DeviceFunction = 0x1F;
    Facts bypassHigh = With(bypassLow, "bypass 0x155C at device/function 0x20");
    bypassHigh.DeviceFunction = 0x20;
    Facts bypassJ23 = With(kJ23, "bypass 0x155D at device/function 0");
    bypassJ23.DeviceId = 0x155D;
    Facts vf = With(kJ23, "virtual-function device 0x10ED");
    vf.DeviceId = 0x10ED;
    Facts overheat = With(kJ47EmA, "0x15E4");
    overheat.DeviceId = 0x15E4;
    Facts phyFlash = With(kJ47EmX, "0x15AD, PHY with flash");
    phyFlash.DeviceId = 0x15AD;
    Facts phyEeprom = With(kJ47EmX, "0x15AC, PHY with I2C EEPROM");
    phyEeprom.DeviceId = 0x15AC;
    Facts phyEeprom15CE = With(kJ47EmA, "0x15CE, PHY with I2C EEPROM");
    phyEeprom15CE.DeviceId = 0x15CE;
    Facts j63Blank = With(kJ63, "J63 blank flash");
    j63Blank.FlashMode = TESK_FLASH_MODE_BLANK;
    Facts j63DriverlessAci = With(kJ63, "J63 driverless, Tools ACI");
    j63DriverlessAci.Driverless = true;
    j63DriverlessAci.ToolsAci = true;
    Facts j63DriverlessDirect = With(kJ63, "J63 driverless, direct");
    j63DriverlessDirect.Driverless = true;
    Facts j63NoFlags = With(kJ63, "J63, InitFlags 0");
    j63NoFlags.Flags = 0;

    const struct {
        const Facts *When;
        uint32_t Slot;
        const char *Row;  // the last row writing the slot; "" none
        void *Holds;      // what the slot holds after the fill
    } rows[] = {
        // Every generation: the module's own and the access layer's.
        {&kJ21, 0, "_KepTeskInitializeAdapterSlot", Address(_KepTeskInitializeAdapterSlot)},
        {&kJ63, 1, "_KepTeskReleaseAdapter", Address(_KepTeskReleaseAdapter)},
        {&kJ46, 7, "_KepTeskSelectRegisterAccess", Address(_KepTeskSelectRegisterAccess)},
        {&kJ23, 21, "_KepTeskGetRegisterSetAddress", Address(_KepTeskGetRegisterSetAddress)},
        {&kJ21, 22, "_KepTeskReadMacRegister32", Address(_KepTeskReadMacRegister32)},
        {&kJ63, 25, "_KepTeskWriteMacRegister32", Address(_KepTeskWriteMacRegister32)},
        {&kJ47, 28, "_KepTeskGetIoPortAddress", Address(_KepTeskGetIoPortAddress)},
        {&kJ47, 29, "_KepGenericReadMsixTable32", Address(_KepGenericReadMsixTable32)},
        {&kJ47, 31, "_KepTeskGetMsixTableSize", Address(_KepTeskGetMsixTableSize)},
        {&kJ23, 229, "_KepTeskFillFunctionTableSlot", Address(_KepTeskFillFunctionTableSlot)},
        {&kJ63, 234, "_KepTeskForceAccessToFlashByRegistersSlot", Address(_KepTeskForceAccessToFlashByRegistersSlot)},
        {&kJ21, 263, "_KepTeskGetAdapterModuleId", Address(_KepTeskGetAdapterModuleId)},
        {&kJ21, 2, "_KepTeskStartAdapter", Address(_KepTeskStartAdapter)},
        {&kJ46, 97, "_KepTeskGetEepromSize", Address(_KepTeskGetEepromSize)},
        // J63 keeps the size, the buffer write and the detection of the
        // older generations.
        {&kJ63, 97, "_KepTeskGetEepromSize", Address(_KepTeskGetEepromSize)},
        {&kJ63, 105, "_KepTeskWriteEepromBuffer16", Address(_KepTeskWriteEepromBuffer16)},
        {&kJ63, 115, "_KepTeskManuallyDetectEeprom", Address(_KepTeskManuallyDetectEeprom)},
        {&kJ21, 112, "KepTeskWriteEepromImageKeepConfig", Address(KepTeskWriteEepromImageKeepConfig)},
        {&kJ47EmA, 298, "_KepTeskIsNvmWordReadOnly", Address(_KepTeskIsNvmWordReadOnly)},
        {&kJ23, 110, "_KepTeskGetManageabilityCrcKind", Address(_KepTeskGetManageabilityCrcKind)},
        {&kJ46, 196, "_KepTeskGetPortNumber", Address(_KepTeskGetPortNumber)},
        {&kJ47EmX, 109, "_KepTeskUpdateManageabilityCrcs", Address(_KepTeskUpdateManageabilityCrcs)},
        {&kJ63, 109, "", nullptr},
        // J21 has no IPsec, virtual devices, mailbox, time sync, wake-up or
        // tag parser; J23 has them (not built yet).
        {&kJ21, 256, "", nullptr},
        {&kJ21, 259, "", nullptr},
        {&kJ21, 261, "", nullptr},
        {&kJ21, 299, "", nullptr},
        {&kJ21, 309, "", nullptr},
        {&kJ21, 312, "", nullptr},
        {&kJ21, 147, "", nullptr},
        {&kJ23, 256, "_KepTeskGetMaxIpsecSaCount", Address(_KepTeskGetMaxIpsecSaCount)},
        {&kJ23, 312, "_KepTeskGetTagParserConfig", Address(_KepTeskGetTagParserConfig)},
        {&kJ23, 147, "KepMemReadFlashImageWithSemaphore", Address(KepMemReadFlashImageWithSemaphore)},
        // Some generations only.
        {&kJ63, 12, "_KepTeskSendAdminQCmd", Address(_KepTeskSendAdminQCmd)},
        {&kJ47, 12, "", nullptr},
        {&kJ23, 99, "_KepTeskUpdateEepromSizeWord", Address(_KepTeskUpdateEepromSizeWord)},
        {&kJ46, 99, "", nullptr},
        {&kJ47EmA, 117, "_KepTeskReadPbaNumber", Address(_KepTeskReadPbaNumber)},
        {&kJ63, 117, "", nullptr},
        {&kJ46, 128, "_KepJ46IsFlashModuleSupported", Address(_KepJ46IsFlashModuleSupported)},
        {&kJ47, 128, "", nullptr},
        {&kJ47EmX, 180, "_KepTeskReadKwbxRegister", Address(_KepTeskReadKwbxRegister)},
        {&kJ47, 180, "", nullptr},
        {&kJ63, 416, "_KepTeskSendHostInterfaceCmd", Address(_KepTeskSendHostInterfaceCmd)},
        {&kJ46, 416, "", nullptr},
        {&kJ47, 325, "_KepTeskReloadPhyFirmware", Address(_KepTeskReloadPhyFirmware)},
        {&kJ47EmX, 325, "", nullptr},
        {&kJ46, 329, "_KepTeskGetFirmwareStatus", Address(_KepTeskGetFirmwareStatus)},
        {&kJ23, 329, "", nullptr},
        // The firmware identity, host-interface and sensor operations.
        {&kJ21, 44, "_KepTeskGetPhyFirmwareVersion", Address(_KepTeskGetPhyFirmwareVersion)},
        {&kJ46, 118, "_KepTeskReadPartNumberString", Address(_KepTeskReadPartNumberString)},
        {&kJ63, 118, "_KepJ63ReadPartNumberString", Address(_KepJ63ReadPartNumberString)},
        {&kJ46, 177, "none", nullptr},
        {&kJ47, 177, "_KepJ47IsOptInSupported", Address(_KepJ47IsOptInSupported)},
        {&kJ47EmA, 179, "_KepJ47UpdateMinimalSecurityRevision", Address(_KepJ47UpdateMinimalSecurityRevision)},
        {&kJ63, 179, "_KepJ63UpdateMinimalSecurityRevision", Address(_KepJ63UpdateMinimalSecurityRevision)},
        {&kJ63, 413, "_KepJ63IsSecurityCheckDisabled", Address(_KepJ63IsSecurityCheckDisabled)},
        {&kJ47, 413, "", nullptr},
        {&kJ47EmA, 181, "_KepTeskWriteKwbxRegister", Address(_KepTeskWriteKwbxRegister)},
        {&kJ47, 416, "_KepTeskSendHostInterfaceCmd", Address(_KepTeskSendHostInterfaceCmd)},
        {&kJ23, 333, "_KepTeskIsPhyResetBlocked", Address(_KepTeskIsPhyResetBlocked)},
        {&kJ21, 333, "", nullptr},
        {&kJ47EmX, 346, "_KepTeskReadThermalData", Address(_KepTeskReadThermalData)},
        {&kJ21, 346, "", nullptr},
        {&kJ47, 324, "_KepTeskCheckOverheating", Address(_KepTeskCheckOverheating)},
        {&kJ47, 329, "_KepTeskGetFirmwareStatus", Address(_KepTeskGetFirmwareStatus)},
        // By generation.
        {&kJ23, 144, "KepMemReadFlash32", Address(KepMemReadFlash32)},
        {&kJ46, 144, "KepMemReadFlash32Owned", Address(KepMemReadFlash32Owned)},
        {&kJ63, 154, "KepMemWriteFlash8Owned", Address(KepMemWriteFlash8Owned)},
        {&kJ21, 154, "KepMemWriteFlash8", Address(KepMemWriteFlash8)},
        {&kJ46, 155, "_KepJ46EraseFlashImage", Address(_KepJ46EraseFlashImage)},
        {&kJ47, 155, "KepSerialEraseFlashImage", Address(KepSerialEraseFlashImage)},
        {&kJ23, 156, "KepSerialEraseFlashSectors", Address(KepSerialEraseFlashSectors)},
        {&kJ46, 156, "_KepJ46EraseFlashRegion", Address(_KepJ46EraseFlashRegion)},
        {&kJ23, 166, "none", nullptr},
        {&kJ47EmA, 166, "_KepTeskGenericWriteSharedFlashImageEx", Address(_KepTeskGenericWriteSharedFlashImageEx)},
        {&kJ21, 169, "none", nullptr},
        {&kJ23, 169, "_KepTeskAcquireFlashOwnershipNone", Address(_KepTeskAcquireFlashOwnershipNone)},
        {&kJ47EmX, 169, "_KepTeskAcquireFlashOwnership", Address(_KepTeskAcquireFlashOwnership)},
        {&kJ63, 169, "_KepJ63AcquireFlashOwnership", Address(_KepJ63AcquireFlashOwnership)},
        {&kJ47EmA, 174, "KepGenericVerifyNvm", Address(KepGenericVerifyNvm)},
        {&kJ63, 174, "_KepJ63VerifyNvm", Address(_KepJ63VerifyNvm)},
        {&kJ63, 406, "_KepJ63PrepareUpdate", Address(_KepJ63PrepareUpdate)},
        {&kJ46, 126, "none", nullptr},
        {&kJ47EmX, 126, "_KepJ47GetFlashMode", Address(_KepJ47GetFlashMode)},
        {&kJ63, 126, "_KepJ63GetFlashMode", Address(_KepJ63GetFlashMode)},
        {&kJ21, 189, "_KepTeskGetAdapterStatisticsJ21", Address(_KepTeskGetAdapterStatisticsJ21)},
        {&kJ63, 189, "_KepTeskGetAdapterStatistics", Address(_KepTeskGetAdapterStatistics)},
        {&kJ23, 283, "_KepTeskGetLinkMode", Address(_KepTeskGetLinkMode)},
        {&kJ46, 283, "none", nullptr},
        {&kJ21, 284, "_KepTeskSetLinkMode", Address(_KepTeskSetLinkMode)},
        {&kJ21, 324, "none", nullptr},
        {&kJ46, 324, "_KepTeskCheckOverheating", Address(_KepTeskCheckOverheating)},
        {&kJ47EmX, 324, "none", nullptr},
        {&kJ46, 328, "_KepJ46GetFirmwareVersion", Address(_KepJ46GetFirmwareVersion)},
        {&kJ47EmA, 328, "_KepJ47GetFirmwareVersion", Address(_KepJ47GetFirmwareVersion)},
        {&kJ63, 328, "_KepTeskGetFirmwareVersion", Address(_KepTeskGetFirmwareVersion)},
        {&kJ46, 381, "none", nullptr},
        {&kJ47, 381, "_KepTeskWriteNvmImmediateFields", Address(_KepTeskWriteNvmImmediateFields)},
        {&kJ47EmX, 382, "_KepTeskWriteNvmFeatureConfig", Address(_KepTeskWriteNvmFeatureConfig)},
        {&kJ47EmA, 381, "_KepTeskWriteNvmImmediateFields", Address(_KepTeskWriteNvmImmediateFields)},
        {&kJ47EmA, 382, "_KepTeskWriteNvmFeatureConfig", Address(_KepTeskWriteNvmFeatureConfig)},
        {&kJ63, 382, "_KepJ63WriteNvmFeatureConfig", Address(_KepJ63WriteNvmFeatureConfig)},
        {&kJ47EmA, 383, "_KepTeskReadNvmFeatureConfigNotImplemented",
         Address(_KepTeskReadNvmFeatureConfigNotImplemented)},
        {&kJ47, 383, "none", nullptr},
        {&kJ47, 408, "_KepGenericReadSerialNumber", Address(_KepGenericReadSerialNumber)},
        {&kJ63, 408, "_KepJ63ReadSerialNumber", Address(_KepJ63ReadSerialNumber)},
        {&kJ63, 37, "_KepJ63ReadPhyRegister16", Address(_KepJ63ReadPhyRegister16)},
        {&kJ47, 102, "_KepTeskReadEeprom16", Address(_KepTeskReadEeprom16)},
        {&kJ21, 294, "_KepTeskGetNvmVersionString", Address(_KepTeskGetNvmVersionString)},
        {&kJ63, 294, "_KepJ63GetNvmVersionString", Address(_KepJ63GetNvmVersionString)},
        {&kJ46, 119, "_KepTeskReadETrackId", Address(_KepTeskReadETrackId)},
        {&kJ63, 119, "_KepJ63ReadETrackId", Address(_KepJ63ReadETrackId)},
        {&kJ63, 102, "_KepJ63ReadShadowRam16", Address(_KepJ63ReadShadowRam16)},
        // Route 01 keeps the mapped registers on J21 and J23 but makes the
        // J23 and J46 flash serial; above J23 the registers go through the
        // configuration window.
        {&j23PciIo, 22, "_KepTeskReadMacRegister32", Address(_KepTeskReadMacRegister32)},
        {&j23PciIo, 144, "KepSerialReadFlash32", Address(KepSerialReadFlash32)},
        {&j23PciIo, 154, "KepSerialWriteFlash8", Address(KepSerialWriteFlash8)},
        {&j23PciIo, 315, "", nullptr},
        {&j46PciIo, 22, "_KepReadMacRegister32ThroughConfigSpace", Address(_KepReadMacRegister32ThroughConfigSpace)},
        {&j46PciIo, 25, "_KepWriteMacRegister32ThroughConfigSpace",
         Address(_KepWriteMacRegister32ThroughConfigSpace)},
        {&j46PciIo, 315, "_KepTeskIsCsrAccessViaPciIoAllowed", Address(_KepTeskIsCsrAccessViaPciIoAllowed)},
        {&j46PciIo, 145, "KepSerialReadFlash16", Address(KepSerialReadFlash16)},
        {&j47PciIo, 22, "_KepReadMacRegister32ThroughConfigSpace", Address(_KepReadMacRegister32ThroughConfigSpace)},
        {&j47PciIo, 144, "KepMemReadFlash32Owned", Address(KepMemReadFlash32Owned)},
        // Route 10: the I/O ports on every generation; the base driver wins
        // over it.
        {&j21Io, 22, "_KepTeskReadIoRegister32", Address(_KepTeskReadIoRegister32)},
        {&j21Io, 25, "_KepTeskWriteIoRegister32", Address(_KepTeskWriteIoRegister32)},
        {&j21Io, 144, "KepMemReadFlash32", Address(KepMemReadFlash32)},
        {&j47Io, 22, "_KepTeskReadIoRegister32", Address(_KepTeskReadIoRegister32)},
        {&ioAndBase, 22, "_KepBaseDriverReadMacRegister32", Address(_KepBaseDriverReadMacRegister32)},
        {&ioAndBase, 25, "_KepBaseDriverWriteMacRegister32", Address(_KepBaseDriverWriteMacRegister32)},
        {&ioAndBase, 144, "_KepBaseDriverReadFlash32", Address(_KepBaseDriverReadFlash32)},
        {&ioAndBase, 153, "_KepBaseDriverWriteFlash16", Address(_KepBaseDriverWriteFlash16)},
        {&ioAndBase, 147, "_KepTeskBaseDriverReadFlashImage", Address(_KepTeskBaseDriverReadFlashImage)},
        {&ioAndBase, 171, "_KepBaseDriverVerifyFlash", Address(_KepBaseDriverVerifyFlash)},
        {&nativeFlagOnly, 22, "_KepTeskReadIoRegister32", Address(_KepTeskReadIoRegister32)},
        {&nativeFlag, 22, "_KepBaseDriverReadMacRegister32", Address(_KepBaseDriverReadMacRegister32)},
        // Driverless without an OS descriptor: serial flash up to J46.
        {&driverlessNoDescriptor, 146, "KepSerialReadFlash8", Address(KepSerialReadFlash8)},
        {&driverlessDescriptor, 146, "KepMemReadFlash8", Address(KepMemReadFlash8)},
        {&j47DriverlessNoDescriptor, 146, "KepMemReadFlash8Owned", Address(KepMemReadFlash8Owned)},
        // J63 by flash mode and its alternate RAM.
        {&j63Blank, 96, "_KepJ63ReadAdapterMacAddress", Address(_KepJ63ReadAdapterMacAddress)},
        {&kJ63, 96, "_KepTeskReadAdapterMacAddress", Address(_KepTeskReadAdapterMacAddress)},
        {&j63Blank, 106, "_KepJ63SpiUpdateChecksum", Address(_KepJ63SpiUpdateChecksum)},
        {&kJ63, 106, "_KepJ63UpdateShadowRamSwChecksum", Address(_KepJ63UpdateShadowRamSwChecksum)},
        {&kJ63, 104, "_KepJ63WriteShadowRam16", Address(_KepJ63WriteShadowRam16)},
        {&kJ63, 291, "_KepJ63WriteMacAddressByIndex", Address(_KepJ63WriteMacAddressByIndex)},
        {&kJ63, 353, "_KepJ63ReadAltRam32", Address(_KepJ63ReadAltRam32)},
        {&j63DriverlessAci, 357, "_KepJ63GetAltRamSize", Address(_KepJ63GetAltRamSize)},
        {&j63DriverlessDirect, 353, "", nullptr},
        {&j63NoFlags, 353, "", nullptr},
        // Devices.
        {&overheat, 324, "_KepTeskCheckOverheating", Address(_KepTeskCheckOverheating)},
        {&phyFlash, 358, "_KepAquantiaPreparePhyFlash", Address(_KepAquantiaPreparePhyFlash)},
        {&phyFlash, 364, "_KepAquantiaReadPhyFlash8", Address(_KepAquantiaReadPhyFlash8)},
        {&phyFlash, 366, "_KepReadPhyFlash32", Address(_KepReadPhyFlash32)},
        {&phyFlash, 324, "_KepJ47EmTCheckOverheating", Address(_KepJ47EmTCheckOverheating)},
        {&phyEeprom, 6, "_KepCortinaReloadPhyEeprom", Address(_KepCortinaReloadPhyEeprom)},
        {&phyEeprom, 32, "_KepCortinaGetPhyAddress", Address(_KepCortinaGetPhyAddress)},
        {&phyEeprom, 37, "_KepReadPhyRegister16ViaI2c", Address(_KepReadPhyRegister16ViaI2c)},
        {&phyEeprom, 40, "_KepWritePhyRegister16ExViaI2c", Address(_KepWritePhyRegister16ExViaI2c)},
        {&phyEeprom, 44, "_KepCortinaGetPhyFirmwareVersion", Address(_KepCortinaGetPhyFirmwareVersion)},
        {&phyEeprom, 375, "_KepCortinaReadPhyEeprom8", Address(_KepCortinaReadPhyEeprom8)},
        {&phyEeprom, 378, "_KepCortinaDetectI2CPhyEeprom", nullptr},
        {&phyEeprom, 358, "_KepTeskAcquirePhyFlashOwnership", Address(_KepTeskAcquirePhyFlashOwnership)},
        {&phyEeprom15CE, 37, "_KepTeskReadPhyRegister16Device15CE", nullptr},
        {&phyEeprom15CE, 6, "_KepTeskResetPhy", Address(_KepTeskResetPhy)},
        {&phyEeprom15CE, 378, "_KepCortinaDetectMdioPhyEeprom", nullptr},
        {&kJ47EmX, 358, "", nullptr},
        {&bypassLow, 347, "_KepTeskSetBypassState", Address(_KepTeskSetBypassState)},
        {&bypassLow, 352, "_KepTeskClearBypassLog", Address(_KepTeskClearBypassLog)},
        {&bypassHigh, 347, "", nullptr},
        {&bypassHigh, 352, "", nullptr},
        {&bypassJ23, 350, "_KepTeskGetBypassState", Address(_KepTeskGetBypassState)},
        {&vf, 4, "_KepTeskNoOperation", Address(_KepTeskNoOperation)},
        {&kJ23, 4, "_KepTeskResetAdapter", Address(_KepTeskResetAdapter)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.When->Name) + ", slot " + std::to_string(row.Slot));
        const TESK_FILL_FACTS facts = FillFacts(*row.When);
        EXPECT_EQ(row.Row, LastRow(_KepTeskFillRows, _KepTeskFillRowCount, facts, row.Slot));
        Record record(row.When->MacType, row.When->DeviceId);
        _KepTeskFillFunctionTableWithFacts(record.Adapter.get(), &facts);
        EXPECT_EQ(row.Holds, record.Slot(row.Slot));
    }
}

TEST(TeskSlotsTest, PrivateSlotsAndPhyKind)
{
    Facts phyFlash = With(kJ47EmA, "0x15C8, PHY with flash");
    phyFlash.DeviceId = 0x15C8;
    Facts phyEeprom = With(kJ47EmX, "0x15AC, PHY with I2C EEPROM");
    phyEeprom.DeviceId = 0x15AC;
    const struct {
        const Facts *When;
        const char *Preservation; // private slot 27
        const char *PhyPage;      // private slot 28
        uint32_t PhyNvmKind;
    } rows[] = {
        {&kJ21, "", "", KEP_PHY_NVM_NONE},
        {&kJ47EmX, "", "", KEP_PHY_NVM_NONE},
        {&kJ47EmA, "_KepTeskPreserveFeatureConfig", "", KEP_PHY_NVM_NONE},
        {&phyFlash, "_KepTeskPreserveFeatureConfig", "_KepTeskWriteAquantiaPhyFlashPage", KEP_PHY_NVM_FLASH},
        {&phyEeprom, "", "", KEP_PHY_NVM_EEPROM},
        {&kJ63, "", "", KEP_PHY_NVM_NONE},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.When->Name);
        const TESK_FILL_FACTS facts = FillFacts(*row.When);
        EXPECT_EQ("_KepTeskGetPrivateCount", LastPrivateRow(facts, 26));
        EXPECT_EQ(row.Preservation, LastPrivateRow(facts, 27));
        EXPECT_EQ(row.PhyPage, LastPrivateRow(facts, 28));
        Record record(row.When->MacType, row.When->DeviceId);
        record.Adapter->ApiState.PhyNvmKind = 7;
        _KepTeskFillFunctionTableWithFacts(record.Adapter.get(), &facts);
        EXPECT_EQ(Address(_KepTeskGetPrivateCount), record.PrivateSlot(26));
        EXPECT_EQ(*row.Preservation != 0 ? Address(_KepTeskPreserveFeatureConfig) : nullptr, record.PrivateSlot(27));
        EXPECT_EQ(*row.PhyPage != 0 ? Address(_KepTeskWriteAquantiaPhyFlashPage) : nullptr, record.PrivateSlot(28));
        EXPECT_EQ(row.PhyNvmKind, record.Adapter->ApiState.PhyNvmKind);
    }
    uint32_t count = 0xFFFF;
    EXPECT_EQ(KEP_SUCCESS, _KepTeskGetPrivateCount(&count));
    EXPECT_EQ(0u, count);
}

TEST(TeskSlotsTest, AnswersOfTheTableOnlyOperations)
{
    uint16_t records = 0;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _KepTeskReadNvmFeatureConfigNotImplemented(nullptr, 21, nullptr, 0, &records));
    EXPECT_EQ(KEP_SUCCESS, _KepTeskNoOperation(nullptr));
}

// A refill starts from what the previous fill left: a slot no row writes
// keeps its implementation, a slot the new facts no longer select keeps
// the last one written unless a row of the new run writes it.
TEST(TeskSlotsTest, RefillKeepsSlotsNoRowWrites)
{
    Record record(KEP_MAC_TYPE_10G_J23, 0x10FB);
    Facts base = With(kJ23, "J23, base driver");
    base.Flags = 0x68003020u;
    TESK_FILL_FACTS facts = FillFacts(base);
    _KepTeskFillFunctionTableWithFacts(record.Adapter.get(), &facts);
    ASSERT_EQ(Address(_KepBaseDriverReadMacRegister32), record.Slot(22));
    ASSERT_EQ(Address(_KepBaseDriverVerifyFlash), record.Slot(171));
    auto sentinel = [](KEP_ADAPTER_HANDLE, uint32_t, uint16_t *) -> KEP_STATUS { return KEP_SUCCESS; };
    record.Adapter->FunctionTable.ReadMacRegister16 = sentinel;

    facts = FillFacts(kJ23);
    _KepTeskFillFunctionTableWithFacts(record.Adapter.get(), &facts);
    EXPECT_EQ(Address(_KepTeskReadMacRegister32), record.Slot(22));
    EXPECT_EQ(Address(KepMemReadFlash32), record.Slot(144));
    EXPECT_EQ(Address(+sentinel), record.Slot(23));
    // Every generation's row puts the generic verification back.
    EXPECT_EQ(Address(KepGenericVerifyFlash), record.Slot(171));
}

uint32_t g_flashMode = 0;
uint32_t TestFlashMode(KEP_ADAPTER_HANDLE) { return g_flashMode; }

TEST(TeskSlotsTest, FlashFillersByFlashModeAndWindow)
{
    uint8_t window[16] = {};
    const struct {
        const char *Name;
        uint64_t MacType;
        uint32_t FlashMode;
        bool Mapped;
        uint32_t Slot;
        const char *Row;  // of the filler's own list
        void *Holds;
    } rows[] = {
        {"J47 normal", KEP_MAC_TYPE_10G_J47, 0, false, 146, "_KepJ47ReadFlash8", Address(_KepJ47ReadFlash8)},
        {"J47 normal", KEP_MAC_TYPE_10G_J47, 0, false, 171, "KepGenericVerifyFlash", Address(KepGenericVerifyFlash)},
        {"J47 normal", KEP_MAC_TYPE_10G_J47, 0, false, 150, "_KepEnableFlashWriteNoOp",
         Address(_KepEnableFlashWriteNoOp)},
        {"J47 normal", KEP_MAC_TYPE_10G_J47, 0, false, 128, "_KepJ47IsFlashModuleSupported",
         Address(_KepJ47IsFlashModuleSupported)},
        {"J47EM_x normal", KEP_MAC_TYPE_10G_J47EM_X, 0, false, 128, "_KepJ47emIsFlashModuleSupported",
         Address(_KepJ47emIsFlashModuleSupported)},
        {"J47 debug", KEP_MAC_TYPE_10G_J47, 1, false, 146, "KepSerialReadFlash8", Address(KepSerialReadFlash8)},
        {"J47 debug", KEP_MAC_TYPE_10G_J47, 1, false, 155, "KepSerialEraseFlashImage",
         Address(KepSerialEraseFlashImage)},
        {"J47 debug", KEP_MAC_TYPE_10G_J47, 1, false, 171, "_KepJ47VerifyFixedFlashImage",
         Address(_KepJ47VerifyFixedFlashImage)},
        {"J47 blank", KEP_MAC_TYPE_10G_J47, 4, false, 154, "KepMemWriteFlash8", Address(KepMemWriteFlash8)},
        {"J47EM_a debug", KEP_MAC_TYPE_10G_J47EM_A, 1, false, 146, "_KepJ47ReadFlash8",
         Address(_KepJ47ReadFlash8)},
        {"J47EM_a debug", KEP_MAC_TYPE_10G_J47EM_A, 1, false, 171, "KepGenericVerifyFlash",
         Address(KepGenericVerifyFlash)},
        // A J63 in blank-flash mode with a mapped window reads through the
        // window and writes through the flash registers.
        {"J63 blank, window", KEP_MAC_TYPE_10G_J63, 4, true, 144, "KepMemReadFlash32", Address(KepMemReadFlash32)},
        {"J63 blank, window", KEP_MAC_TYPE_10G_J63, 4, true, 160, "_KepJ63SpiWriteFlashImage",
         Address(_KepJ63SpiWriteFlashImage)},
        {"J63 blank, window", KEP_MAC_TYPE_10G_J63, 4, true, 166, "_KepJ63SpiWriteFlashImageEx",
         Address(_KepJ63SpiWriteFlashImageEx)},
        {"J63 blank", KEP_MAC_TYPE_10G_J63, 4, false, 144, "_KepJ63ReadFlash32ByRegisters",
         Address(_KepJ63ReadFlash32ByRegisters)},
        {"J63 normal", KEP_MAC_TYPE_10G_J63, 0, false, 144, "_KepJ63ReadFlash32", Address(_KepJ63ReadFlash32)},
        {"J63 normal", KEP_MAC_TYPE_10G_J63, 0, false, 131, "_KepJ63GetFlashModuleSize", Address(_KepJ63GetFlashModuleSize)},
        {"J63 normal", KEP_MAC_TYPE_10G_J63, 0, false, 166, "_KepJ63WriteSharedFlashImageEx",
         Address(_KepJ63WriteSharedFlashImageEx)},
        {"J63 debug", KEP_MAC_TYPE_10G_J63, 1, false, 158, "_KepJ63UpdateFlashModuleEx",
         Address(_KepJ63UpdateFlashModuleEx)},
        {"J63 blank", KEP_MAC_TYPE_10G_J63, 4, false, 158, "none", nullptr},
        {"J63 normal", KEP_MAC_TYPE_10G_J63, 0, false, 129, "_KepJ63IsFlashModuleSigned",
         Address(_KepJ63IsFlashModuleSigned)},
        {"J63 normal", KEP_MAC_TYPE_10G_J63, 0, false, 409, "_KepJ63ValidateModuleForUpdate",
         Address(_KepJ63ValidateModuleForUpdate)},
        {"J63 global blank", KEP_MAC_TYPE_10G_J63, 5, false, 131, "none", nullptr},
        {"J63 global blank", KEP_MAC_TYPE_10G_J63, 5, false, 147, "_KepJ63BitBangReadFlashImage",
         Address(_KepJ63BitBangReadFlashImage)},
        {"J63 global blank", KEP_MAC_TYPE_10G_J63, 5, false, 155, "_KepJ63BitBangEraseFlashImage",
         Address(_KepJ63BitBangEraseFlashImage)},
        {"J63 global blank", KEP_MAC_TYPE_10G_J63, 5, false, 160, "_KepJ63BitBangWriteFlashImage",
         Address(_KepJ63BitBangWriteFlashImage)},
        {"J63 global blank", KEP_MAC_TYPE_10G_J63, 5, false, 166, "_KepJ63BitBangWriteSharedFlashImageEx",
         Address(_KepJ63BitBangWriteSharedFlashImageEx)},
        {"J63 global blank", KEP_MAC_TYPE_10G_J63, 5, false, 171, "_KepJ63BitBangVerifyFlash",
         Address(_KepJ63BitBangVerifyFlash)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.Name) + ", slot " + std::to_string(row.Slot));
        Record record(row.MacType, 0x1563);
        g_flashMode = row.FlashMode;
        record.Adapter->FunctionTable.GetFlashMode = TestFlashMode;
        record.Adapter->FlashInfo.WindowBase = row.Mapped ? window : nullptr;
        TESK_FILL_FACTS facts = {};
        _KepTeskGatherFillFacts(record.Adapter.get(), 0, &facts);
        const bool j63 = row.MacType == KEP_MAC_TYPE_10G_J63;
        EXPECT_EQ(row.Row, j63 ? LastRow(_KepTeskJ63FlashRows, _KepTeskJ63FlashRowCount, facts, row.Slot)
                               : LastRow(_KepTeskJ47FlashRows, _KepTeskJ47FlashRowCount, facts, row.Slot));
        if (j63) {
            _KepTeskFillFlashFunctionsJ63(record.Adapter.get());
        } else {
            _KepTeskFillFlashFunctionsJ47(record.Adapter.get());
        }
        EXPECT_EQ(row.Holds, record.Slot(row.Slot));
        record.Adapter->FlashInfo.WindowBase = nullptr;
    }
}

TEST(TeskSlotsTest, FlashFillersLeaveOtherGenerationsAlone)
{
    const struct {
        const char *Name;
        uint64_t MacType;
        bool J47Filler;
    } rows[] = {
        {"J46, J47 filler", KEP_MAC_TYPE_10G_J46, true},
        {"J21, J47 filler", KEP_MAC_TYPE_10G_J21, true},
        {"J47, J63 filler", KEP_MAC_TYPE_10G_J47, false},
        {"VF, J47 filler", KEP_MAC_TYPE_10G_VF, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Record record(row.MacType, 0x1528);
        record.Adapter->FunctionTable.ReadFlash8 = KepMemReadFlash8Owned;
        if (row.J47Filler) {
            _KepTeskFillFlashFunctionsJ47(record.Adapter.get());
        } else {
            _KepTeskFillFlashFunctionsJ63(record.Adapter.get());
        }
        EXPECT_EQ(Address(KepMemReadFlash8Owned), record.Slot(146));
        EXPECT_EQ(nullptr, record.Slot(171));
    }
}

// The table is data: its length and a few rows in their places.
TEST(TeskSlotsTest, RowsOfTheTable)
{
    EXPECT_EQ(453u, _KepTeskFillRowCount);
    EXPECT_EQ(3u, _KepTeskPrivateFillRowCount);
    EXPECT_EQ(31u, _KepTeskJ47FlashRowCount);
    EXPECT_EQ(43u, _KepTeskJ63FlashRowCount);
    ASSERT_GT(_KepTeskFillRowCount, 0u);
    EXPECT_EQ(0u, _KepTeskFillRows[0].Slot);
    EXPECT_STREQ("_KepTeskInitializeAdapterSlot", _KepTeskFillRows[0].Implementation);
    EXPECT_TRUE(_KepTeskFillRows[0].Built);
    EXPECT_EQ(1u, _KepTeskFillRows[1].Slot);
    const TESK_FILL_ROW &last = _KepTeskFillRows[_KepTeskFillRowCount - 1];
    EXPECT_EQ(4u, last.Slot);
    EXPECT_STREQ("_KepTeskNoOperation", last.Implementation);
    EXPECT_STREQ("_KepTeskWriteAquantiaPhyFlashPage", _KepTeskPrivateFillRows[2].Implementation);
    EXPECT_TRUE(_KepTeskPrivateFillRows[2].Built);
    uint32_t built = 0;
    for (uint32_t i = 0; i < _KepTeskFillRowCount; i++) {
        built += _KepTeskFillRows[i].Built ? 1u : 0u;
    }
    EXPECT_EQ(428u, built);
}

} // namespace
