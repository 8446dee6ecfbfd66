// A virtual function of the simulated 1-gigabit server family (MAC types 39
// and 40) and the PF driver behind its mailbox, as the PF's driver answers a
// VF on a real host:
// - The VF-to-PF control register 0x0C40: bit 2 (the VF owns the buffer)
//   follows each write unless the PF holds the buffer; bit 0 written sends
//   the buffer's message to the PF; bits 4 (PF message), 5 (PF acknowledge),
//   6 (PF reset in progress) and 7 (PF reset done) clear when read. The
//   16-dword buffer sits at 0x0800.
// - A write of device control (0x0000) with bit 26 resets the VF: the buffer
//   clears, the VF is no longer clear to send and the PF reports reset done.
// - The PF driver acknowledges every message and answers it in the buffer:
//   reset (0x01) with 0x80000001 and the VF's MAC address (for a VF of a
//   PF on the host, sim_sriov.h, the PF's receive-address entry of the VF's
//   index when valid, else 02:00:00:00:<bus>:<device/function byte>; for a
//   VF the host describes itself, its first mac_address, else
//   02:00:00:00:00:<function>), after which the VF is clear
//   to send; set MAC address (0x02) with ACK | CTS for a unicast address and
//   NACK | CTS otherwise; multicast list (0x03), VLAN (0x04), frame length
//   (0x05) and promiscuous modes 0 to 3 (0x06) with ACK | CTS. A message
//   before the first reset, or of another type, gets NACK. The PF's
//   vf_mailbox fault: "silent" takes no message, "refuse" NACKs every one.
// Nothing of it is kept between processes.
#pragma once

#include <cstdint>
#include <vector>

struct SimDevice;
struct SimFw1;
struct SimFw1Vf;

#define SIM_FW1_VF_V2PMAILBOX 0x0C40u
#define SIM_FW1_VF_VMBMEM 0x0800u
// The physical function's view of its eight VFs' mailbox memories (16
// dwords each, VF n at 0x0800 + 0x40 n); the pf_mailbox_lost fault drops
// every PF write to them.
#define SIM_FW1_PF_VMBMEM 0x0800u
#define SIM_FW1_PF_VMBMEM_END 0x0A00u
#define SIM_FW1_VF_MAILBOX_DWORDS 16u

// Made for the virtual-function MAC types only (null for every other).
SimFw1Vf *SimFw1VfCreate(SimDevice *device, uint32_t macType);
void SimFw1VfRelease(SimFw1Vf *vf);
bool SimFw1VfRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1VfWrite(SimFw1 *fw, uint32_t offset, uint32_t value);

// What tests look at: the messages the PF driver took, word 0 of each in
// order, and the VF's state as the PF holds it.
struct SimFw1VfState {
    std::vector<uint32_t> messages;
    uint8_t mac[6];
    bool clearToSend;
    std::vector<uint16_t> multicastHashes;
    uint32_t promiscuousMode;
    uint32_t maxFrameLength;
    std::vector<uint16_t> vlans;
};
bool SimFw1VfStateOf(SimDevice *device, SimFw1VfState *state);
