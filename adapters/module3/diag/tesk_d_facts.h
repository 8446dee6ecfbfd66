// What the 10-gigabit hooks read of an adapter: its MAC generation, PHY and
// media, and the device IDs the supported-test list singles out.
#pragma once

#include <cstdint>

#include "broxapi.h"

// The device-ID roles of the family's diagnostics.
enum TESK_DIAG_DEVICE_ROLE : uint32_t {
    TESK_DIAG_VARIANT = 1u << 0,            // a special device: no PHY-dependent hooks, no PHY loopback
    TESK_DIAG_QUAD_BASE_T = 1u << 1,        // the quad-port 10GBASE-T adapter of the second generation
    TESK_DIAG_NO_TIME_SYNC = 1u << 2,       // devices without the time-sync test
    TESK_DIAG_EXTRA_PHY_LOOPBACK = 1u << 3, // devices that list the PHY loopback once more
};

// The roles of a device ID (0 for none).
uint32_t _BroxTeskDeviceRoles(uint16_t DeviceId);

// The PHY types the hooks decide by (the shared code's numbers).
#define TESK_DIAG_PHY_COPPER_TDR 2u
#define TESK_DIAG_PHY_COPPER_AQ 3u
#define TESK_DIAG_PHY_J47EM_X 4u
#define TESK_DIAG_PHY_J47EM_A 5u
#define TESK_DIAG_PHY_FW_COPPER 7u
#define TESK_DIAG_PHY_EXTERNAL 8u
#define TESK_DIAG_PHY_EXTERNAL_B 28u

// The facts of an opened node the hooks decide by.
typedef struct {
    uint64_t MacType;
    uint32_t PhyType;
    uint32_t MediaType;
    uint64_t PhysicalLayers;
    uint16_t NodeDeviceId;  // the device ID of the node's device record
    bool Variant;
} TESK_DIAG_FACTS;

TESK_DIAG_FACTS _BroxTeskGetFacts(BROX_ADAPTER_NODE *Node);
