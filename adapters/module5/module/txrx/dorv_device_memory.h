// Copies to and from the device DMA memory of the 40-gigabit diagnostic
// queues (rings, receive buffers, the head write-back word, the pool's
// transmit buffers): that memory is the kernel's, reached only through the
// access layer's copies.
#pragma once

#include <cstdint>

#include "kepbytes.h"
#include "kepmemoryaccess.h"

inline void DorvToDevice(void *Device, const void *Host, uint32_t Length) { (void)KepUtoKMemcpy(Device, Host, Length); }

inline void DorvFromDevice(void *Host, const void *Device, uint32_t Length)
{
    (void)KepKtoUMemcpy(Host, Device, Length);
}

inline void DorvZeroDevice(void *Device, uint32_t Length)
{
    static const uint8_t kZeros[512] = {};
    auto *bytes = static_cast<uint8_t *>(Device);
    for (uint32_t done = 0; done < Length; done += sizeof(kZeros)) {
        const uint32_t part = Length - done < sizeof(kZeros) ? Length - done : static_cast<uint32_t>(sizeof(kZeros));
        DorvToDevice(bytes + done, kZeros, part);
    }
}

// The 64-bit little-endian word at Offset of device memory.
inline uint64_t DorvDeviceLe64(const void *Device, uint32_t Offset)
{
    uint8_t bytes[8] = {};
    DorvFromDevice(bytes, static_cast<const uint8_t *>(Device) + Offset, sizeof(bytes));
    return KepGetLe64(bytes);
}
