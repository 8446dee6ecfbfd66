// The frame offloads every family's emulator performs on its transmit and
// receive paths: IPv4 header, TCP and UDP checksum and SCTP CRC-32C
// insertion, VLAN tag insertion, and on receive the checksum verification
// and the VLAN tag stripping whose results the family writes into its
// receive descriptor. The families differ only in the descriptor bits that
// ask for an offload and report its result; the frame work is done here.
// Fault switches (read once per device): csum_bad makes every inserted
// checksum or CRC one off, vlan_strip_off leaves the tag in the frame
// (still reported as seen), vlan_filter_off lets the VLAN filter pass
// every identifier,
// rx_csum_wrong makes the receiver report every checksum or CRC it
// verifies the other way round (a right one bad, a wrong one good).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SimDevice;

// What a transmit descriptor asks of one frame.
struct SimFwTxOffload {
    bool ipChecksum = false;  // fill the IPv4 header checksum
    bool l4Checksum = false;  // fill the TCP or UDP checksum, or the SCTP CRC, that the IPv4 protocol names
    bool insertVlan = false;  // put an 802.1Q tag behind the source address
    uint16_t vlanTag = 0;
};

// What a transmit data descriptor of the 1- and 10-gigabit MACs asks (the
// two lay it out alike, four little-endian words): a legacy descriptor
// (w2 bit 29 clear) inserts the VLAN tag of w3 bits 31-16 when w2 bit 30 is
// set; an extended or advanced one (w2 bit 29 set) fills the IPv4 header
// checksum with w3 bit 8 and the layer-4 checksum with w3 bit 9.
SimFwTxOffload SimFwDataDescriptorOffload(const uint32_t *w);

// Applies the offloads to a frame about to leave the port. Frames that are
// not IPv4 over Ethernet (with or without one VLAN tag) get no checksum.
void SimFwApplyTxOffloads(SimDevice *device, std::vector<uint8_t> *frame, const SimFwTxOffload &offload);

// What the receiver is set to check of a frame.
struct SimFwRxChecks {
    bool ipChecksum = false;  // verify the IPv4 header checksum
    bool l4Checksum = false;  // verify the TCP or UDP checksum
    bool sctpCrc = false;     // verify the SCTP CRC-32C
    bool stripVlan = false;   // take an 802.1Q tag out of the frame
};

// What the receiver found, for the family's descriptor bits.
struct SimFwRxReport {
    bool ipChecked = false;
    bool ipBad = false;
    bool l4Checked = false;  // a TCP or UDP checksum (tcp tells which)
    bool l4Bad = false;
    bool tcp = false;
    bool sctpChecked = false;
    bool sctpBad = false;
    bool vlanSeen = false;  // the frame carried a tag (stripped unless vlan_strip_off)
    uint16_t vlanTag = 0;
};

// Checks a received frame as set and strips its tag when asked.
SimFwRxReport SimFwCheckRxOffloads(SimDevice *device, std::vector<uint8_t> *frame, const SimFwRxChecks &checks);

// The descriptor bits of a receive report for the 1- and 10-gigabit MACs,
// which differ only in where the two error bits sit: legacy status byte VP
// 0x8, L4CS 0x20, IPCS 0x40 with the errors and the tag (bits 31-16) in
// the status word; advanced status and errors alike, the tag beside the
// length, and an IPv4/SCTP frame's packet type bit 10 in the first word.
struct SimFwRxErrorBits {
    uint32_t legacyL4, legacyIp, advancedL4, advancedIp;
};
struct SimFwRxDescriptorBits {
    uint32_t statusBits = 0;
    uint32_t lengthWordBits = 0;
    uint32_t firstWordBits = 0;
};
SimFwRxDescriptorBits SimFwRxReportBits(const SimFwRxReport &report, const std::vector<uint8_t> &frame, bool advanced,
                                        const SimFwRxErrorBits &errors);

// Whether a frame carries an 802.1Q tag, and its tag.
bool SimFwTaggedFrame(const std::vector<uint8_t> &frame, uint16_t *tag);

// Whether the receiver's VLAN filter lets a tagged frame through: its
// identifier is enabled, or the vlan_filter_off switch lets every frame by.
bool SimFwVlanFilterPasses(SimDevice *device, bool enabled);

// Whether a frame is IPv4 (with or without one VLAN tag) carrying SCTP.
bool SimFwIsSctpFrame(const std::vector<uint8_t> &frame);

// The CRC-32C (Castagnoli, reflected) of bytes.
uint32_t SimFwCrc32c(const uint8_t *data, size_t length);
