// Small synthetic images for the image-model tests, built in memory: an SPI
// flash header, a PLDM package header (with its CRC-32) in front of a
// payload, and buffers the handle takes over.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "kepos_memory.h"

namespace imagetest {

// 4096 bytes: 16 zero bytes, 5A A5 F0 0F, then 0xFF.
inline std::vector<uint8_t> SpiHeader()
{
    std::vector<uint8_t> header(4096, 0xFF);
    std::memset(header.data(), 0, 16);
    const uint8_t signature[4] = {0x5A, 0xA5, 0xF0, 0x0F};
    std::memcpy(header.data() + 16, signature, 4);
    return header;
}

inline uint32_t Crc32(const uint8_t *Data, size_t Size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < Size; i++) {
        crc ^= Data[i];
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return ~crc;
}

// A package header of format 1.0: identifier, revision, size, date, a
// one-bit component bitmap, a version string, Records device ID records of
// 11 bytes plus a bitmap byte, no components, the checksum.
inline std::vector<uint8_t> PldmHeader(uint8_t Records = 1, bool GoodChecksum = true)
{
    const uint8_t identifier[16] = {0xF0, 0x18, 0x87, 0x8C, 0xCB, 0x7D, 0x49, 0x43,
                                    0x98, 0x00, 0xA0, 0x2F, 0x05, 0x9A, 0xCA, 0x02};
    std::vector<uint8_t> h(identifier, identifier + 16);
    h.push_back(1);                 // format revision
    h.push_back(0);                 // size, filled below
    h.push_back(0);
    h.insert(h.end(), 13, 0);       // release date and time
    h.push_back(8);                 // component bitmap bits
    h.push_back(0);
    h.push_back(1);                 // version string type
    const char version[] = "pkg1";
    h.push_back(sizeof(version) - 1);
    h.insert(h.end(), version, version + sizeof(version) - 1);
    h.push_back(Records);
    for (uint8_t r = 0; r < Records; r++) {
        const uint8_t record[12] = {12, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1};
        h.insert(h.end(), record, record + sizeof(record));
    }
    h.push_back(0);                 // no component images
    h.push_back(0);
    uint16_t size = static_cast<uint16_t>(h.size() + 4);
    h[17] = static_cast<uint8_t>(size);
    h[18] = static_cast<uint8_t>(size >> 8);
    uint32_t crc = Crc32(h.data(), h.size()) ^ (GoodChecksum ? 0u : 1u);
    for (int i = 0; i < 4; i++) {
        h.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    }
    return h;
}

inline std::vector<uint8_t> Join(std::vector<uint8_t> A, const std::vector<uint8_t> &B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// A copy of the bytes in a buffer of the access layer's allocator, for a
// handle to take over.
inline uint8_t *Buffer(const std::vector<uint8_t> &Bytes)
{
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(Bytes.empty() ? 1 : Bytes.size()));
    if (buffer != nullptr && !Bytes.empty()) {
        std::memcpy(buffer, Bytes.data(), Bytes.size());
    }
    return buffer;
}

}  // namespace imagetest
