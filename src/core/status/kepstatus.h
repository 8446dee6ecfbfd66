// Status words of the access layer, the diagnostics library, the console
// layer and the image helpers, with the process-wide text registry.
#pragma once

#include <cstdint>

typedef uint32_t KEP_STATUS;

// Values outside the severity/facility scheme.
#define KEP_SUCCESS 0x0u
#define KEP_INVALID_PARAMETER 0x1u

// Severities (bits 31-30).
#define KEP_SEVERITY_SUCCESS 0u
#define KEP_SEVERITY_INFORMATION 1u
#define KEP_SEVERITY_WARNING 2u
#define KEP_SEVERITY_ERROR 3u

// Component numbers OR-ed into the facility.
#define KEP_COMPONENT_ACCESS_LAYER 0x0Au
#define KEP_COMPONENT_DIAGNOSTICS 0x0Bu
#define KEP_COMPONENT_CONSOLE 0x0Cu
#define KEP_COMPONENT_IMAGE_HELPERS 0x0Eu

// Facility bits every status of the scheme carries.
#define KEP_STATUS_FACILITY 0x08600000u

// Size of the registry (entries, used ones always form a prefix).
#define KEP_STATUS_REGISTRY_SIZE 1000u
// Number of entries filled before the program's entry point runs.
#define KEP_STATUS_PREFILLED_COUNT 290u

// Every named status, one constant per row of kepstatuses.inc.
#define KEP_STATUS_ROW(Name, Value, Text) inline constexpr KEP_STATUS Name = Value;
#define KEP_STATUS_TEXT_AGAIN(Name, Text)
#define KEP_STATUS_MADE_ROW(Name, Value, Text) inline constexpr KEP_STATUS Name = Value;
#include "kepstatuses.inc"
#undef KEP_STATUS_ROW
#undef KEP_STATUS_TEXT_AGAIN
#undef KEP_STATUS_MADE_ROW

// A module update of a flash write failed: this base plus (ORed with) the
// module number; every family that writes flash modules answers it.
inline constexpr KEP_STATUS KEP_STATUS_MODULE_UPDATE_FAILED_BASE = 0xC86A2F00u;

// Builds severity << 30 | KEP_STATUS_FACILITY | component << 16 | code (0
// when both severity and code are 0) and registers the text the first time
// the status is made. The text is kept by pointer and must live as long as
// the process.
[[nodiscard]] KEP_STATUS KepMakeStatusCode(uint32_t Severity, uint32_t Component, uint32_t Code, const char *Text);

// "Success" for 0, "A parameter was invalid" for 1, else the registered text,
// or null when the status was never registered.
const char *KepGetStatusCodeText(KEP_STATUS Status);

// Never null: the registered text, or "" for an unregistered status. For
// log lines that pass the text to a "%s" conversion.
const char *KepGetStatusCodeTextOrEmpty(KEP_STATUS Status);

// Test support: drops every run-time registration and restores the
// pre-filled prefix.
void _KepResetStatusRegistryStateForTest(void);

// Test support: the status and text of registry entry Index; false when the
// entry is free or Index is outside the registry.
bool KepGetStatusRegistryEntryForTest(uint32_t Index, KEP_STATUS *Status, const char **Text);
