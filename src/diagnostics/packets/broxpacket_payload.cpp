// Payload patterns of test packets and the random packet size.
#include <cstring>

#include "broxpacket_i.h"
#include "broxpacket_random_i.h"

namespace {
BROX_RANDOM_SOURCE g_randomSource = nullptr;

constexpr uint8_t kCycle5[5] = {0x0A, 0x0C, 0x0E, 0x05, 0x03};
constexpr uint8_t kCycle3[3] = {0x00, 0x08, 0x80};
constexpr uint32_t kMagicSync = 6;
constexpr uint32_t kPermutationRange = 251;
constexpr uint32_t kBytesPerStep = 250;

uint32_t DrawStep(void)
{
    const uint32_t step = _BroxPacketRandom() & 0xFFu;
    return step == 0 ? 1 : step;
}

void FillRandom(const BROX_ADAPTER_NODE *Node, uint8_t *Buffer, uint32_t Length)
{
    if (Node == nullptr) {
        for (uint32_t k = 0; k < Length; k++) {
            Buffer[k] = static_cast<uint8_t>(_BroxPacketRandom());
        }
        return;
    }
    uint32_t s = _BroxPacketRandom() & 0xFFu;
    uint32_t t = DrawStep();
    for (uint32_t k = 0; k < Length; k++) {
        if (s >= kPermutationRange) {
            const uint32_t once = s - kPermutationRange;
            s = once >= kPermutationRange ? s - 2 * kPermutationRange : once;
        }
        Buffer[k] = Node->RandomPermutation[s];
        s += t;
        if (k % kBytesPerStep == kBytesPerStep - 1) {
            t = DrawStep();
        }
    }
}
} // namespace

void _BroxSetRandomSourceForTest(BROX_RANDOM_SOURCE Source) { g_randomSource = Source; }

uint32_t _BroxPacketRandom(void) { return g_randomSource != nullptr ? g_randomSource() : _BroxRandom(); }

uint32_t _BroxFillPayload(const BROX_ADAPTER_NODE *Node, uint32_t Pattern, uint8_t *Buffer, uint32_t Length,
                          const uint8_t *UserData, uint32_t UserDataLength)
{
    if (Buffer == nullptr || Length == 0) {
        return 0;
    }
    switch (Pattern) {
    case BROX_PATTERN_INCREMENTING:
        for (uint32_t k = 0; k < Length; k++) {
            Buffer[k] = static_cast<uint8_t>(k);
        }
        break;
    case BROX_PATTERN_RANDOM:
    case BROX_PATTERN_RANDOM_2: FillRandom(Node, Buffer, Length); break;
    case BROX_PATTERN_USER_DATA:
        if (UserData == nullptr || UserDataLength == 0) {
            return 0;
        }
        for (uint32_t k = 0; k < Length; k++) {
            Buffer[k] = UserData[k % UserDataLength];
        }
        break;
    case BROX_PATTERN_ONES: std::memset(Buffer, 0xFF, Length); break;
    case BROX_PATTERN_AA: std::memset(Buffer, 0xAA, Length); break;
    case BROX_PATTERN_5A: std::memset(Buffer, 0x5A, Length); break;
    case BROX_PATTERN_CYCLE_5:
        for (uint32_t k = 0; k < Length; k++) {
            Buffer[k] = kCycle5[k % 5];
        }
        break;
    case BROX_PATTERN_LENGTH:
        for (uint32_t k = 0; k < Length; k++) {
            Buffer[k] = static_cast<uint8_t>((k % 2) == 0 ? Length : Length >> 8);
        }
        break;
    case BROX_PATTERN_CYCLE_3:
        for (uint32_t k = 0; k < Length; k++) {
            Buffer[k] = kCycle3[k % 3];
        }
        break;
    case BROX_PATTERN_55: std::memset(Buffer, 0x55, Length); break;
    case BROX_PATTERN_MAGIC:
        for (uint32_t k = 0; k < Length; k++) {
            if (k < kMagicSync) {
                Buffer[k] = 0xFF;
            } else if (Node != nullptr) {
                Buffer[k] = Node->MacAddress[k % 6];
            } else {
                return kMagicSync;
            }
        }
        break;
    default: std::memset(Buffer, 0, Length); break;
    }
    return Length;
}

uint32_t _BroxGetRandomPacketSize(const BROX_TXRX_PARAMETERS *Parameters)
{
    if (Parameters == nullptr) {
        return 0;
    }
    const float span = static_cast<float>(static_cast<int64_t>(Parameters->MaxRandomPacketSize) + 1 -
                                          static_cast<int64_t>(Parameters->MinRandomPacketSize));
    _BroxSeedRandom();
    const uint32_t r = _BroxPacketRandom();
    const double x = static_cast<double>(static_cast<float>(r) * span) * (1.0 / 2147483648.0);
    uint32_t size = static_cast<uint16_t>(static_cast<int64_t>(x));
    if (size < Parameters->MinRandomPacketSize) {
        size = Parameters->MinRandomPacketSize;
    }
    if (size > Parameters->MaxRandomPacketSize) {
        size = Parameters->MaxRandomPacketSize;
    }
    return size;
}
