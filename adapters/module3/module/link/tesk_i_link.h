// The 10-gigabit link operations: link state, link capabilities, supported
// physical layers and link modes, media type and link reset, for every
// generation (the older ones through the MAC's link register, J63 through
// its firmware under the tools' window).
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// Media codes the access layer receives.
#define TESK_MEDIA_CODE_COPPER 0u
#define TESK_MEDIA_CODE_FIBER 1u
#define TESK_MEDIA_CODE_QSFP 2u
#define TESK_MEDIA_CODE_SERDES 3u
#define TESK_MEDIA_CODE_DIRECT_ATTACH 6u
#define TESK_MEDIA_CODE_UNKNOWN 0xFFFFu

KEP_STATUS _KepTeskInitializePhy(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepTeskGetMediaType(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS KepTeskGetLinkState(KEP_ADAPTER_HANDLE Handle, void *State);
KEP_STATUS _KepJ63GetLinkState(KEP_ADAPTER_HANDLE Handle, void *State);
KEP_STATUS _KepTeskReadLinksRegister(KEP_ADAPTER_HANDLE Handle, void *State);
uint32_t _KepJ63GetLinkStatus(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskGetSupportedPhysicalLayer(KEP_ADAPTER_HANDLE Handle, uint64_t *Layer);
KEP_STATUS _KepTeskGetLinkCapabilities(KEP_ADAPTER_HANDLE Handle, void *Capabilities);
KEP_STATUS _KepTeskGetSupportedLinkModes(KEP_ADAPTER_HANDLE Handle, uint32_t *Codes, uint32_t *Count);
KEP_STATUS KepTeskResetLink(KEP_ADAPTER_HANDLE Handle, void *Settings, void *State);
// Answers true when the link changed (older generations).
bool _KepTeskHasLinkChanged(KEP_ADAPTER_HANDLE Handle);

// The link and speed code the MAC's link register shows (a link check of
// the register for the generations whose check slot is empty).
KEP_STATUS _KepTeskReadLinks(KEP_ADAPTER_HANDLE Handle, bool *LinkUp, uint32_t *Speed);
// The family's speed code of the link register's speed bits.
uint32_t _KepTeskLinksSpeed(uint64_t MacType, uint32_t Links);
