// The access layer's mailbox message record as the 10-gigabit PF and VF
// operations read it: a u16 (the VF number on a PF; a VF does not read
// it), the size in words, then the words.
#pragma once

#include <cstdint>
#include <cstring>

constexpr uint32_t kTeskMbxMessageHeader = 4;

inline uint16_t TeskMbxMessageVf(const void *Message)
{
    uint16_t vf = 0;
    std::memcpy(&vf, Message, sizeof(vf));
    return vf;
}

inline uint16_t TeskMbxMessageSize(const void *Message)
{
    uint16_t size = 0;
    std::memcpy(&size, static_cast<const uint8_t *>(Message) + 2, sizeof(size));
    return size;
}

inline uint32_t *TeskMbxMessageWords(void *Message)
{
    return reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(Message) + kTeskMbxMessageHeader);
}
