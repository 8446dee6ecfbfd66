// The OS layer's process-wide state: the route chosen at bring-up, the Mox
// driver connection, the non-paged memory table and the cached firmware-table
// results. Zero-filled at every bring-up.
#pragma once

#include <cstdint>

#include "kepstatus.h"
#include "vmkmgmt.h"

// Flag word of KepInitializeOsEx.
#define KEP_OS_FLAGS_MODE(flags) ((flags) & 0xFFu)
#define KEP_OS_FLAGS_FALLBACK(flags) (((flags) >> 8) & 0xFFu)
#define KEP_OS_FLAGS_SKIP_VERSION_CHECK(flags) (((flags) >> 16) & 0xFFu)
#define KEP_OS_FLAGS_QUIET(flags) (((flags) >> 24) & 0xFFu)

#define KEP_OS_TYPE_VMKERNEL 18u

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

// Bring-up and shut-down.
KEP_STATUS KepInitializeOsEx(uint32_t Flags);
KEP_STATUS KepInitializeOs(void);
KEP_STATUS KepExitOs(void);
KEP_STATUS KepInitializeMoxDriverMode(uint8_t SkipVersionCheck);
KEP_STATUS KepInitializeDriverlessMode(void);
KEP_STATUS KepInitializeMoxDriverConnection(uint8_t SkipVersionCheck);
KEP_STATUS KepIsVirtualMachine(uint8_t *IsVirtual);
bool KepGetOsType(uint32_t *OsType);
KEP_STATUS _KepOsSpecCheckRootPrivileges(void);

// Mode queries.
bool _KepOsSpecIsDriverlessMode(void);
bool _KepIsMoxDriverConnected(void);
uint8_t KepIsDriverlessModeDefault(void);
void _KepOsSpecSetMoxDriverModeFlag(void);
void _KepOsSpecClearMoxDriverModeFlag(void);
void _KepOsSpecRestoreDriverModeFlag(void);
// The quiet byte of the last flag word.
uint8_t _KepOsSpecIsQuiet(void);

// Test support: the OS layer as in a new process (not brought up, not quiet).
void KepResetOsLayerForTest(void);
