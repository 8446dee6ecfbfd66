// The 40-gigabit operation table: the filler that writes the adapter record's
// operation slots and its private slots from the rows of dorv_slots.inc, the
// facts its conditions read, and the small operations that exist only as
// table entries.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepprivatetable.h"
#include "kepslotlist.h"
#include "kepstatus.h"

// What the filler's conditions read, gathered at the start of each run.
typedef struct {
    uint32_t FillerInitFlags;   // the filler's argument
    uint32_t InitFlags;         // the adapter record's
    bool RegisterLess;          // InitFlags 0x2000, or 0x4000 with the base-driver flag
    bool OwnDriverFirmware;     // InitFlags non-zero and not in driverless mode
    bool BaseDriver;            // driverless mode with a bound base driver
    bool BaseDriverFlag;        // the adapter record's base-driver flag
    bool WindowMapped;          // a flash window is mapped
    uint32_t FlashMode;         // 0 the firmware owns the flash, 4 blank
    uint64_t MacType;
    uint16_t DeviceId;
} DORV_FILL_FACTS;

typedef bool DORV_FILL_CONDITION(const DORV_FILL_FACTS *Facts);

// One row: the slot it writes, when, and the writer (which stores the
// implementation, or empties the slot for an implementation not built).
typedef KEP_SLOT_LIST_ROW<DORV_FILL_FACTS> DORV_FILL_ROW;

typedef KEP_PRIVATE_SLOT_LIST_ROW DORV_PRIVATE_FILL_ROW;

extern const DORV_FILL_ROW _KepDorvFillRows[];
extern const uint32_t _KepDorvFillRowCount;
extern const DORV_PRIVATE_FILL_ROW _KepDorvPrivateFillRows[];
extern const uint32_t _KepDorvPrivateFillRowCount;

// The facts of a run of the filler.
void _KepDorvGatherFillFacts(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags, DORV_FILL_FACTS *Facts);
// Fills both tables (and the PHY kind of the adapter record) for the
// adapter's InitFlags, driver mode, flash mode, MAC type and device.
void _KepDorvFillFunctionTable(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags);
// Slot 229: the filler in the slot's form.
KEP_STATUS _KepDorvFillFunctionTableSlot(KEP_ADAPTER_HANDLE Handle, uint32_t InitFlags);

// ---- Operations that exist only as table entries --------------------------------------------
uint32_t _KepDorvGetAdapterModuleId(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepDorvGetMsixTableWindowSize(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepDorvGetFilterCount(KEP_ADAPTER_HANDLE Handle, uint32_t FilterKind);
KEP_STATUS _KepDorvSetupEthertypeFilter(KEP_ADAPTER_HANDLE Handle, uint8_t, uint8_t, uint16_t, uint8_t);
KEP_STATUS _KepDorvEnableDceMode(KEP_ADAPTER_HANDLE Handle, bool, uint32_t *);
uint32_t _KepDorvGetMsixVectorMask(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepDorvAcquirePhyFlashOwnershipStub(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepDorvReleasePhyFlashOwnershipStub(KEP_ADAPTER_HANDLE Handle);
uint8_t _KepDorvIsFpgaPlatform(KEP_ADAPTER_HANDLE Handle);
bool _KepDorvSlot257Stub(KEP_ADAPTER_HANDLE Handle);
// Private slots 7 and 15 (no public name) and 10 answer "Not Implemented".
KEP_STATUS _KepDorvPrivateOperationNotImplemented(KEP_VIRTUAL_ADAPTER_HANDLE, uint32_t, uint32_t, uint32_t, uint32_t,
                                                  uint32_t);
KEP_STATUS _KepDorvPfSendMessageToVfNotImplemented(KEP_VIRTUAL_ADAPTER_HANDLE, uint32_t, void *, uint16_t);
// Private slot 25: disables the virtual function's queue as a receive queue.
KEP_STATUS _KepDorvVfFreeReceiveResourcesPerQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue);
