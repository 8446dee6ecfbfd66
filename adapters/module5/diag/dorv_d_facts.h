// What the 40-gigabit hooks read of an adapter: its MAC generation, its
// partitioning modes and the device-ID groups the hook table and the
// supported-test list single out.
#pragma once

#include <cstdint>

#include "broxapi.h"

// The device-ID groups of the family's diagnostics.
enum DORV_DIAG_DEVICE_GROUP : uint32_t {
    DORV_DIAG_BASE_T_CONTROLLER = 1u << 0,  // the 10GBASE-T controller of the first generation
    DORV_DIAG_BASE_T_QUAD = 1u << 1,        // its quad-port 10GBASE-T adapter
    DORV_DIAG_25G = 1u << 2,                // the two 25-gigabit controllers
    DORV_DIAG_LATER_BASE_T = 1u << 3,       // 10GBASE-T, 5GBASE-T and quad-port 1G copper of later controllers
    DORV_DIAG_GEN2_1G = 1u << 4,            // second generation, used singly
    DORV_DIAG_GEN2_BASE_T = 1u << 5,
    DORV_DIAG_GEN2_SFP = 1u << 6,
};

// The groups a device ID belongs to (0 for none).
uint32_t _BroxDorvDeviceGroups(uint16_t DeviceId);

// The facts of an opened node the hooks decide by.
typedef struct {
    uint64_t MacType;
    uint16_t DeviceId;      // the adapter's PCI device ID
    bool NparEnabled;       // the device capabilities' NPAR word is 1
    bool ParvelMode;        // the device capabilities' Parvel-mode flag
} DORV_DIAG_FACTS;

DORV_DIAG_FACTS _BroxDorvGetFacts(BROX_ADAPTER_NODE *Node);
