// The fuse-word decoders of the diagnostics: the 64-bit fuse word read
// from its register pair and cut into its fields, each bit-reversed over
// its width; J21 lays the word out its own way.
#include <cstring>

#include "kepos_util.h"
#include "tesk_diag.h"
#include "tesk_diag_regs.h"

using namespace tesk_diag;

namespace {
constexpr uint32_t kJ21FuseLow = 0x16004, kJ21FuseHigh = 0x16008;
constexpr uint32_t kFuseLow = 0x1603C, kFuseHigh = 0x16040;
constexpr uint32_t kValidField1Low = 6, kValidField1High = 12;

// Bits Last..First of the word, reversed over their width.
uint32_t Bits(uint64_t Word, uint32_t Last, uint32_t First)
{
    const uint32_t width = Last - First + 1;
    const uint32_t value = static_cast<uint32_t>((Word >> First) & ((1ull << width) - 1));
    return KepReverseBits(value, width);
}

bool Bit(uint64_t Word, uint32_t Number) { return ((Word >> Number) & 1u) != 0; }

KEP_STATUS Decode(KEP_ADAPTER_HANDLE Handle, uint32_t Low, uint32_t High, bool J21, TESK_FUSE_WORD *Decoded)
{
    if (Decoded == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memset(Decoded, 0, sizeof(*Decoded));
    const uint64_t word = (static_cast<uint64_t>(Read(Handle, High)) << 32) | Read(Handle, Low);
    if (word == 0) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    Decoded->Raw = word;
    uint32_t *f = Decoded->Field;
    f[0] = Bits(word, 1, 0);
    f[1] = Bits(word, 5, 2);
    f[2] = Bits(word, 11, 6);
    if (J21) {
        f[3] = Bits(word, 21, 12);
        const uint32_t combined = Bits(word, 35, 22);
        f[6] = combined >> 4;
        f[7] = combined & 0xFu;
        const uint32_t f4 = Bits(word, 42, 36), f5 = Bits(word, 49, 43);
        f[4] = f4 & 0x3Fu;
        Decoded->Field4Flag = (f4 & 0x40u) != 0;
        f[5] = f5 & 0x3Fu;
        Decoded->Field5Flag = (f5 & 0x40u) != 0;
        Decoded->WordFlag = Bit(word, 50);
    } else {
        f[4] = Bits(word, 18, 13);
        Decoded->Field4Flag = Bit(word, 12);
        f[5] = Bits(word, 25, 20);
        Decoded->Field5Flag = Bit(word, 19);
        f[3] = Bits(word, 30, 26);
        f[6] = Bits(word, 56, 31);
        Decoded->WordFlag = Bit(word, 63);
    }
    Decoded->Valid = f[1] >= kValidField1Low && f[1] <= kValidField1High;
    return Decoded->Valid ? KEP_SUCCESS : KEP_STATUS_NOT_IMPLEMENTED;
}
} // namespace

KEP_STATUS _KepTeskDecodeFuseWord(KEP_ADAPTER_HANDLE Handle, TESK_FUSE_WORD *Decoded)
{
    return Decode(Handle, kFuseLow, kFuseHigh, false, Decoded);
}

KEP_STATUS _KepTeskDecodeFuseWordJ21(KEP_ADAPTER_HANDLE Handle, TESK_FUSE_WORD *Decoded)
{
    return Decode(Handle, kJ21FuseLow, kJ21FuseHigh, true, Decoded);
}
