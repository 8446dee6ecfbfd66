// The cable-quality details record that the families' cable tests (slot 44)
// fill, its fault kinds and pair statuses.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

#define BROX_CABLE_PAIRS 4u
// The nearest fault a cable test tracks starts this far away (meters).
#define BROX_CABLE_NO_FAULT_DISTANCE 300u

// Quality numbers: 9 no problem, 0 a fault or a failed test.
#define BROX_CABLE_QUALITY_GOOD 9u
#define BROX_CABLE_QUALITY_FAULT 0u

// Fault kinds (the worst kind and each pair's status).
enum BROX_CABLE_FAULT : uint32_t {
    BROX_CABLE_FAULT_NONE = 0,
    BROX_CABLE_FAULT_SHORT = 1,
    BROX_CABLE_FAULT_OPEN = 2,
    BROX_CABLE_FAULT_TEST_ERROR = 3,
    BROX_CABLE_FAULT_IMPEDANCE = 4,
};

typedef struct {
    uint32_t Status;
    uint32_t Distance;  // meters
} BROX_CABLE_PAIR;

typedef struct {
    uint32_t WorstFault;     // BROX_CABLE_FAULT
    uint32_t WorstDistance;  // meters to it
    uint32_t FaultyPairs;
    BROX_CABLE_PAIR Pairs[BROX_CABLE_PAIRS];  // pairs A to D
} BROX_CABLE_QUALITY;
static_assert(sizeof(BROX_CABLE_QUALITY) == 11 * sizeof(uint32_t), "eleven 32-bit fields");

// The text buffer a caller of slot 82 gives holds this many bytes; the TDR
// test writes at most BROX_TDR_TEXT_CHARS characters of it, the connection
// test a line a bad pair.
#define BROX_TDR_TEXT_BYTES 512u
#define BROX_TDR_TEXT_CHARS 80u

typedef struct _BROX_ADAPTER_NODE BROX_ADAPTER_NODE;

