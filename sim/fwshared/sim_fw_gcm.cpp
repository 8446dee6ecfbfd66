// AES-128 and GCM (sim_fw_gcm.h), written for clarity over speed: the
// emulated offloads protect a few thousand short test frames.
#include "sim_fw_gcm.h"

#include <array>
#include <cstring>

namespace {
constexpr uint8_t kSbox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76, 0xca, 0x82, 0xc9,
    0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0, 0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f,
    0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15, 0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07,
    0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75, 0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3,
    0x29, 0xe3, 0x2f, 0x84, 0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58,
    0xcf, 0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8, 0x51, 0xa3,
    0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2, 0xcd, 0x0c, 0x13, 0xec, 0x5f,
    0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73, 0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88,
    0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb, 0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac,
    0x62, 0x91, 0x95, 0xe4, 0x79, 0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a,
    0xae, 0x08, 0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a, 0x70,
    0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e, 0xe1, 0xf8, 0x98, 0x11,
    0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf, 0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42,
    0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16};
// The key expansion indexes this with i / 4 - 1: word 4 takes the first entry and word 40 the
// last, so ten entries serve the ten derived round keys.
constexpr uint8_t kRcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};
constexpr size_t kBlock = 16;
constexpr uint8_t kReductionByte = 0xE1;  // x^128 + x^7 + x^2 + x + 1, bit-reflected

// Doubling in the AES field GF(2^8): when the top bit is set, the shift carries out of the byte
// and 0x1b folds that carry back in. 0x57 gives 0xae, and 0x80 gives 0x1b; the cast drops the
// ninth bit.
constexpr uint8_t Times2(uint8_t b) { return static_cast<uint8_t>(b << 1 ^ ((b & 0x80) != 0 ? 0x1b : 0)); }

// SubBytes and MixColumns of one byte in the first row of a column: the
// column bytes 2 S, S, S, 3 S (little-endian); the other rows are its
// rotations.
constexpr std::array<uint32_t, 256> MakeColumnTable()
{
    std::array<uint32_t, 256> table = {};
    for (size_t x = 0; x < table.size(); x++) {
        const uint8_t s = kSbox[x];
        const uint8_t s2 = Times2(s);
        // Three times S is its double XOR S. For x = 0, S is 0x63 and its double 0xc6, so the
        // entry is 0xa56363c6.
        table[x] = uint32_t{s2} | uint32_t{s} << 8 | uint32_t{s} << 16 | uint32_t{static_cast<uint8_t>(s2 ^ s)} << 24;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kColumnTable = MakeColumnTable();

// n must lie between 1 and 31, since a shift of a 32-bit value by 32 is undefined; Round passes 8,
// 16 and 24.
uint32_t Rotate(uint32_t v, unsigned n) { return v << n | v >> (32 - n); }

// One full round: SubBytes, ShiftRows, MixColumns and the round key.
void Round(uint8_t *s, const uint8_t *key)
{
    // Every output column takes bytes from all four input columns, so the result is built aside
    // and copied back only at the end.
    uint8_t t[kBlock];
    for (size_t c = 0; c < 4; c++) {
        // Taking the byte of row r from column c + r does the ShiftRows step, and rotating its
        // table entry by 8 * r bits brings the doubled byte to row r. Row 0 of the result is thus
        // 2 a0 ^ 3 a1 ^ a2 ^ a3, with each a already substituted.
        const uint32_t v = kColumnTable[s[4 * c]] ^ Rotate(kColumnTable[s[4 * ((c + 1) % 4) + 1]], 8) ^
                           Rotate(kColumnTable[s[4 * ((c + 2) % 4) + 2]], 16) ^
                           Rotate(kColumnTable[s[4 * ((c + 3) % 4) + 3]], 24);
        for (size_t r = 0; r < 4; r++) {
            t[4 * c + r] = static_cast<uint8_t>(v >> (8 * r)) ^ key[4 * c + r];
        }
    }
    std::memcpy(s, t, kBlock);
}

void AddRoundKey(uint8_t *state, const uint8_t *key)
{
    for (size_t i = 0; i < kBlock; i++) {
        state[i] ^= key[i];
    }
}

// SubBytes and ShiftRows together (the state is column-major).
void SubShift(uint8_t *s)
{
    uint8_t t[kBlock];
    for (size_t c = 0; c < 4; c++) {
        for (size_t r = 0; r < 4; r++) {
            t[4 * c + r] = kSbox[s[4 * ((c + r) % 4) + r]];
        }
    }
    std::memcpy(s, t, kBlock);
}

// Multiplication by H in GF(2^128) with GCM's bit order, four bits at a
// time from a table of the sixteen multiples of H (hi holds the first
// eight bytes, big-endian).
struct Half128 {
    // The top bit of hi is the coefficient of x^0 and the lowest bit of lo that of x^127, so
    // multiplying by x is a shift to the right.
    uint64_t hi, lo;
};
// Indexed by a nibble as it stands in the data. Its highest bit is the lowest power, so entry 8 is
// H itself, entry 4 is H * x, entry 2 is H * x^2 and entry 1 is H * x^3.
struct GhashKey {
    Half128 multiples[16];
};
// The reduction of the four bits shifted out at the low end.
constexpr uint64_t kLast4[16] = {0x0000, 0x1c20, 0x3840, 0x2460, 0x7080, 0x6ca0, 0x48c0, 0x54e0,
                                 0xe100, 0xfd20, 0xd940, 0xc560, 0x9180, 0x8da0, 0xa9c0, 0xb5e0};

uint64_t Be64(const uint8_t *at)
{
    uint64_t value = 0;
    for (size_t i = 0; i < 8; i++) {
        value = value << 8 | at[i];
    }
    return value;
}

// Declared ahead because GfMultiply stores its result with it.
void PutBe64(uint8_t *at, uint64_t value);

GhashKey GhashKeyOf(const uint8_t *h)
{
    // Entry 0 has to stay zero, as a zero nibble adds nothing to the product; neither loop below
    // writes it.
    GhashKey key = {};
    Half128 v = {Be64(h), Be64(h + 8)};
    key.multiples[8] = v;
    for (size_t i = 4; i > 0; i >>= 1) {
        // The bit about to leave at the low end is the coefficient of x^127. It must be read
        // before the shift, and it comes back as the reduction constant in the top byte.
        const bool low = (v.lo & 1) != 0;
        v.lo = v.hi << 63 | v.lo >> 1;
        v.hi = v.hi >> 1 ^ (low ? uint64_t{kReductionByte} << 56 : 0);
        key.multiples[i] = v;
    }
    // The other entries are sums of the four made above: entry 6 is entry 4 XOR entry 2. Going
    // upwards means that every entry j below i is ready when i needs it.
    for (size_t i = 2; i <= 8; i <<= 1) {
        for (size_t j = 1; j < i; j++) {
            key.multiples[i + j] = {key.multiples[i].hi ^ key.multiples[j].hi, key.multiples[i].lo ^ key.multiples[j].lo};
        }
    }
    return key;
}

// One step of Horner's rule: z becomes z * x^4 + m, where m is the multiple of H for the next
// nibble.
void ShiftInNibble(Half128 *z, const Half128 &m)
{
    const uint64_t rest = z->lo & 0xF;
    z->lo = z->hi << 60 | z->lo >> 4;
    // The four bits shifted out are folded back at the top. For a rest of 1, the bit leaves at the
    // first of four single shifts, so 0xe100 still moves three places down and gives 0x1c20, the
    // table's entry 1.
    z->hi = z->hi >> 4 ^ kLast4[rest] << 48;
    z->hi ^= m.hi;
    z->lo ^= m.lo;
}

// x = x * H.
void GfMultiply(uint8_t *x, const GhashKey &key)
{
    // The low nibble of the last byte holds the highest powers, so the work starts there and runs
    // towards byte 0, low nibble before high. This nibble is loaded without a shift, which is why
    // the loop skips it for the last byte. x is overwritten only after all its nibbles have been
    // used.
    Half128 z = key.multiples[x[kBlock - 1] & 0xF];
    for (size_t n = kBlock; n-- > 0;) {
        if (n != kBlock - 1) {
            ShiftInNibble(&z, key.multiples[x[n] & 0xF]);
        }
        ShiftInNibble(&z, key.multiples[x[n] >> 4]);
    }
    PutBe64(x, z.hi);
    PutBe64(x + 8, z.lo);
}

// GHASH of bytes (zero-padded to whole blocks) into the running value.
void Ghash(uint8_t *hash, const GhashKey &key, const uint8_t *data, size_t length)
{
    // A short last block leaves the remaining hash bytes as they are, which equals padding with
    // zeros: 20 bytes take two multiplications, the second after only 4 XORs. Each call pads on
    // its own, so one stream must not be split across calls except at multiples of 16. With length
    // 0 the data pointer is never read and may be null.
    for (size_t at = 0; at < length; at += kBlock) {
        const size_t n = length - at < kBlock ? length - at : kBlock;
        for (size_t i = 0; i < n; i++) {
            hash[i] ^= data[at + i];
        }
        GfMultiply(hash, key);
    }
}

void PutBe64(uint8_t *at, uint64_t value)
{
    for (size_t i = 0; i < 8; i++) {
        at[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
    }
}

// The counter-mode key stream over text, from counter block 2 on.
void CounterMode(const SimFwAes128 &aes, const uint8_t *iv, uint8_t *text, size_t length)
{
    uint8_t counter[kBlock] = {};
    std::memcpy(counter, iv, SIM_FW_GCM_IV_BYTES);
    // Counter block 1 is kept for masking the tag, so the text starts at 2; 20 bytes of text use
    // blocks 2 and 3, the latter for 4 bytes. XOR with the same stream undoes itself, so this one
    // function both encrypts and decrypts.
    uint32_t n = 2;
    for (size_t at = 0; at < length; at += kBlock, n++) {
        counter[12] = static_cast<uint8_t>(n >> 24);
        counter[13] = static_cast<uint8_t>(n >> 16);
        counter[14] = static_cast<uint8_t>(n >> 8);
        counter[15] = static_cast<uint8_t>(n);
        uint8_t stream[kBlock];
        SimFwAes128EncryptBlock(aes, counter, stream);
        for (size_t i = 0; i < kBlock && at + i < length; i++) {
            text[at + i] ^= stream[i];
        }
    }
}

// The tag of the additional data and the encrypted text.
void Tag(const SimFwAes128 &aes, const uint8_t *iv, const uint8_t *aad, size_t aadLength, const uint8_t *text,
         size_t textLength, uint8_t *tag)
{
    // The hash key H is the encryption of an all-zero block, as GCM defines it.
    const uint8_t zero[kBlock] = {};
    uint8_t h[kBlock];
    SimFwAes128EncryptBlock(aes, zero, h);
    const GhashKey key = GhashKeyOf(h);
    uint8_t hash[kBlock] = {};
    Ghash(hash, key, aad, aadLength);
    Ghash(hash, key, text, textLength);
    uint8_t lengths[kBlock];
    // The closing block holds both lengths in bits, big-endian: an 8-byte header is entered as 64.
    // It keeps inputs apart that would look the same after zero padding.
    PutBe64(lengths, static_cast<uint64_t>(aadLength) * 8);
    PutBe64(lengths + 8, static_cast<uint64_t>(textLength) * 8);
    Ghash(hash, key, lengths, kBlock);
    uint8_t first[kBlock] = {};
    std::memcpy(first, iv, SIM_FW_GCM_IV_BYTES);
    // Counter block 1: the IV followed by a big-endian 1.
    first[15] = 1;
    uint8_t mask[kBlock];
    SimFwAes128EncryptBlock(aes, first, mask);
    for (size_t i = 0; i < kBlock; i++) {
        tag[i] = hash[i] ^ mask[i];
    }
}
} // namespace

void SimFwAes128Expand(const uint8_t *key, SimFwAes128 *aes)
{
    uint8_t *w = aes->roundKeys;
    std::memcpy(w, key, SIM_FW_AES_KEY_BYTES);
    for (size_t i = 4; i < 44; i++) {
        uint8_t t[4];
        std::memcpy(t, w + 4 * (i - 1), 4);
        if (i % 4 == 0) {
            // The rotation overwrites t[0] before t[3] takes its old value, so that byte is saved
            // first.
            const uint8_t first = t[0];
            t[0] = static_cast<uint8_t>(kSbox[t[1]] ^ kRcon[i / 4 - 1]);
            t[1] = kSbox[t[2]];
            t[2] = kSbox[t[3]];
            t[3] = kSbox[first];
        }
        for (size_t j = 0; j < 4; j++) {
            w[4 * i + j] = w[4 * (i - 4) + j] ^ t[j];
        }
    }
}

// Word 0x03020100 gives the key bytes 00 01 02 03.
void SimFwAesKeyFromWords(const uint32_t *words, uint8_t *key)
{
    for (size_t i = 0; i < SIM_FW_AES_KEY_BYTES; i++) {
        key[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
    }
}

void SimFwAes128EncryptBlock(const SimFwAes128 &aes, const uint8_t *in, uint8_t *out)
{
    // The work is done on a copy, so in and out may be the same block.
    uint8_t state[kBlock];
    std::memcpy(state, in, kBlock);
    AddRoundKey(state, aes.roundKeys);
    for (size_t round = 1; round < 10; round++) {
        Round(state, aes.roundKeys + kBlock * round);
    }
    // The tenth round has no MixColumns, so it cannot go through Round and its column table.
    SubShift(state);
    AddRoundKey(state, aes.roundKeys + kBlock * 10);
    std::memcpy(out, state, kBlock);
}

void SimFwGcmSeal(const uint8_t *key, const uint8_t *iv, const uint8_t *aad, size_t aadLength, uint8_t *text,
                  size_t textLength, uint8_t *tag)
{
    SimFwAes128 aes;
    SimFwAes128Expand(key, &aes);
    // The tag covers the encrypted text, so encryption has to come first.
    CounterMode(aes, iv, text, textLength);
    Tag(aes, iv, aad, aadLength, text, textLength, tag);
}

bool SimFwGcmOpen(const uint8_t *key, const uint8_t *iv, const uint8_t *aad, size_t aadLength, uint8_t *text,
                  size_t textLength, const uint8_t *tag)
{
    SimFwAes128 aes;
    SimFwAes128Expand(key, &aes);
    uint8_t expected[SIM_FW_GCM_TAG_BYTES];
    // The tag is computed over the text as received, before any decryption. Decrypting first would
    // give a wrong tag and would alter text that then fails the check.
    Tag(aes, iv, aad, aadLength, text, textLength, expected);
    // The differences of all 16 bytes are gathered before the decision, so the loop runs equally
    // long wherever a mismatch lies.
    uint8_t difference = 0;
    for (size_t i = 0; i < SIM_FW_GCM_TAG_BYTES; i++) {
        difference |= static_cast<uint8_t>(expected[i] ^ tag[i]);
    }
    if (difference != 0) {
        return false;
    }
    CounterMode(aes, iv, text, textLength);
    return true;
}
