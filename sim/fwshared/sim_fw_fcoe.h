// FCoE frames as the 10- and 40-gigabit emulators see them: an FCoE frame
// (EtherType 0x8906, behind at most one VLAN tag) carries a 14-byte FCoE
// header and then the Fibre Channel header and payload. A frame the host
// hands over without its FC CRC and end-of-frame trailer is completed on
// transmit with the CRC-32 of the FC header and payload, least significant
// byte first, and four zero trailer bytes. Fault switches: fcoe_crc_off
// sends the frame as it was handed over, fcoe_crc_bad appends the CRC with
// its lowest bit inverted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SimDevice;

// Where the FC header of an FCoE frame starts, or 0 for any other frame.
size_t SimFwFcoeHeaderStart(const std::vector<uint8_t> &frame);
// The Fibre Channel CRC (CRC-32, reflected, 0xEDB88320) of a byte run.
uint32_t SimFwFcCrc(const uint8_t *data, size_t length);
// Appends the FC CRC and the trailer to an FCoE frame (nothing for any
// other frame), as the device's fault switches allow.
void SimFwFcoeComplete(const SimDevice *device, std::vector<uint8_t> *frame);

// The exchange of an FCoE frame's FC header: whether the frame is the
// exchange responder's (F_CTL bit 23) and its OX_ID and RX_ID.
struct SimFwFcoeExchange {
    bool valid = false;  // an FCoE frame long enough to carry them
    bool responder = false;
    uint16_t originatorId = 0;
    uint16_t responderId = 0;
};
SimFwFcoeExchange SimFwFcoeExchangeOf(const std::vector<uint8_t> &frame);
