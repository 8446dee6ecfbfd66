// Two thin entry points beside the flash layer: the family's reading of an
// image's type, and whether its security check is switched off.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

[[nodiscard]] KEP_STATUS KepGetFlashImageType(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize, uint32_t *Type);
[[nodiscard]] KEP_STATUS KepIsSecurityCheckDisabled(KEP_ADAPTER_HANDLE Handle, bool *Disabled);
