// Little-endian field access at explicit offsets of byte buffers: every
// record that crosses a boundary (driver callback records, ioctl records,
// image and file formats) is read and written through these helpers.
//
// They sit on every register access, so each one is a single unaligned load
// or store on a little-endian host (the byte copy compiles to one move) and
// a byte swap on a big-endian one.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace kep_bytes_detail {
template <typename Value>
inline Value ToLittle(Value value)
{
    if constexpr (std::endian::native == std::endian::little) {
        return value;
    } else {
        Value swapped = 0;
        for (unsigned i = 0; i < sizeof(Value); i++) {
            swapped = static_cast<Value>((swapped << 8) | ((value >> (8 * i)) & 0xFFu));
        }
        return swapped;
    }
}

template <typename Value>
inline void Put(uint8_t *Bytes, Value value)
{
    value = ToLittle(value);
    std::memcpy(Bytes, &value, sizeof(value));
}

template <typename Value>
inline Value Get(const uint8_t *Bytes)
{
    Value value;
    std::memcpy(&value, Bytes, sizeof(value));
    return ToLittle(value);
}
} // namespace kep_bytes_detail

inline void KepPutLe16(uint8_t *Bytes, uint16_t Value) { kep_bytes_detail::Put<uint16_t>(Bytes, Value); }

inline void KepPutLe32(uint8_t *Bytes, uint32_t Value) { kep_bytes_detail::Put<uint32_t>(Bytes, Value); }

inline void KepPutLe64(uint8_t *Bytes, uint64_t Value) { kep_bytes_detail::Put<uint64_t>(Bytes, Value); }

inline uint16_t KepGetLe16(const uint8_t *Bytes) { return kep_bytes_detail::Get<uint16_t>(Bytes); }

inline uint32_t KepGetLe32(const uint8_t *Bytes) { return kep_bytes_detail::Get<uint32_t>(Bytes); }

inline uint64_t KepGetLe64(const uint8_t *Bytes) { return kep_bytes_detail::Get<uint64_t>(Bytes); }
