// The MAC security (IEEE 802.1AE) offload of the 1- and 10-gigabit MACs,
// GCM-AES-128 (sim_fw_gcm.h). The two lay out the same registers at their
// own offsets: a transmit control (bits 1-0 the mode: 0 off, 1 integrity
// only, 2 and 3 integrity with encryption), the transmit SCI (the port's
// address, bytes 0-3 and 4-5 with the port identifier in bits 31-16), the
// transmit packet number (byte-swapped) and four transmit key words, a
// receive control (bits 3-2 the validation mode, 0 off) and four receive
// key words (key bytes in each word's little-endian order).
// Transmit: a frame whose data descriptor has w2 bit 18 gets the SecTAG
// (EtherType 0x88E5, the SCI always in it, association number 0) behind
// its addresses and the 16-byte ICV at its end; the packet number stays
// as programmed (no replay window is kept). Receive: with validation on,
// a frame carrying a SecTAG has its ICV checked under the receive key;
// a good one is decrypted and its tag and ICV removed, and the advanced
// write-back gets w2 bit 17; a bad one keeps its tag and gets bits 17 and
// 28. Fault switch: macsec_icv_bad fails every receive check.
#pragma once

#include <cstdint>
#include <vector>

struct SimDevice;

struct SimFwMacsecRegisters {
    uint32_t txControl, txSciLow, txSciHigh, txPacketNumber, txKey, rxControl, rxKey;
};

// What a transmit data descriptor sets to ask for the protection (w2).
#define SIM_FW_MACSEC_TX_REQUEST (1u << 18)
// The advanced receive write-back's bits (w2): the tag was processed, its check failed.
#define SIM_FW_MACSEC_RX_PROCESSED (1u << 17)
#define SIM_FW_MACSEC_RX_ICV_FAILED (1u << 28)

// Protects a frame leaving the port when its data descriptor (words w) asks.
void SimFwMacsecTransmit(SimDevice *device, const SimFwMacsecRegisters &registers, const uint32_t *w,
                         std::vector<uint8_t> *frame);
// Checks a received frame; the write-back bits (0 when nothing was checked).
uint32_t SimFwMacsecReceive(SimDevice *device, const SimFwMacsecRegisters &registers, std::vector<uint8_t> *frame);
