// Field access of the 32-byte admin command descriptor at its fixed
// little-endian offsets.
#include "kepadminq.h"

#include "kepbytes.h"

namespace {
// A parameter field of Width bytes at Offset lies inside the 16 parameter bytes.
bool ParameterFits(uint32_t Offset, uint32_t Width)
{
    // The first test keeps the subtraction from wrapping. Offset 14 with width 4 fails because 4 >
    // 2, offset 12 passes, and offset 20 is stopped before 16 - 20 could turn into a huge unsigned
    // number.
    return Offset <= KEP_ADMINQ_PARAMETER_SIZE && Width <= KEP_ADMINQ_PARAMETER_SIZE - Offset;
}

// Does no range check itself, so each caller asks ParameterFits first with the width it is about
// to touch.
const uint8_t *ParameterBytes(const KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Offset)
{
    return Descriptor->Bytes + KEP_ADMINQ_OFFSET_PARAMETERS + Offset;
}

// The writable twin of the overload above; the constness of the descriptor picks between them, so
// a getter cannot obtain a writable pointer.
uint8_t *ParameterBytes(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Offset)
{
    return Descriptor->Bytes + KEP_ADMINQ_OFFSET_PARAMETERS + Offset;
}
} // namespace

uint16_t KepAdminQGetFlags(const KEP_ADMINQ_DESCRIPTOR *Descriptor)
{
    // Going through the byte helper fixes the order to little-endian whatever the host is, and
    // does not depend on how the descriptor is aligned in memory. The fixed-field accessors below
    // work the same way.
    return KepGetLe16(Descriptor->Bytes + KEP_ADMINQ_OFFSET_FLAGS);
}

void KepAdminQSetFlags(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint16_t Flags)
{
    KepPutLe16(Descriptor->Bytes + KEP_ADMINQ_OFFSET_FLAGS, Flags);
}

uint16_t KepAdminQGetOpcode(const KEP_ADMINQ_DESCRIPTOR *Descriptor)
{
    return KepGetLe16(Descriptor->Bytes + KEP_ADMINQ_OFFSET_OPCODE);
}

void KepAdminQSetOpcode(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint16_t Opcode)
{
    KepPutLe16(Descriptor->Bytes + KEP_ADMINQ_OFFSET_OPCODE, Opcode);
}

uint16_t KepAdminQGetDataLength(const KEP_ADMINQ_DESCRIPTOR *Descriptor)
{
    return KepGetLe16(Descriptor->Bytes + KEP_ADMINQ_OFFSET_DATA_LENGTH);
}

void KepAdminQSetDataLength(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint16_t Length)
{
    // The length is stored as given, with no comparison against KEP_ADMINQ_MAX_BUFFER_SIZE.
    KepPutLe16(Descriptor->Bytes + KEP_ADMINQ_OFFSET_DATA_LENGTH, Length);
}

uint16_t KepAdminQGetReturnValue(const KEP_ADMINQ_DESCRIPTOR *Descriptor)
{
    return KepGetLe16(Descriptor->Bytes + KEP_ADMINQ_OFFSET_RETURN_VALUE);
}

void KepAdminQSetReturnValue(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint16_t Value)
{
    KepPutLe16(Descriptor->Bytes + KEP_ADMINQ_OFFSET_RETURN_VALUE, Value);
}

uint32_t KepAdminQGetCookieHigh(const KEP_ADMINQ_DESCRIPTOR *Descriptor)
{
    return KepGetLe32(Descriptor->Bytes + KEP_ADMINQ_OFFSET_COOKIE_HIGH);
}

void KepAdminQSetCookieHigh(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Cookie)
{
    // Writes one half of the cookie and leaves the other alone, so a full 64-bit cookie takes both
    // setters.
    KepPutLe32(Descriptor->Bytes + KEP_ADMINQ_OFFSET_COOKIE_HIGH, Cookie);
}

uint32_t KepAdminQGetCookieLow(const KEP_ADMINQ_DESCRIPTOR *Descriptor)
{
    return KepGetLe32(Descriptor->Bytes + KEP_ADMINQ_OFFSET_COOKIE_LOW);
}

void KepAdminQSetCookieLow(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Cookie)
{
    KepPutLe32(Descriptor->Bytes + KEP_ADMINQ_OFFSET_COOKIE_LOW, Cookie);
}

uint8_t KepAdminQGetParameter8(const KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Offset)
{
    // A result of 0 can mean a stored zero or an offset outside the parameters; the caller gets no
    // sign of which.
    return ParameterFits(Offset, 1) ? *ParameterBytes(Descriptor, Offset) : 0;
}

void KepAdminQSetParameter8(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Offset, uint8_t Value)
{
    // Offsets 0 to 15 are written and 16 onward is silently ignored, which protects whatever
    // follows the descriptor in memory.
    if (ParameterFits(Offset, 1)) {
        *ParameterBytes(Descriptor, Offset) = Value;
    }
}

uint16_t KepAdminQGetParameter16(const KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Offset)
{
    // The last valid offset is 14. Odd offsets are allowed, since the value is put together from
    // bytes.
    return ParameterFits(Offset, 2) ? KepGetLe16(ParameterBytes(Descriptor, Offset)) : 0;
}

void KepAdminQSetParameter16(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Offset, uint16_t Value)
{
    if (ParameterFits(Offset, 2)) {
        KepPutLe16(ParameterBytes(Descriptor, Offset), Value);
    }
}

uint32_t KepAdminQGetParameter32(const KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Offset)
{
    return ParameterFits(Offset, 4) ? KepGetLe32(ParameterBytes(Descriptor, Offset)) : 0;
}

int64_t KepAdminQGetDpllPhaseOffset(const KEP_ADMINQ_DESCRIPTOR *Descriptor)
{
    // Bit 47 is the sign of the 48-bit number and sits at bit 15 of the high dword.
    constexpr uint64_t kSignBit = 1ull << 47;
    // Bits 48 to 63, set together to carry a negative sign up to 64 bits.
    constexpr uint64_t kSignExtension = 0xFFFF000000000000ull;
    constexpr int64_t kDivisor = 1000;
    // The high dword comes first in the parameters, so a single 64-bit little-endian read would
    // swap the halves. The cast before the shift is needed, as shifting a 32-bit value by 32 is
    // undefined.
    uint64_t raw = static_cast<uint64_t>(KepAdminQGetParameter32(Descriptor, 4)) << 32 |
                   KepAdminQGetParameter32(Descriptor, 8);
    // High 0x0000FFFF and low 0xFFFFF830 have bit 47 set; extended, they are -2000, and the result
    // is -2. A raw -1999 gives -1.
    if ((raw & kSignBit) != 0) {
        raw |= kSignExtension;
    }
    return static_cast<int64_t>(raw) / kDivisor;
}

void KepAdminQSetParameter32(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t Offset, uint32_t Value)
{
    // The last valid offset is 12; a word that fits only in part is dropped whole.
    if (ParameterFits(Offset, 4)) {
        KepPutLe32(ParameterBytes(Descriptor, Offset), Value);
    }
}

uint64_t KepAdminQGetBufferAddress(const KEP_ADMINQ_DESCRIPTOR *Descriptor)
{
    // Held in 64 bits so that the shift below keeps the upper half of the address.
    uint64_t high = KepGetLe32(Descriptor->Bytes + KEP_ADMINQ_OFFSET_ADDRESS_HIGH);
    return (high << 32) | KepGetLe32(Descriptor->Bytes + KEP_ADMINQ_OFFSET_ADDRESS_LOW);
}

void KepAdminQSetBufferAddress(KEP_ADMINQ_DESCRIPTOR *Descriptor, uint64_t Address)
{
    // Address 0x123456780 is stored as 1 at byte 24 and 0x23456780 at byte 28. These bytes are
    // also parameter bytes 8 to 15, so a parameter written there earlier is overwritten.
    KepPutLe32(Descriptor->Bytes + KEP_ADMINQ_OFFSET_ADDRESS_HIGH, static_cast<uint32_t>(Address >> 32));
    KepPutLe32(Descriptor->Bytes + KEP_ADMINQ_OFFSET_ADDRESS_LOW, static_cast<uint32_t>(Address));
}
