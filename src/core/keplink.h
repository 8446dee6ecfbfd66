// Link, LED, media, link-mode, FEC, EEE and wake-up entry points, and the
// process-wide link-mode name registry.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepfunctiontable.h"

#define KEP_LINK_MODE_REGISTRY_SIZE 128u
#define KEP_LINK_MODE_NAME_SIZE 128u

// Link-mode codes known to the core.
#define KEP_LINK_MODE_UNKNOWN 0
#define KEP_LINK_MODE_FIBER 1
#define KEP_LINK_MODE_COPPER 2
#define KEP_LINK_MODE_SERDES 4

// Media types.
#define KEP_MEDIA_COPPER 0u
#define KEP_MEDIA_FIBER 1u
#define KEP_MEDIA_SERDES 3u

// Registers a name for a code (the first name of a code stays; with the
// registry full nothing is stored) and returns the code.
int32_t KepRegisterLinkModeName(int32_t Code, const char *Name);
// The registered name of a code, or null.
const char *KepGetLinkModeName(int32_t Code);
// Test support: the registry emptied as in a new process.
void _KepResetLinkModeRegistryStateForTest(void);

[[nodiscard]] KEP_STATUS KepResetLink(KEP_ADAPTER_HANDLE Handle, void *First, void *Second);
[[nodiscard]] KEP_STATUS KepGetLinkState(KEP_ADAPTER_HANDLE Handle, void *State);
[[nodiscard]] KEP_STATUS KepGetLinkSettings(KEP_ADAPTER_HANDLE Handle, KEP_LINK_SETTINGS *Settings);
[[nodiscard]] KEP_STATUS KepGetQueueParameter(KEP_ADAPTER_HANDLE Handle, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepGetLinkCapabilities(KEP_ADAPTER_HANDLE Handle, void *Capabilities);
// The family's port number, else the PCI function number of the adapter.
uint32_t KepGetPortNumber(KEP_ADAPTER_HANDLE Handle);
// The family's blink, else a blink by toggling the LED; the LED is left off.
[[nodiscard]] KEP_STATUS KepBlinkAdapterLed(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t PeriodMilliseconds);
uint32_t KepGetLinkMode(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepSetLinkMode(KEP_ADAPTER_HANDLE Handle, uint32_t Code);
// Count is the capacity of Codes on entry and the number of supported modes
// on return; KEP_STATUS_NOT_ENOUGH_SPACE when they differ or Codes is null.
[[nodiscard]] KEP_STATUS KepGetSupportedLinkModes(KEP_ADAPTER_HANDLE Handle, uint32_t *Codes, uint32_t *Count);
[[nodiscard]] KEP_STATUS KepGetFecCapabilities(KEP_ADAPTER_HANDLE Handle, void *Capabilities);
[[nodiscard]] KEP_STATUS KepGetFecMode(KEP_ADAPTER_HANDLE Handle, void *Mode);
