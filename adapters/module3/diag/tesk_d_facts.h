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
    TESK_DIAG_ONBOARD_FAN = 1u << 4,        // the copper J21 board with an onboard fan
    TESK_DIAG_PHY_OVERTEMP = 1u << 5,       // the 10GBASE-T board whose PHY has an over-temperature alarm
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

// What a MAC generation offers (bits of TESK_DIAG_GENERATION.Facts).
enum TESK_DIAG_GENERATION_FACT : uint32_t {
    TESK_DIAG_GEN_FIFO_TEST = 1u << 0,
    TESK_DIAG_GEN_NFS_TEST = 1u << 1,
    TESK_DIAG_GEN_EXTERNAL_LOOPBACK = 1u << 2,   // external loopback whatever the medium
    TESK_DIAG_GEN_OFFLOAD_TESTS = 1u << 3,       // the second generation's offload tests
    TESK_DIAG_GEN_TUPLE_TEST = 1u << 4,
    TESK_DIAG_GEN_BCN_TAG_TEST = 1u << 5,
    TESK_DIAG_GEN_IPSEC_TESTS = 1u << 6,         // IPsec, IPsec with TSO and Quellbind
    TESK_DIAG_GEN_LIST_ENDS_AFTER_OFFLOADS = 1u << 7,
    TESK_DIAG_GEN_PREFERS_MAC_LOOPBACK = 1u << 8,  // MAC loopback for tests whatever the PHY
    TESK_DIAG_GEN_PHY4_WITHOUT_LATER_PHY_TESTS = 1u << 9,
    TESK_DIAG_GEN_AUTOLOAD_TEST = 1u << 10,
};

// Which NVM and later tests close a generation's list.
enum TESK_DIAG_NVM_STAGE : uint8_t {
    TESK_DIAG_NVM_EARLY = 0,       // shadow RAM only with the test resources
    TESK_DIAG_NVM_SHADOW_RAM = 1,  // shadow RAM; the list goes on only with the test resources
    TESK_DIAG_NVM_LATER = 2,       // shadow RAM, NVM security, DMAC and the tunnel tests
};

// One MAC generation of the family.
typedef struct {
    uint64_t MacType;
    uint32_t Facts;
    TESK_DIAG_NVM_STAGE NvmStage;
} TESK_DIAG_GENERATION;

// The row of a MAC type; a row without facts for a MAC type the table lacks.
const TESK_DIAG_GENERATION *_BroxTeskGetGeneration(uint64_t MacType);

// The facts of an opened node the hooks decide by.
typedef struct {
    uint64_t MacType;
    const TESK_DIAG_GENERATION *Generation;
    uint32_t PhyType;
    uint32_t MediaType;
    uint64_t PhysicalLayers;
    uint16_t NodeDeviceId;  // the device ID of the node's device record
    uint16_t DeviceId;      // the PCI device ID of the shared-code record
    bool Variant;
} TESK_DIAG_FACTS;

TESK_DIAG_FACTS _BroxTeskGetFacts(BROX_ADAPTER_NODE *Node);
