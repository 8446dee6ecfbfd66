// The simulated 100-gigabit firmware's LLDP agent and DCB state (firmware
// memory, per process): the agents, the local MIB (a frame: a 14-byte
// header, then the TLVs last set) and the link partner's MIB, the MIB
// change events, the PFC mode and ignore map and the DCB parameters. The
// ETS configuration of the local MIB places the port's traffic-class
// elements in the scheduler tree (sim_fw100_dcb.cpp).
#pragma once

#include <cstdint>
#include <vector>

#define SIM_FW100_LLDP_MIB_SIZE 1500u
#define SIM_FW100_LLDP_HEADER 14u
#define SIM_FW100_REG_DCBX_STATUS 0x83000u // bits 2-0: DCBX status (7 disabled)

struct SimFw100Dcb {
    bool lldpAgent = true;        // the LLDP agent runs
    bool lldpStopPersistent = false;
    bool dcbxAgent = true;        // the DCBX agent runs
    bool mibChangeEvents = false; // MIB change events enabled
    std::vector<uint8_t> localMib;  // 1500 bytes once built (the default MIB until a set)
    std::vector<uint8_t> remoteMib; // the link partner's; empty: none
    bool remoteSeeded = false;      // the lldp_peer key was applied
    uint8_t localMibType = 0;       // MIB type of the last set
    uint32_t localSets = 0;         // set local MIB commands taken
    uint8_t pfcMode = 0;
    uint8_t pfcIgnore = 0;
    uint8_t dcbOnLinkUp = 0;
    uint32_t dcbParamSets = 0;
};

struct SimFw100;
// The DCBX status register (true when the offset is it).
bool SimFw100DcbRead(SimFw100 *firmware, uint32_t offset, uint32_t *value);
