// The OS layer's process-wide state: the route chosen at bring-up, the Mox
// driver connection, the non-paged memory table and the cached firmware-table
// results. Zero-filled at every bring-up.
#pragma once

#include <cstdint>

#include "kepbringup.h"
#include "keposspec.h"
#include "kepstatus.h"
#include "vmkmgmt.h"

#define KEP_NON_PAGED_TABLE_ENTRIES 50000u
#define KEP_MAX_NON_PAGED_BLOCK 0x20000u

typedef struct {
    uint32_t Used;
    uint64_t Address;
    uint64_t DriverAddress; // the address as handed back to the driver
    uint64_t PhysicalAddress;
    uint32_t Size;
} KEP_NON_PAGED_ENTRY;

typedef struct {
    uint8_t PassThrough;          // either mode is up
    uint8_t MoxDriverMode;        // current: adapters initialised from now on use the Mox driver
    uint8_t MoxDriverModeChosen;  // the current flag's value when bring-up finished
    vmk_MgmtUserHandle MoxHandle; // non-zero while connected
    KEP_NON_PAGED_ENTRY NonPaged[KEP_NON_PAGED_TABLE_ENTRIES];
    uint8_t PciExpressBaseFound;
    uint64_t PciExpressBase;
} KEP_OS_LAYER_STATE;

// The one state record of the process.
KEP_OS_LAYER_STATE &_KepOsState(void);
// Zero-fills the state record (bring-up and tests).
void _KepOsSpecClearState(void);

// Bring-up step of the root check.
[[nodiscard]] KEP_STATUS _KepOsSpecCheckRootPrivileges(void);

// Setting and clearing the current own-driver flag.
void _KepOsSpecSetMoxDriverModeFlag(void);
void _KepOsSpecClearMoxDriverModeFlag(void);
// The quiet byte of the last flag word.
uint8_t _KepOsSpecIsQuiet(void);

// Test support: the OS layer as in a new process (not brought up, not quiet).
void _KepResetOsLayerStateForTest(void);
