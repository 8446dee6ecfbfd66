// Tunnelled frames as every family's emulator sees them: an NVGRE frame
// (IPv4 carrying GRE whose protocol is transparent Ethernet bridging) or a
// VXLAN frame (IPv4 carrying UDP to the port the adapter is set to treat as
// VXLAN) holds an inner Ethernet frame. On transmit the checksums of the
// inner IPv4 header and of its TCP or UDP segment or SCTP CRC are filled
// when the descriptor asks (the outer UDP checksum, when the frame carries
// one, follows); on receive they are checked, for the family's descriptor
// bits. Fault switches (10g): inner_csum_bad makes every inner
// checksum or CRC the port inserts one off; inner_csum_wrong makes the
// receiver report every inner checksum or CRC the other way round.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim_fw_offload.h"

struct SimDevice;

// The offset of the inner Ethernet frame of a tunnelled frame, or 0 when the
// frame is not tunnelled. A VXLAN port of 0 recognises NVGRE only.
size_t SimFwTunnelInnerOffset(const std::vector<uint8_t> &frame, uint16_t vxlanPort);

// Fills the inner checksums the offload asks for (the VLAN insertion of the
// offload is not applied); false when the frame is not tunnelled.
bool SimFwApplyTunnelTxOffloads(SimDevice *device, std::vector<uint8_t> *frame, uint16_t vxlanPort,
                                const SimFwTxOffload &offload);

// Checks the inner IPv4 header checksum, TCP/UDP checksum and SCTP CRC of a
// tunnelled frame; a report with nothing checked when it is not tunnelled.
// Behind a bad inner IPv4 header checksum the segment is reported bad too.
SimFwRxReport SimFwCheckTunnelRx(SimDevice *device, const std::vector<uint8_t> &frame, uint16_t vxlanPort);
