// Bring-up and shut-down of the access layer's OS layer, which both
// programs call from their process entry before and after every other use
// of the access layer, the OS type, and the access-mode switch (driverless
// or the own kernel access driver, the Mox driver) for the adapters
// initialised from then on.
#pragma once

#include <cstdint>

#include "kepstatus.h"

// Flag word of KepInitializeOsEx.
#define KEP_OS_FLAGS_MODE(flags) ((flags) & 0xFFu)
#define KEP_OS_FLAGS_FALLBACK(flags) (((flags) >> 8) & 0xFFu)
#define KEP_OS_FLAGS_SKIP_VERSION_CHECK(flags) (((flags) >> 16) & 0xFFu)
#define KEP_OS_FLAGS_QUIET(flags) (((flags) >> 24) & 0xFFu)

#define KEP_OS_TYPE_VMKERNEL 18u

// The bring-up's statuses that a front end maps to its own messages are
// KEP_STATUS_INCORRECT_OS, KEP_STATUS_ACCESS_DENIED,
// KEP_STATUS_MOX_NOT_CONNECTED and KEP_STATUS_MOX_WRONG_VERSION (kepstatus.h).

// Bring-up and shut-down.
[[nodiscard]] KEP_STATUS KepInitializeOsEx(uint32_t Flags);
[[nodiscard]] KEP_STATUS KepInitializeOs(void);
[[nodiscard]] KEP_STATUS KepExitOs(void);
[[nodiscard]] KEP_STATUS KepInitializeMoxDriverMode(uint8_t SkipVersionCheck);
[[nodiscard]] KEP_STATUS KepInitializeDriverlessMode(void);
[[nodiscard]] KEP_STATUS KepInitializeMoxDriverConnection(uint8_t SkipVersionCheck);
[[nodiscard]] KEP_STATUS KepIsVirtualMachine(uint8_t *IsVirtual);
bool KepGetOsType(uint32_t *OsType);
// 0 when the process runs as root (real user id 0), else
// KEP_STATUS_ACCESS_DENIED.
[[nodiscard]] KEP_STATUS KepCheckAdministratorRights(void);

// The mode byte the process entries pass (always 1, driverless).
uint8_t KepIsDriverlessModeDefault(void);

// The current access mode: on selects the own kernel access driver for the
// adapters initialised from now on.
void KepSetMoxDriverMode(bool On);
bool KepIsDriverlessMode(void);
