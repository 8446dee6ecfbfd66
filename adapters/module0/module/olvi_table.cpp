// The 1-gigabit operation installer: the rows of olvi_slots.inc, expanded
// with kepslotlist.h and run in list order over the facts of the run, so that
// a later row overwrites an earlier one; the register-route switch and the
// forced flash access that re-run it; and the operations that exist only as
// table entries.
#include "olvi_table.h"

#include "devicegen_ops_i.h"
#include "kepbringup.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepflashimage.h"
#include "kepflashlayer.h"
#include "kepflashspi.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "module0.h"
#include "olvi_eeprom.h"
#include "olvi_flash.h"
#include "olvi_flash_module.h"
#include "olvi_fw.h"
#include "olvi_i.h"
#include "olvi_image.h"
#include "olvi_otp.h"
#include "olvi_rxfilter.h"
#include "olvi_link.h"
#include "olvi_loopback.h"
#include "olvi_phy.h"
#include "olvi_pktbuf.h"
#include "olvi_reset.h"
#include "olvi_standins.h"
#include "olvi_txrx.h"
#include "olvi_led_stats.h"
#include "olvi_offload.h"
#include "olvi_timesync.h"
#include "olvi_vf_pf.h"

namespace {
using namespace olvi_slot_conditions;

// Each row's index is its operation's slot number.
#define OLVI_SLOT(Index, Operation, Condition, Implementation) KEP_SLOT_LIST_CHECK(Index, Operation)
#define OLVI_SLOT_EMPTY OLVI_SLOT
#define OLVI_SLOT_CLEARED(Index, Operation, Condition) KEP_SLOT_LIST_CHECK(Index, Operation)
#define OLVI_PRIVATE_SLOT(Index, Operation, Implementation) KEP_PRIVATE_SLOT_LIST_CHECK(Index, Operation)
#include "olvi_slots.inc"
#undef OLVI_SLOT
#undef OLVI_SLOT_EMPTY
#undef OLVI_SLOT_CLEARED
#undef OLVI_PRIVATE_SLOT

constexpr uint32_t kQ39VerifySkip = 0x2000;  // the Shadow RAM at the start of MAC id 31's flash
} // namespace

const OLVI_FILL_ROW _KepOlviFillRows[] = {
#define OLVI_SLOT KEP_SLOT_LIST_ROW_OF
#define OLVI_SLOT_EMPTY KEP_SLOT_LIST_EMPTY_ROW_OF
#define OLVI_SLOT_CLEARED(Index, Operation, Condition) \
    {Index, Condition, KepSlotListEmpty<&KEP_ADAPTER_FUNCTION_TABLE::Operation>, true, OLVI_SLOT_CLEARED_NAME},
#define OLVI_PRIVATE_SLOT(Index, Operation, Implementation)
#include "olvi_slots.inc"
#undef OLVI_SLOT
#undef OLVI_SLOT_EMPTY
#undef OLVI_SLOT_CLEARED
#undef OLVI_PRIVATE_SLOT
};
const uint32_t _KepOlviFillRowCount = sizeof(_KepOlviFillRows) / sizeof(_KepOlviFillRows[0]);

const OLVI_PRIVATE_FILL_ROW _KepOlviPrivateFillRows[] = {
#define OLVI_SLOT(Index, Operation, Condition, Implementation)
#define OLVI_SLOT_EMPTY OLVI_SLOT
#define OLVI_SLOT_CLEARED(Index, Operation, Condition)
#define OLVI_PRIVATE_SLOT KEP_PRIVATE_SLOT_LIST_ROW_OF
#include "olvi_slots.inc"
#undef OLVI_SLOT
#undef OLVI_SLOT_EMPTY
#undef OLVI_SLOT_CLEARED
#undef OLVI_PRIVATE_SLOT
};
const uint32_t _KepOlviPrivateFillRowCount = sizeof(_KepOlviPrivateFillRows) / sizeof(_KepOlviPrivateFillRows[0]);

void _KepOlviGatherFillFacts(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags, OLVI_FILL_FACTS *Facts)
{
    *Facts = {};
    Facts->InitFlags = InitFlags;
    Facts->MacId = Adapter->MacType;
    Facts->DeviceId = Adapter->DeviceId;
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    Facts->PciX = interface != nullptr && interface->PciXMode != 0;
    Facts->RuntimeD3 = interface != nullptr && interface->RuntimeD3 != 0;
    Facts->FlashMapped = Adapter->FlashInfo.WindowBase != nullptr;
    // A descriptor above 1 is a legacy driver's (1 is the native connection).
    Facts->LegacyDriver = Adapter->BaseDriverDescriptor > 1;
    // The tools never run in kernel mode, so driverless mode decides.
    Facts->Driverless = KepIsDriverlessMode();
    Facts->FlashMode = OLVI_FLASH_MODE_NONE;
    if (Adapter->MacType >= KEP_MAC_TYPE_1G_69 && Adapter->MacType <= KEP_MAC_TYPE_1G_72 &&
        Adapter->FunctionTable.GetFlashMode != nullptr) {
        Facts->FlashMode = Adapter->FunctionTable.GetFlashMode(Adapter);
    }
}

const OLVI_FILL_ROW *_KepOlviDecidingRow(const OLVI_FILL_FACTS *Facts, uint32_t Slot)
{
    const OLVI_FILL_ROW *deciding = nullptr;
    for (uint32_t i = 0; i < _KepOlviFillRowCount; i++) {
        if (_KepOlviFillRows[i].Slot == Slot && _KepOlviFillRows[i].Condition(Facts)) {
            deciding = &_KepOlviFillRows[i];
        }
    }
    return deciding;
}

void _KepOlviSetupFunctionMappings(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags)
{
    OLVI_FILL_FACTS facts;
    _KepOlviGatherFillFacts(Adapter, InitFlags, &facts);
    // Slot 0 is a member of the module's entry interface in slot form, not a
    // named row of its own.
    Adapter->FunctionTable.InitializeAdapter = _KepOlviInitializeAdapterSlot;
    KepRunSlotList(_KepOlviFillRows, _KepOlviFillRowCount, &facts, Adapter);
    KepRunPrivateSlotList(_KepOlviPrivateFillRows, _KepOlviPrivateFillRowCount, Adapter);
}

KEP_STATUS _KepOlviSetupFunctionMappingsSlot(KEP_ADAPTER_HANDLE Handle, uint32_t InitFlags)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    _KepOlviSetupFunctionMappings(adapter, InitFlags);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSelectRegisterAccess(KEP_ADAPTER_HANDLE Handle, uint32_t RegisterType, uint32_t FlashKind)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t flags = RegisterType == OLVI_REGISTER_TYPE_PORT_IO ? OLVI_INIT_ROUTE_PORT_IO : OLVI_INIT_ROUTE_MEMORY;
    if (FlashKind == OLVI_FLASH_KIND_PORT_IO) {
        flags |= OLVI_INIT_FLASH_BY_PORT_IO;
    }
    _KepOlviSetupFunctionMappings(adapter, flags);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviForceAccessToFlashByRegisters(KEP_ADAPTER_HANDLE Handle, bool)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepOlviForceAccessToFlashByRegisters\n");
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Returning early, parameter invalid\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_DEVICE device = {};
    KEP_STATUS status = KepGetDeviceInformation(adapter->DeviceLocation, &device);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "KepGetDeviceInformation error %08x\n", status);
    } else {
        adapter->FlashInfo.FlashId = 0;
        adapter->FlashInfo.FlashSize = 0;
        adapter->FlashInfo.WindowSize = 0;
        _KepOlviMapRegisters(adapter, &device, &adapter->MappedRegisterBase, &adapter->RegisterPhysicalAddress);
        status = _KepOlviMapAndIdFlash(Handle);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "_KepOlviMapAndIdFlash error %08X\n", status);
        } else {
            _KepOlviSetupFunctionMappings(adapter, adapter->InitFlags & ~OLVI_INIT_ROUTE_MASK);
            if (adapter->MacType == KEP_MAC_TYPE_1G_70) {
                status = _KepQ70InstallFlashOperations(Handle);
            } else if (adapter->MacType == KEP_MAC_TYPE_1G_72) {
                status = _KepQ71InstallFlashOperations(Handle);
            }
        }
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "_KepReInitializeAdapter returning %08x\n", status);
    return status;
}

// ---- Operations that exist only as table entries --------------------------------------------

uint8_t _KepOlviIsFpgaPlatform(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviValidAdapter(Handle));
    return interface != nullptr ? interface->Hw.mac.pre_silicon : 0;
}

uint32_t _KepOlviGetAdapterModuleId(KEP_ADAPTER_HANDLE) { return KEP_MODULE_ID_1G; }

bool _KepOlviIsMacTypeVariant(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    return adapter != nullptr && (adapter->MacType == KEP_MAC_TYPE_1G_52 || adapter->MacType > KEP_MAC_TYPE_1G_63);
}

KEP_STATUS _KepOlviNoReset(KEP_ADAPTER_HANDLE) { return KEP_SUCCESS; }

KEP_STATUS _KepOlviCalculateEepromSizeWordNone(KEP_ADAPTER_HANDLE, uint16_t *) { return KEP_SUCCESS; }

KEP_STATUS _KepOlviUpdateEepromSizeWordNone(KEP_ADAPTER_HANDLE, uint16_t *, uint32_t, bool *) { return KEP_SUCCESS; }

KEP_STATUS _KepOlviVerifyEepromSizeWordNone(KEP_ADAPTER_HANDLE) { return KEP_SUCCESS; }

KEP_STATUS _KepOlviAdjustFlashVerifyStart(KEP_ADAPTER_HANDLE Handle, uint32_t *StartOffset)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter != nullptr && StartOffset != nullptr && adapter->MacType == KEP_MAC_TYPE_1G_31) {
        *StartOffset += kQ39VerifySkip;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviGetMaxFlashWindowSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Size = OLVI_MAX_FLASH_WINDOW_SIZE;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviGetPrivateCount(uint32_t *Count)
{
    if (Count != nullptr) {
        *Count = 0;
    }
    return KEP_SUCCESS;
}
