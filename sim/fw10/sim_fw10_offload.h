// The 10-gigabit MAC's offload bits around the shared frame offloads
// (sim_fw_offload.h). Transmit: the data descriptor bits the 1-gigabit MAC
// shares (SimFwDataDescriptorOffload). Receive: the IPv4 header, TCP and
// UDP checksums are always checked, the SCTP CRC from J23 on; the VLAN tag
// is stripped by VLNCTRL (0x5088) bit 31 on J21 and by the receiving
// queue's RXDCTL bit 30 later; with VLNCTRL bit 30 a tagged frame whose
// identifier is clear in the VLAN table (0xA000 + 4 (id / 32), bit id mod
// 32) is dropped. The results: legacy status byte VP 0x8, L4CS 0x20, IPCS
// 0x40 and error byte TCPE 0x40, IPE 0x80 (w3), the tag in w3 bits 31-16;
// advanced status as in the legacy byte, errors L4E bit 30 and IPE bit 31
// (w2), the tag in w3 bits 31-16 beside the length, and an IPv4/SCTP
// frame's packet type bit 10 in w0. Tunnelled frames keep their inner
// checks (sim_fw_tunnel.h) and get none of these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SimFw10;

// The receive offloads of one frame, with the bits the descriptor gets.
struct SimFw10RxResult {
    bool drop = false;  // refused by the VLAN filter
    uint32_t statusBits = 0;
    uint32_t lengthWordBits = 0;
    uint32_t firstWordBits = 0;  // advanced: the packet type (SCTP bit 10)
};
// Checks (and maybe strips) a frame arriving on a receive queue of the
// given format.
SimFw10RxResult SimFw10ReceiveOffloads(SimFw10 *fw, uint32_t queue, bool advanced, std::vector<uint8_t> *frame);
// Whether the receive filter identifies the frame as NFS (sim_fw10_nfs.cpp).
bool SimFw10NfsIdentified(SimFw10 *fw, const std::vector<uint8_t> &frame);
// The advanced descriptor's packet-type bit of an NFS frame.
#define SIM_FW10_RX_NFS_PACKET 0x800u
// The FCoE transmit CRC (sim_fw10_fcoe.cpp): appends the FC CRC and the
// end-of-frame trailer to an FCoE frame whose data descriptor (words w)
// uses the FCoE offload's context.
void SimFw10FcoeTransmit(SimFw10 *fw, const uint32_t *w, std::vector<uint8_t> *frame);
// The Fibre Channel CRC (CRC-32, reflected, 0xEDB88320) of a byte run.
uint32_t SimFw10FcCrc(const uint8_t *data, size_t length);
// The FCoE receive redirection (sim_fw10_fcoe.cpp): the queue an FCoE
// frame's exchange identifier selects, or SIM_FW10_FCOE_NOT_REDIRECTED.
#define SIM_FW10_FCOE_NOT_REDIRECTED 0xFFFFFFFFu
uint32_t SimFw10FcoeRedirect(SimFw10 *fw, const std::vector<uint8_t> &frame);
// Transmit segmentation (sim_fw10_tso.cpp): whether a data descriptor asks
// for it under its context, and the segments of its frame, cut by the
// payload length of the data descriptor (none when that is longer than the
// frame holds).
bool SimFw10Segmenting(const uint32_t *data, const uint32_t *context);
std::vector<std::vector<uint8_t>> SimFw10SegmentFrame(SimFw10 *fw, const uint32_t *data, const uint32_t *context,
                                                      const std::vector<uint8_t> &frame);
