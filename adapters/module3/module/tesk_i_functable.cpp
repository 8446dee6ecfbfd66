// The 10-gigabit operation table: the filler over the rows of
// tesk_slots.inc (expanded with kepslotlist.h), the two flash fillers, the
// forced register road to the flash, and the small operations that exist
// only as table entries.
#include <cstring>

#include "devicegen_ops_i.h"
#include "kepdrivers.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepflashimage.h"
#include "kepflashlayer.h"
#include "kepflashspi.h"
#include "kepbringup.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepphyeeprom.h"
#include "kepphyflash.h"
#include "kepprivatetable.h"
#include "kepslotlist.h"
#include "module3.h"
#include "tesk_flash.h"
#include "tesk_i_eeprom.h"
#include "tesk_flash.h"
#include "tesk_i_functable.h"
#include "tesk_i_fw.h"
#include "tesk_i_phy.h"
#include "tesk_j63_bitbang.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_mac.h"
#include "tesk_j63_shadow_ram_write.h"
#include "tesk_j63_update.h"
#include "tesk_j63_security.h"
#include "tesk_j63_flash_regs.h"
#include "tesk_j63_fwdebug_ops.h"
#include "tesk_phy_flash.h"
#include "tesk_j63_timing_ops.h"
#include "tesk_link_mode.h"
#include "tesk_tools_aci.h"
#include "tesk_i_link.h"
#include "tesk_j63_services.h"
#include "tesk_txrx.h"
#include "tesk_i_loopback.h"
#include "tesk_i_basic.h"
#include "tesk_virt.h"
#include "tesk_diag.h"
#include "tesk_diag_filters.h"

using namespace tesk_slot_conditions;

namespace {

constexpr uint32_t kDebugEntry = KEP_DEBUG_INIT | KEP_DEBUG_ENTRY;

#define TESK_SLOT(Index, Operation, Condition, Implementation) KEP_SLOT_LIST_CHECK(Index, Operation)
#define TESK_SLOT_EMPTY TESK_SLOT
#define TESK_PRIVATE_SLOT(Index, Operation, Condition, Implementation) KEP_PRIVATE_SLOT_LIST_CHECK(Index, Operation)
#define TESK_PRIVATE_SLOT_EMPTY TESK_PRIVATE_SLOT
#include "tesk_slots.inc"
#undef TESK_SLOT
#undef TESK_SLOT_EMPTY
#undef TESK_PRIVATE_SLOT
#undef TESK_PRIVATE_SLOT_EMPTY
} // namespace

const TESK_FILL_ROW _KepTeskFillRows[] = {
#define TESK_SLOT KEP_SLOT_LIST_ROW_OF
#define TESK_SLOT_EMPTY KEP_SLOT_LIST_EMPTY_ROW_OF
#define TESK_PRIVATE_SLOT(Index, Operation, Condition, Implementation)
#define TESK_PRIVATE_SLOT_EMPTY(Index, Operation, Condition, Implementation)
#include "tesk_slots.inc"
#undef TESK_SLOT
#undef TESK_SLOT_EMPTY
#undef TESK_PRIVATE_SLOT
#undef TESK_PRIVATE_SLOT_EMPTY
};
const uint32_t _KepTeskFillRowCount = sizeof(_KepTeskFillRows) / sizeof(_KepTeskFillRows[0]);

const TESK_PRIVATE_FILL_ROW _KepTeskPrivateFillRows[] = {
#define TESK_SLOT(Index, Operation, Condition, Implementation)
#define TESK_SLOT_EMPTY(Index, Operation, Condition, Implementation)
#define TESK_PRIVATE_SLOT(Index, Operation, Condition, Implementation)                                       \
    {Index, Condition, KepSlotListPutPrivate<&KEP_PRIVATE_FUNCTION_TABLE::Operation, Implementation>, true, \
     #Implementation},
#define TESK_PRIVATE_SLOT_EMPTY(Index, Operation, Condition, Implementation) \
    {Index, Condition, KepSlotListEmptyPrivate<&KEP_PRIVATE_FUNCTION_TABLE::Operation>, false, #Implementation},
#include "tesk_slots.inc"
#undef TESK_SLOT
#undef TESK_SLOT_EMPTY
#undef TESK_PRIVATE_SLOT
#undef TESK_PRIVATE_SLOT_EMPTY
};
const uint32_t _KepTeskPrivateFillRowCount = sizeof(_KepTeskPrivateFillRows) / sizeof(_KepTeskPrivateFillRows[0]);

#define TESK_J47_FLASH_SLOT(Index, Operation, Condition, Implementation) KEP_SLOT_LIST_CHECK(Index, Operation)
#define TESK_J47_FLASH_SLOT_EMPTY TESK_J47_FLASH_SLOT
#define TESK_J63_FLASH_SLOT TESK_J47_FLASH_SLOT
#define TESK_J63_FLASH_SLOT_EMPTY TESK_J47_FLASH_SLOT
namespace {
#include "tesk_flash_slots.inc"
} // namespace
#undef TESK_J47_FLASH_SLOT
#undef TESK_J47_FLASH_SLOT_EMPTY
#undef TESK_J63_FLASH_SLOT
#undef TESK_J63_FLASH_SLOT_EMPTY

const TESK_FILL_ROW _KepTeskJ47FlashRows[] = {
#define TESK_J47_FLASH_SLOT KEP_SLOT_LIST_ROW_OF
#define TESK_J47_FLASH_SLOT_EMPTY KEP_SLOT_LIST_EMPTY_ROW_OF
#define TESK_J63_FLASH_SLOT(Index, Operation, Condition, Implementation)
#define TESK_J63_FLASH_SLOT_EMPTY(Index, Operation, Condition, Implementation)
#include "tesk_flash_slots.inc"
#undef TESK_J47_FLASH_SLOT
#undef TESK_J47_FLASH_SLOT_EMPTY
#undef TESK_J63_FLASH_SLOT
#undef TESK_J63_FLASH_SLOT_EMPTY
};
const uint32_t _KepTeskJ47FlashRowCount = sizeof(_KepTeskJ47FlashRows) / sizeof(_KepTeskJ47FlashRows[0]);

const TESK_FILL_ROW _KepTeskJ63FlashRows[] = {
#define TESK_J47_FLASH_SLOT(Index, Operation, Condition, Implementation)
#define TESK_J47_FLASH_SLOT_EMPTY(Index, Operation, Condition, Implementation)
#define TESK_J63_FLASH_SLOT KEP_SLOT_LIST_ROW_OF
#define TESK_J63_FLASH_SLOT_EMPTY KEP_SLOT_LIST_EMPTY_ROW_OF
#include "tesk_flash_slots.inc"
#undef TESK_J47_FLASH_SLOT
#undef TESK_J47_FLASH_SLOT_EMPTY
#undef TESK_J63_FLASH_SLOT
#undef TESK_J63_FLASH_SLOT_EMPTY
};
const uint32_t _KepTeskJ63FlashRowCount = sizeof(_KepTeskJ63FlashRows) / sizeof(_KepTeskJ63FlashRows[0]);

uint32_t _KepTeskFlashModeOf(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter->FunctionTable.GetFlashMode != nullptr) {
        return Adapter->FunctionTable.GetFlashMode(Adapter);
    }
    const TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Adapter);
    if (interface == nullptr || Adapter->MacType != KEP_MAC_TYPE_10G_J63) {
        return TESK_FLASH_MODE_NORMAL;
    }
    if (interface->State.J63Nvm.GlobalBlankFlashDetected) {
        return TESK_FLASH_MODE_GLOBAL_BLANK;
    }
    return interface->State.J63Nvm.BlankFlashDetected ? TESK_FLASH_MODE_BLANK : TESK_FLASH_MODE_NORMAL;
}

void _KepTeskGatherFillFacts(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags, TESK_FILL_FACTS *Facts)
{
    *Facts = {};
    Facts->MacType = Adapter->MacType;
    Facts->FillerFlags = InitFlags;
    Facts->AdapterInitFlags = Adapter->InitFlags;
    Facts->DeviceId = Adapter->DeviceId;
    Facts->PciRevision = Adapter->RevisionId;
    Facts->DeviceFunction = Adapter->DeviceLocation.DeviceFunction;
    Facts->BaseDriverConnected = Adapter->BaseDriverConnected != 0;
    Facts->Driverless = KepIsDriverlessMode();
    Facts->OsDescriptorOpen = Adapter->BaseDriverDescriptor >= 0;
    Facts->FlashMode = _KepTeskFlashModeOf(Adapter);
    Facts->WindowMapped = Adapter->FlashInfo.WindowBase != nullptr;
    const tesk_hw *hw = _KepTeskGetHw(Adapter);
    Facts->ToolsAci = hw != nullptr && hw->tools_aci_mode;
}

void _KepTeskFillFunctionTableWithFacts(KEP_ADAPTER_STRUCTURE *Adapter, const TESK_FILL_FACTS *Facts)
{
    KepRunSlotList(_KepTeskFillRows, _KepTeskFillRowCount, Facts, Adapter);
    if (PhyWithFlash(Facts)) {
        Adapter->ApiState.PhyNvmKind = KEP_PHY_NVM_FLASH;
    } else if (PhyWithI2cEeprom(Facts)) {
        Adapter->ApiState.PhyNvmKind = KEP_PHY_NVM_EEPROM;
    } else {
        Adapter->ApiState.PhyNvmKind = KEP_PHY_NVM_NONE;
    }
    if (Adapter->PrivateFunctionTable != nullptr) {
        for (uint32_t i = 0; i < _KepTeskPrivateFillRowCount; i++) {
            if (_KepTeskPrivateFillRows[i].Condition(Facts)) {
                _KepTeskPrivateFillRows[i].Write(Adapter->PrivateFunctionTable);
            }
        }
    }
}

void _KepTeskFillFunctionTable(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags)
{
    if (Adapter == nullptr) {
        return;
    }
    TESK_FILL_FACTS facts = {};
    _KepTeskGatherFillFacts(Adapter, InitFlags, &facts);
    _KepTeskFillFunctionTableWithFacts(Adapter, &facts);
}

KEP_STATUS _KepTeskFillFunctionTableSlot(KEP_ADAPTER_HANDLE Handle, uint32_t InitFlags)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    _KepTeskFillFunctionTable(adapter, InitFlags);
    return KEP_SUCCESS;
}

void _KepTeskFillFlashFunctionsJ47(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter == nullptr || Adapter->MacType < KEP_MAC_TYPE_10G_J47 || Adapter->MacType > KEP_MAC_TYPE_10G_J63) {
        return;
    }
    TESK_FILL_FACTS facts = {};
    _KepTeskGatherFillFacts(Adapter, Adapter->InitFlags, &facts);
    KepRunSlotList(_KepTeskJ47FlashRows, _KepTeskJ47FlashRowCount, &facts, Adapter);
}

void _KepTeskFillFlashFunctionsJ63(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter == nullptr || Adapter->MacType != KEP_MAC_TYPE_10G_J63) {
        return;
    }
    TESK_FILL_FACTS facts = {};
    _KepTeskGatherFillFacts(Adapter, Adapter->InitFlags, &facts);
    KepRunSlotList(_KepTeskJ63FlashRows, _KepTeskJ63FlashRowCount, &facts, Adapter);
}

KEP_STATUS _KepTeskForceAccessToFlashByRegisters(KEP_ADAPTER_HANDLE Handle, uint32_t InitFlags)
{
    KepDebugPrint(kDebugEntry, "Entering _KepTeskForceAccessToFlashByRegisters\n");
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr) {
        KepDebugPrint(KEP_DEBUG_INIT, "Returning early, parameter invalid\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_DEVICE device = {};
    KEP_STATUS status = KepGetDeviceInformation(adapter->DeviceLocation, &device);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_INIT, "KepGetDeviceInformation returning %08X\n", status);
        return status;
    }
    if (adapter->FlashInfo.WindowBase != nullptr) {
        (void)KepUnmapAddress(adapter->FlashInfo.WindowBase, 0, adapter->FlashInfo.WindowSize);
        adapter->FlashInfo.WindowBase = nullptr;
        adapter->FlashInfo.WindowSize = 0;
        adapter->FlashInfo.FlashSize = 0;
    }
    _KepTeskMapRegisters(adapter, &device, nullptr, nullptr);
    uint64_t flashAddress = 0;
    status = _KepTeskStoreFlashAddress(adapter, &device, &flashAddress);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_INIT, "_KepTeskStoreFlashAddress failed 0x%08X\n", status);
        return status;
    }
    status = _KepTeskMapAndIdFlash(adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_INIT, "_KepTeskMapAndIdFlash returning %08X\n", status);
        return status;
    }
    _KepTeskFillFunctionTable(adapter, InitFlags & 0xFFF9u);
    if (adapter->MacType == KEP_MAC_TYPE_10G_J63) {
        _KepTeskFillFlashFunctionsJ63(adapter);
    } else {
        _KepTeskFillFlashFunctionsJ47(adapter);
    }
    KepDebugPrint(kDebugEntry, "_KepReInitializeAdapter returning %x\n", status);
    return status;
}

KEP_STATUS _KepTeskGetPrivateCount(uint32_t *Count)
{
    if (Count != nullptr) {
        *Count = 0;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskInitializeAdapterSlot(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device,
                                         KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags)
{
    return _KepModule3EntryInterface.InitializeAdapter(Location, Device, Handle, InitFlags);
}

KEP_STATUS _KepTeskNoOperation(KEP_ADAPTER_HANDLE) { return KEP_SUCCESS; }

KEP_STATUS _KepTeskReadNvmFeatureConfigNotImplemented(KEP_ADAPTER_HANDLE, uint32_t, void *, uint16_t, uint16_t *)
{
    return KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS _KepTeskForceAccessToFlashByRegistersSlot(KEP_ADAPTER_HANDLE Handle, bool)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    return _KepTeskForceAccessToFlashByRegisters(Handle, adapter != nullptr ? adapter->InitFlags : 0);
}

KEP_STATUS _KepTeskGenericWriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize,
                                                  uint32_t Flags, KEP_PROGRESS_CALLBACK Progress)
{
    return KepGenericWriteSharedFlashImageEx(Handle, static_cast<uint8_t *>(Image), ImageSize, Flags, Progress);
}
