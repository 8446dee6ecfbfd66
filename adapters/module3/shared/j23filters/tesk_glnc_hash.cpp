// The two Gorlance hashes: the signature filters' 15-bit bucket and
// signature hashes over two 32-bit values, and the perfect filters' 13-bit
// bucket hash over the masked input record. Both are key-driven XOR hashes
// with the keys the enable step programs.
#include "tesk_glnc.h"

namespace {
uint32_t ByteSwap(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

uint32_t SwapHalves(uint32_t value) { return (value >> 16) | (value << 16); }

bool KeyBit(uint32_t key, uint32_t n) { return (key & (1u << n)) != 0; }

// The three accumulators of the signature hash.
struct SignatureSums {
    uint32_t common = 0;
    uint32_t bucket = 0;
    uint32_t signature = 0;
};

// One bit of the keys against one half of the stream: the common key
// first, then the bucket key, then the signature key.
void SignatureTerm(SignatureSums *sums, uint32_t n, uint32_t keyBit, uint32_t word)
{
    constexpr uint32_t kCommonKey = TESK_GLNC_BUCKET_HASH_KEY & TESK_GLNC_SIGNATURE_HASH_KEY;
    if (KeyBit(kCommonKey, keyBit)) {
        sums->common ^= word >> n;
    } else if (KeyBit(TESK_GLNC_BUCKET_HASH_KEY, keyBit)) {
        sums->bucket ^= word >> n;
    } else if (KeyBit(TESK_GLNC_SIGNATURE_HASH_KEY, keyBit)) {
        sums->signature ^= word << (16u - n);
    }
}

void SignatureStep(SignatureSums *sums, uint32_t n, uint32_t lo, uint32_t hi)
{
    SignatureTerm(sums, n, n, lo);
    SignatureTerm(sums, n, n + 16u, hi);
}
} // namespace

uint32_t tesk_glnc_compute_signature_hash(uint32_t input, uint32_t common)
{
    const uint32_t v = ByteSwap(input);
    uint32_t hi = ByteSwap(common);
    uint32_t lo = SwapHalves(hi);
    hi ^= v ^ (v >> 16);
    SignatureSums sums;
    SignatureStep(&sums, 0, lo, hi);
    lo ^= v ^ (v << 16);
    for (uint32_t n = 1; n < 16; n++) {
        SignatureStep(&sums, n, lo, hi);
    }
    const uint32_t bucket = (sums.bucket ^ sums.common) & 0x7FFFu;
    const uint32_t signature = (sums.signature ^ (sums.common << 16)) & 0x7FFF0000u;
    return signature ^ bucket;
}

void tesk_glnc_compute_perfect_hash(tesk_glnc_input *input, const tesk_glnc_input *input_mask)
{
    for (uint32_t i = 0; i < TESK_GLNC_INPUT_WORDS; i++) {
        input->dword_stream[i] &= input_mask->dword_stream[i];
    }
    const uint32_t v = ByteSwap(input->dword_stream[0]);
    uint32_t folded = 0;
    for (uint32_t i = 1; i < TESK_GLNC_INPUT_WORDS; i++) {
        folded ^= input->dword_stream[i];
    }
    const uint32_t common = ByteSwap(folded);
    const uint32_t hi = common ^ v ^ (v >> 16);
    const uint32_t lo = SwapHalves(common) ^ v ^ (v << 16);
    // Key bit 0 is clear and bit 16 set: the hash starts from hi.
    uint32_t hash = hi;
    for (uint32_t n = 1; n < 16; n++) {
        if (KeyBit(TESK_GLNC_BUCKET_HASH_KEY, n)) {
            hash ^= lo >> n;
        }
        if (KeyBit(TESK_GLNC_BUCKET_HASH_KEY, n + 16u)) {
            hash ^= hi >> n;
        }
    }
    input->formatted.bkt_hash = static_cast<uint16_t>(hash & TESK_GLNC_BUCKET_HASH_MASK);
}
