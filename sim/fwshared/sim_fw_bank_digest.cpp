// The digest of a bank's writes (FNV-1a over each write's offset, length
// and bytes) and its check against the flash.
#include "sim_fw_bank_digest.h"

namespace {
constexpr uint64_t kOffsetBasis = 0xCBF29CE484222325ull;
constexpr uint64_t kPrime = 0x100000001B3ull;

uint64_t Mix(uint64_t digest, const uint8_t *data, uint32_t length)
{
    for (uint32_t i = 0; i < length; i++) {
        // The XOR comes before the multiplication, which is what makes this FNV-1a rather than
        // FNV-1. The product wraps modulo 2^64, and a length of 0 returns the digest unchanged.
        digest = (digest ^ data[i]) * kPrime;
    }
    return digest;
}

uint64_t MixRange(uint64_t digest, uint32_t offset, const uint8_t *data, uint32_t length)
{
    // Offset and length are laid out low byte first, whatever the host's byte order: offset 0x1234
    // is mixed as 34 12 00 00. With the length mixed ahead of the data, the same bytes split into
    // two writes give another digest, so the check has to replay the same ranges in the same
    // order.
    const uint8_t where[8] = {static_cast<uint8_t>(offset),       static_cast<uint8_t>(offset >> 8),
                              static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 24),
                              static_cast<uint8_t>(length),       static_cast<uint8_t>(length >> 8),
                              static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
    return Mix(Mix(digest, where, sizeof where), data, length);
}
} // namespace

void SimFwBankDigestStart(SimFwBankDigest *bank)
{
    bank->kept = true;
    bank->digest = kOffsetBasis;
    bank->ranges.clear();
}

void SimFwBankDigestAdd(SimFwBankDigest *bank, uint32_t offset, const uint8_t *data, uint32_t length)
{
    if (!bank->kept) {
        return;
    }
    bank->digest = MixRange(bank->digest, offset, data, length);
    bank->ranges.emplace_back(offset, length);
}

bool SimFwBankDigestAuthentic(const SimFwBankDigest &bank, const SimFwBankRead &read)
{
    if (!bank.kept) {
        return true;
    }
    uint64_t digest = kOffsetBasis;
    std::vector<uint8_t> bytes;
    for (const auto &[offset, length] : bank.ranges) {
        // Sizes the buffer to this range and clears what the previous range left in it.
        bytes.assign(length, 0xFF);
        if (!read(offset, bytes.data(), length)) {
            return false;
        }
        // The range counts as the flash stands now, so one that a later write covered with other
        // bytes makes the digests differ.
        digest = MixRange(digest, offset, bytes.data(), length);
    }
    return digest == bank.digest;
}

void SimFwBankDigestForget(SimFwBankDigest *bank)
{
    bank->kept = false;
    bank->digest = 0;
    bank->ranges.clear();
}
