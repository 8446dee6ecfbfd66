// The IPsec offload frame work (sim_fw_ipsec.h).
#include "sim_fw_ipsec.h"

#include <cstring>

#include "sim_fw_common.h"

namespace {
// The IPv4 header follows a 14-byte Ethernet header without a VLAN tag; Parse passes over frames
// with another EtherType at bytes 12 and 13.
constexpr size_t kIpv4At = 14;
constexpr uint8_t kProtocolEsp = 50, kProtocolAh = 51;
constexpr size_t kProtocolField = 9, kDestinationField = 16;
// AH with GMAC: SPI, sequence number, an 8-byte IV and the 16-byte ICV.
constexpr size_t kAhSpi = 4, kAhSequence = 8, kAhIcv = 20;
constexpr size_t kEspSequence = 4, kEspHeader = 8;
constexpr uint32_t kContextIndexMask = 0xFFu;
constexpr uint32_t kContextEsp = 1u << 13, kContextEncrypt = 1u << 14;

uint32_t Be32(const uint8_t *at)
{
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

// Where the frame's IPv4 datagram lies and what it carries.
struct Datagram {
    // The other fields may be filled in while this is false, so callers must test it before they
    // use the offsets.
    bool ipsec = false;
    uint8_t protocol = 0;
    size_t header = 0;  // offset of the AH or ESP header
    size_t end = 0;     // end of the datagram
};

Datagram Parse(const std::vector<uint8_t> &f)
{
    Datagram d;
    // The size test comes first because the later ones index into the frame; the shortest frame
    // that passes has 34 bytes.
    if (f.size() < kIpv4At + 20 || f[12] != 0x08 || f[13] != 0x00 || (f[kIpv4At] >> 4) != 4) {
        return d;
    }
    // The header length counts 32-bit words: 5 stands for 20 bytes, which puts the AH or ESP
    // header at offset 34.
    const size_t ihl = static_cast<size_t>(f[kIpv4At] & 0xF) * 4;
    const size_t total = static_cast<size_t>(f[kIpv4At + 2]) << 8 | f[kIpv4At + 3];
    d.protocol = f[kIpv4At + kProtocolField];
    d.header = kIpv4At + ihl;
    // The end comes from the datagram's total length, not from the frame size, so Ethernet padding
    // stays outside: a total of 80 ends at offset 94.
    d.end = kIpv4At + total;
    // The smallest complete header with its check value is 36 bytes for AH and 24 for ESP. Later
    // offset arithmetic relies on this bound and does no checks of its own.
    const size_t least = d.protocol == kProtocolAh ? kAhIcv + SIM_FW_GCM_TAG_BYTES : kEspHeader + SIM_FW_GCM_TAG_BYTES;
    d.ipsec = (d.protocol == kProtocolAh || d.protocol == kProtocolEsp) && ihl >= 20 && d.end <= f.size() &&
              d.header + least <= d.end;
    return d;
}

uint32_t SpiOf(const std::vector<uint8_t> &f, const Datagram &d)
{
    return Be32(f.data() + d.header + (d.protocol == kProtocolAh ? kAhSpi : 0));
}

// Salt, SPI and sequence number take 4 bytes each and fill the 12-byte IV. Both directions read
// them from the frame, so sender and receiver arrive at the same nonce.
void NonceOf(const SimFwIpsecSa &sa, const std::vector<uint8_t> &f, const Datagram &d, uint8_t *nonce)
{
    std::memcpy(nonce, sa.salt, 4);
    const size_t spi = d.header + (d.protocol == kProtocolAh ? kAhSpi : 0);
    const size_t sequence = d.header + (d.protocol == kProtocolAh ? kAhSequence : kEspSequence);
    std::memcpy(nonce + 4, f.data() + spi, 4);
    std::memcpy(nonce + 8, f.data() + sequence, 4);
}

// The data an AH check covers: the datagram with the mutable IPv4 fields
// (TOS, flags and fragment offset, TTL, checksum) and the ICV zeroed.
std::vector<uint8_t> AhCovered(const std::vector<uint8_t> &f, const Datagram &d)
{
    // A copy, because the fields cleared for the check must keep their values in the frame itself.
    // Offsets in it count from the IPv4 header.
    std::vector<uint8_t> covered(f.begin() + kIpv4At, f.begin() + static_cast<std::ptrdiff_t>(d.end));
    for (size_t field : {size_t{1}, size_t{6}, size_t{7}, size_t{8}, size_t{10}, size_t{11}}) {
        covered[field] = 0;
    }
    std::memset(covered.data() + (d.header - kIpv4At) + kAhIcv, 0, SIM_FW_GCM_TAG_BYTES);
    return covered;
}

// Seals (transmit) or opens (receive) the datagram; false when a check fails.
bool Protect(const SimFwIpsecSa &sa, bool encrypt, bool seal, std::vector<uint8_t> *frame, const Datagram &d)
{
    uint8_t nonce[SIM_FW_GCM_IV_BYTES];
    NonceOf(sa, *frame, d, nonce);
    uint8_t *f = frame->data();
    if (d.protocol == kProtocolAh) {
        // Clearing the ICV gives both directions the same input, whatever that slot holds. All of
        // the datagram is additional data and there is no text, so encrypt plays no part for AH.
        const std::vector<uint8_t> covered = AhCovered(*frame, d);
        uint8_t *icv = f + d.header + kAhIcv;
        if (seal) {
            SimFwGcmSeal(sa.key, nonce, covered.data(), covered.size(), nullptr, 0, icv);
            return true;
        }
        return SimFwGcmOpen(sa.key, nonce, covered.data(), covered.size(), nullptr, 0, icv);
    }
    uint8_t *icv = f + d.end - SIM_FW_GCM_TAG_BYTES;
    uint8_t *esp = f + d.header;
    // Cannot wrap below zero, since Parse demands at least 24 bytes from the header on. With the
    // header at 34 and the end at 94, 36 bytes remain.
    const size_t rest = d.end - SIM_FW_GCM_TAG_BYTES - d.header - kEspHeader;
    if (seal) {
        if (encrypt) {
            SimFwGcmSeal(sa.key, nonce, esp, kEspHeader, esp + kEspHeader, rest, icv);
        } else {
            // Without encryption, header and payload are authenticated as one run of additional
            // data and stay readable.
            SimFwGcmSeal(sa.key, nonce, esp, kEspHeader + rest, nullptr, 0, icv);
        }
        return true;
    }
    return encrypt ? SimFwGcmOpen(sa.key, nonce, esp, kEspHeader, esp + kEspHeader, rest, icv)
                   : SimFwGcmOpen(sa.key, nonce, esp, kEspHeader + rest, nullptr, 0, icv);
}
} // namespace

void SimFwIpsecTransmit(SimDevice *device, const SimFwIpsecTables &tables, const uint32_t *data,
                        const uint32_t *context, std::vector<uint8_t> *frame)
{
    if ((data[3] & SIM_FW_IPSEC_TX_REQUEST) == 0 || context == nullptr) {
        return;
    }
    const Datagram d = Parse(*frame);
    SimFwIpsecSa sa;
    // d.ipsec has to be tested first: SpiOf reads at an offset that is only known to lie in the
    // frame when it is true.
    if (!d.ipsec || !tables.transmit(device, context[1] & kContextIndexMask, SpiOf(*frame, d), &sa)) {
        return;  // no association for it: the frame leaves as it is
    }
    // The context descriptor must name the same protocol as the frame; on a mismatch the frame
    // goes out unprotected and unchanged.
    if ((d.protocol == kProtocolEsp) != ((context[2] & kContextEsp) != 0)) {
        return;
    }
    (void)Protect(sa, (context[2] & kContextEncrypt) != 0, true, frame, d);
    // The flip comes after sealing, so the rest of the frame is exactly what a correct sender
    // would produce.
    if (SimFwFaultSet(device, "ipsec_icv_bad")) {
        const size_t icv = d.protocol == kProtocolAh ? d.header + kAhIcv : d.end - SIM_FW_GCM_TAG_BYTES;
        (*frame)[icv] ^= 0x01u;
    }
}

void SimFwIpsecReceive(SimDevice *device, const SimFwIpsecTables &tables, std::vector<uint8_t> *frame,
                       uint32_t *statusBits, uint32_t *firstWordBits)
{
    const Datagram d = Parse(*frame);
    SimFwIpsecSa sa;
    // Frames that are not IPsec, or have no association, return before any write-back bit is set.
    if (!d.ipsec || SimFwFaultSet(device, "ipsec_not_recognized") ||
        !tables.receive(device, Be32(frame->data() + kIpv4At + kDestinationField), SpiOf(*frame, d), &sa)) {
        return;
    }
    *firstWordBits |= d.protocol == kProtocolAh ? SIM_FW_IPSEC_RX_AH : SIM_FW_IPSEC_RX_ESP;
    *statusBits |= SIM_FW_IPSEC_RX_PROCESSED;
    // Whether the payload is encrypted comes from the association here, while transmit takes it
    // from the context descriptor. A failed check sets the failed bit beside the processed bit and
    // leaves the payload undecrypted.
    if (!Protect(sa, sa.encrypt, false, frame, d)) {
        *statusBits |= SIM_FW_IPSEC_RX_FAILED;
    }
}

void SimFwIpsecKeyFromWords(const uint32_t *keyWords, uint32_t salt, SimFwIpsecSa *sa)
{
    SimFwAesKeyFromWords(keyWords, sa->key);
    // The low byte goes first: salt 0x44332211 is stored as 11 22 33 44.
    for (size_t i = 0; i < sizeof sa->salt; i++) {
        sa->salt[i] = static_cast<uint8_t>(salt >> (8 * i));
    }
}
