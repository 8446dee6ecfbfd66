// What the 1-gigabit hooks know of each MAC id: one row of facts per MAC
// id, read by the supported-test list and the init hook.
#pragma once

#include <cstdint>

// How a MAC id decides the PHY and external loopback tests.
enum OLVI_DIAG_PHY_RULE : uint8_t {
    OLVI_DIAG_PHY_RULE_COPPER_ONLY = 0,  // the one MAC id whose PHY loopback needs copper media
    OLVI_DIAG_PHY_RULE_CLIENT = 1,       // MAC ids up to the LOM parts: always PHY loopback
    OLVI_DIAG_PHY_RULE_SERVER = 2,       // server MAC ids: by the link mode
};

// Facts of a MAC id (bits of OLVI_DIAG_MAC_FACTS.Facts).
enum OLVI_DIAG_FACT : uint32_t {
    OLVI_DIAG_NO_EEPROM_TEST = 1u << 0,
    OLVI_DIAG_NO_FIFO_TEST = 1u << 1,
    OLVI_DIAG_NO_MAC_LOOPBACK = 1u << 2,
    OLVI_DIAG_MAC_LOOPBACK_ON_COPPER = 1u << 3,  // MAC loopback only with copper media
    OLVI_DIAG_EXTERNAL_NEEDS_SGMII = 1u << 4,    // external loopback and TDR only in the SGMII link mode
    OLVI_DIAG_MSIX = 1u << 5,
    OLVI_DIAG_OFFLOADS = 1u << 6,                // TSO, VLAN and checksum offload tests
    OLVI_DIAG_QORVIX = 1u << 7,
    OLVI_DIAG_BCN = 1u << 8,
    OLVI_DIAG_SCTP_WAKE = 1u << 9,               // SCTP CRC, SCTP receive CRC and wake-up tests
    OLVI_DIAG_HW_ALARMS = 1u << 10,              // HW alarms ends its list
    OLVI_DIAG_EEE = 1u << 11,
    OLVI_DIAG_QAV = 1u << 12,                    // DMAC and the QAV tests
    OLVI_DIAG_SHADOW_RAM = 1u << 13,             // shadow RAM and NVM security tests
    OLVI_DIAG_PREFERS_MAC_LOOPBACK = 1u << 14,   // LOM parts always loop back in the MAC
    OLVI_DIAG_PHY_LOOPBACK_OFF_COPPER = 1u << 15,  // PHY (not transceiver) loopback off copper
};

typedef struct {
    uint8_t MacId;
    OLVI_DIAG_PHY_RULE PhyRule;
    uint32_t Facts;
} OLVI_DIAG_MAC_FACTS;

// The row of a MAC id; a row without facts for an id the table lacks.
const OLVI_DIAG_MAC_FACTS *_BroxOlviGetMacFacts(uint64_t MacId);
