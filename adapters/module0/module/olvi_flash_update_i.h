// Helpers the flash update routines of the integrated-NVM generations
// share: the debug category of their messages, an owned byte buffer from
// the access layer's allocator (its size rounded up to whole dwords, so that
// the FLSW writer's dword reads never run past it), and the pointer-word
// encoding of a flash offset.
#pragma once

#include <cstdint>
#include <cstring>

#include "kepos_memory.h"
#include "olvi_flash.h"
#include "olvi_flash_module.h"


class OlviFlashUpdateBuffer {
public:
    OlviFlashUpdateBuffer() = default;
    explicit OlviFlashUpdateBuffer(uint32_t Size, uint8_t Fill = 0) { (void)Allocate(Size, Fill); }
    ~OlviFlashUpdateBuffer() { KEP_FREE(m_data); }
    OlviFlashUpdateBuffer(const OlviFlashUpdateBuffer &) = delete;
    OlviFlashUpdateBuffer &operator=(const OlviFlashUpdateBuffer &) = delete;

    // (Re)allocates Size bytes, every byte (the padding included) Fill.
    bool Allocate(uint32_t Size, uint8_t Fill = 0)
    {
        KEP_FREE(m_data);
        m_data = Size <= kLargest ? static_cast<uint8_t *>(KEP_ALLOCATE(Padded(Size))) : nullptr;
        m_size = m_data != nullptr ? Size : 0;
        if (m_data != nullptr && Fill != 0) {
            std::memset(m_data, Fill, Padded(Size));
        }
        return m_data != nullptr;
    }
    bool Ok() const { return m_data != nullptr; }
    uint8_t *Data() const { return m_data; }
    uint32_t Size() const { return m_size; }

private:
    static constexpr uint32_t kLargest = 0xFFFFFFFCu;
    static uint64_t Padded(uint32_t Size) { return (static_cast<uint64_t>(Size) + 3u) & ~3ull; }
    uint32_t m_size = 0;
    uint8_t *m_data = nullptr;
};

// The Shadow RAM pointer word of a 4,096-byte aligned flash offset.
inline uint16_t OlviEncodeFlashModulePointer(uint32_t Offset)
{
    return static_cast<uint16_t>((Offset >> OLVI_POINTER_SECTOR_SHIFT) | OLVI_POINTER_IN_SECTORS);
}

// Whether a whole-flash image fits the adapter's flash: the flash size's
// read failure, or 0xC86A2010 for a null or empty image or one longer than
// the flash (each logged).
[[nodiscard]] KEP_STATUS OlviCheckImageFitsFlash(KEP_ADAPTER_HANDLE Handle, const void *Image, uint32_t Length);

// A little-endian 16-bit word of a byte buffer.
inline uint16_t OlviImageWord(const uint8_t *Bytes, uint32_t Word)
{
    return static_cast<uint16_t>(Bytes[2u * Word] | (Bytes[2u * Word + 1u] << 8));
}
