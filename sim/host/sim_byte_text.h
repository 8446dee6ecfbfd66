// Byte vectors as file text and back, copied as one block: the element-wise
// copy a string built from vector iterators makes (each byte converted from
// uint8_t to char) costs a call per byte in a build without optimization,
// and the images copied this way are megabytes long.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline std::string SimBytesText(const std::vector<uint8_t> &Bytes)
{
    return std::string(reinterpret_cast<const char *>(Bytes.data()), Bytes.size());
}

// The bytes From to To (exclusive) of Text.
inline std::vector<uint8_t> SimTextBytes(const std::string &Text, size_t From, size_t To)
{
    const uint8_t *begin = reinterpret_cast<const uint8_t *>(Text.data());
    return std::vector<uint8_t>(begin + From, begin + To);
}
