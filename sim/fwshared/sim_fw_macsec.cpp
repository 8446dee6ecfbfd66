// The MAC security offload (sim_fw_macsec.h).
#include "sim_fw_macsec.h"

#include <cstring>

#include "sim_device.h"
#include "sim_fw_common.h"
#include "sim_fw_gcm.h"

namespace {
// Adds and removes MACsec protection on a whole frame in place, reading mode and key from the
// device's stored registers on each call, so reprogramming takes effect with the next frame.
// Transmit inserts the tag before it seals, because the tag belongs to the authenticated header.
// Receive rebuilds the IV from the frame itself and strips tag and ICV only after the check has
// succeeded.
constexpr size_t kAddresses = 12;  // destination and source
constexpr uint8_t kEtherTypeHigh = 0x88, kEtherTypeLow = 0xE5;
constexpr uint8_t kTciSci = 0x20;      // SC: the SCI is in the tag
constexpr uint8_t kTciEncrypted = 0x0C; // E and C: the secure data is encrypted
constexpr size_t kTagWithSci = 16;     // EtherType, TCI/AN, short length, packet number, SCI
constexpr size_t kTagWithoutSci = 8;
constexpr size_t kSciBytes = 8;
constexpr size_t kShortLengthLimit = 48;
constexpr uint32_t kTxModeMask = 0x3u;
constexpr uint32_t kRxModeMask = 0xCu;
constexpr uint32_t kModeIntegrity = 1;

uint32_t Stored(SimDevice *device, uint32_t offset) { return SimDeviceStoredRegister(device, offset); }

// The key lies in consecutive registers, 4 bytes apart from `first`.
void KeyOf(SimDevice *device, uint32_t first, uint8_t *key)
{
    uint32_t words[SIM_FW_AES_KEY_BYTES / 4];
    for (uint32_t i = 0; i < SIM_FW_AES_KEY_BYTES / 4; i++) {
        words[i] = Stored(device, first + 4 * i);
    }
    SimFwAesKeyFromWords(words, key);
}

void PutBe32(uint8_t *at, uint32_t value)
{
    for (int i = 0; i < 4; i++) {
        at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

uint32_t ByteSwap(uint32_t v) { return v >> 24 | (v >> 8 & 0xFF00u) | (v << 8 & 0xFF0000u) | v << 24; }
} // namespace

void SimFwMacsecTransmit(SimDevice *device, const SimFwMacsecRegisters &registers, const uint32_t *w,
                         std::vector<uint8_t> *frame)
{
    const uint32_t mode = Stored(device, registers.txControl) & kTxModeMask;
    // A frame of 12 bytes or fewer has nothing behind its addresses to protect and leaves
    // unchanged.
    if ((w[2] & SIM_FW_MACSEC_TX_REQUEST) == 0 || mode == 0 || frame->size() <= kAddresses) {
        return;
    }
    const bool encrypt = mode != kModeIntegrity;
    const size_t secureLength = frame->size() - kAddresses;
    uint8_t tag[kTagWithSci] = {kEtherTypeHigh, kEtherTypeLow};
    tag[2] = static_cast<uint8_t>(kTciSci | (encrypt ? kTciEncrypted : 0));
    // The short length counts the bytes between tag and ICV and is 0 from 48 up: a 59-byte frame
    // gives 47, a 60-byte one 0.
    tag[3] = static_cast<uint8_t>(secureLength < kShortLengthLimit ? secureLength : 0);
    // A register holding 0x01000000 means packet number 1 and goes out as 00 00 00 01.
    PutBe32(tag + 4, ByteSwap(Stored(device, registers.txPacketNumber)));
    const uint32_t low = Stored(device, registers.txSciLow), high = Stored(device, registers.txSciHigh);
    for (int b = 0; b < 4; b++) {
        tag[8 + b] = static_cast<uint8_t>(low >> (8 * b));
    }
    // The last address bytes go low byte first, the port identifier high byte first: 0x00010605
    // gives 05 06 00 01.
    tag[12] = static_cast<uint8_t>(high);
    tag[13] = static_cast<uint8_t>(high >> 8);
    tag[14] = static_cast<uint8_t>(high >> 24);
    tag[15] = static_cast<uint8_t>(high >> 16);
    // The original EtherType now follows the tag as the first secure data. The insertion can move
    // the vector's storage, so data() is taken only afterwards.
    frame->insert(frame->begin() + kAddresses, tag, tag + kTagWithSci);
    uint8_t key[SIM_FW_AES_KEY_BYTES];
    KeyOf(device, registers.txKey, key);
    uint8_t iv[SIM_FW_GCM_IV_BYTES];
    std::memcpy(iv, tag + 8, kSciBytes);
    std::memcpy(iv + kSciBytes, tag + 4, 4);
    uint8_t icv[SIM_FW_GCM_TAG_BYTES];
    const size_t header = kAddresses + kTagWithSci;
    if (encrypt) {
        SimFwGcmSeal(key, iv, frame->data(), header, frame->data() + header, secureLength, icv);
    } else {
        // Integrity only: the whole frame, payload included, is authenticated data and nothing is
        // encrypted.
        SimFwGcmSeal(key, iv, frame->data(), frame->size(), nullptr, 0, icv);
    }
    frame->insert(frame->end(), icv, icv + SIM_FW_GCM_TAG_BYTES);
}

uint32_t SimFwMacsecReceive(SimDevice *device, const SimFwMacsecRegisters &registers, std::vector<uint8_t> *frame)
{
    // The shortest frame with a tag has 12 + 8 + 16 = 36 bytes, which also keeps the read of the
    // TCI byte in range.
    if ((Stored(device, registers.rxControl) & kRxModeMask) == 0 || frame->size() < kAddresses + kTagWithoutSci +
                                                                                          SIM_FW_GCM_TAG_BYTES ||
        (*frame)[kAddresses] != kEtherTypeHigh || (*frame)[kAddresses + 1] != kEtherTypeLow) {
        return 0;
    }
    uint8_t *f = frame->data();
    const uint8_t tci = f[kAddresses + 2];
    const size_t tagLength = (tci & kTciSci) != 0 ? kTagWithSci : kTagWithoutSci;
    const size_t header = kAddresses + tagLength;
    // With the SCI in the tag 44 bytes are needed; a shorter frame would make secureLength wrap
    // around below.
    if (frame->size() < header + SIM_FW_GCM_TAG_BYTES) {
        return 0;
    }
    uint8_t iv[SIM_FW_GCM_IV_BYTES] = {};
    if (tagLength == kTagWithSci) {
        std::memcpy(iv, f + kAddresses + kTagWithoutSci, kSciBytes);
    } else {
        // Only six of the eight SCI bytes are copied, so the port's two rely on iv being zeroed
        // above.
        std::memcpy(iv, f + 6, 6);  // the sender's address with port 0
    }
    std::memcpy(iv + kSciBytes, f + kAddresses + 4, 4);
    uint8_t key[SIM_FW_AES_KEY_BYTES];
    KeyOf(device, registers.rxKey, key);
    const size_t secureLength = frame->size() - header - SIM_FW_GCM_TAG_BYTES;
    const uint8_t *icv = f + header + secureLength;
    bool good = false;
    if (SimFwFaultSet(device, "macsec_icv_bad")) {
        good = false;
    } else if ((tci & kTciEncrypted) == kTciEncrypted) {
        good = SimFwGcmOpen(key, iv, f, header, f + header, secureLength, icv);
    } else {
        good = SimFwGcmOpen(key, iv, f, header + secureLength, nullptr, 0, icv);
    }
    if (!good) {
        return SIM_FW_MACSEC_RX_PROCESSED | SIM_FW_MACSEC_RX_ICV_FAILED;
    }
    // A 60-byte frame protected with the long tag arrives as 92 bytes; removing 16 of ICV and 16
    // of tag restores it.
    frame->erase(frame->end() - SIM_FW_GCM_TAG_BYTES, frame->end());
    frame->erase(frame->begin() + kAddresses, frame->begin() + static_cast<std::ptrdiff_t>(header));
    return SIM_FW_MACSEC_RX_PROCESSED;
}
