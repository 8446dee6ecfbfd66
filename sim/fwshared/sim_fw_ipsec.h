// The IPsec offload frame work of the 1- and 10-gigabit MACs, AES-GCM-128
// (sim_fw_gcm.h); the families keep the SA tables and find the association.
// Transmit: an IPv4 frame whose advanced data descriptor has w3 bit 10 is
// protected under the association of its context descriptor (w1 bits 7-0;
// w2 bit 13 ESP, bit 14 ESP with encryption): AH gets the 16-byte ICV of
// its header, bytes 20-35 behind the 8-byte IV (GMAC over the datagram
// with the mutable IPv4 fields and the ICV zeroed); ESP gets the last 16 bytes of the datagram as its ICV, GCM
// over the 8-byte ESP header and the rest (encrypted) or GMAC over all of
// it. The nonce is the association's salt, the SPI and the sequence number.
// Receive: an AH or ESP frame whose destination address and SPI the
// receive table holds is checked (and an encrypted ESP payload decrypted
// in place; the headers and the ICV stay): the advanced write-back gets w2
// bit 17 and w0 bit 12 (AH) or 13 (ESP), with w2 bit 28 when the check
// failed. Fault switch ipsec_not_recognized: the receiver leaves every
// IPsec frame alone and reports nothing; ipsec_icv_bad: the transmitter
// puts a check value with its first bit flipped into every frame it
// protects, so that the receiver's check fails.
#pragma once

#include <cstdint>
#include <vector>

#include "sim_fw_gcm.h"

struct SimDevice;

// What the family's tables give of an association.
struct SimFwIpsecSa {
    uint8_t key[SIM_FW_AES_KEY_BYTES] = {};
    uint8_t salt[4] = {};
    bool encrypt = false;  // receive: an ESP payload under it is encrypted
};

// The family's look-ups: the transmit association of an index for a frame
// of the SPI, the receive association of a destination address and SPI
// (both as the frame holds them, big-endian); false when the table has none.
struct SimFwIpsecTables {
    bool (*transmit)(SimDevice *device, uint32_t index, uint32_t spi, SimFwIpsecSa *sa);
    bool (*receive)(SimDevice *device, uint32_t destination, uint32_t spi, SimFwIpsecSa *sa);
};

// The descriptor bits: the transmit request (data w3) and the receive write-back.
#define SIM_FW_IPSEC_TX_REQUEST (1u << 10)
#define SIM_FW_IPSEC_RX_PROCESSED (1u << 17)   // w2
#define SIM_FW_IPSEC_RX_FAILED (1u << 28)      // w2
#define SIM_FW_IPSEC_RX_AH (1u << 12)          // w0
#define SIM_FW_IPSEC_RX_ESP (1u << 13)         // w0

void SimFwIpsecTransmit(SimDevice *device, const SimFwIpsecTables &tables, const uint32_t *data,
                        const uint32_t *context, std::vector<uint8_t> *frame);
// Checks a received frame; the write-back bits are ORed into the words'.
void SimFwIpsecReceive(SimDevice *device, const SimFwIpsecTables &tables, std::vector<uint8_t> *frame,
                       uint32_t *statusBits, uint32_t *firstWordBits);
// An association's key and salt from the register words that hold them
// (key bytes in each word's little-endian order).
void SimFwIpsecKeyFromWords(const uint32_t *keyWords, uint32_t salt, SimFwIpsecSa *sa);
