// Builds VPD byte streams for the VPD library's tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "wyxvpd.h"

// Keyword and data pairs in stream order. A vector keeps that order, which decides the byte
// layout.
typedef std::vector<std::pair<std::string, std::string>> VpdKeys;

// Each call appends to Bytes in the order it is chained, so a test picks the layout and can also
// build a malformed stream. The RV checksum depends on the bytes before it, so it stays 0 until
// Finish().
class VpdStream {
public:
    VpdStream &Str(const std::string &Text)
    {
        Tag(0x82, (uint32_t)Text.size());
        Bytes.insert(Bytes.end(), Text.begin(), Text.end());
        return *this;
    }
    // A VPD-R resource with its keywords and, unless RvLength is 0, an RV
    // keyword of that length whose checksum is fixed by Finish().
    VpdStream &Ro(const VpdKeys &Keys, uint32_t RvLength = 1)
    {
        // An RV adds a 3-byte header to its data. "PN" with "P-1" takes 6 bytes and a one-byte RV
        // takes 4, so the length is 10.
        uint32_t length = KeysLength(Keys) + (RvLength == 0 ? 0 : RvLength + 3);
        Tag(0x90, length);
        AddKeys(Keys);
        if (RvLength != 0) {
            Bytes.push_back('R');
            Bytes.push_back('V');
            Bytes.push_back((uint8_t)RvLength);
            ChecksumAt = (int)Bytes.size();
            Bytes.insert(Bytes.end(), RvLength, 0);
        }
        return *this;
    }
    VpdStream &Rw(const VpdKeys &Keys)
    {
        Tag(0x91, KeysLength(Keys));
        AddKeys(Keys);
        return *this;
    }
    VpdStream &End()
    {
        Bytes.push_back(0x78);
        return *this;
    }
    VpdStream &Raw(std::initializer_list<uint8_t> Extra)
    {
        Bytes.insert(Bytes.end(), Extra);
        return *this;
    }
    // Fixes the RV checksum and gives the stream.
    std::vector<uint8_t> Finish()
    {
        if (ChecksumAt >= 0) {
            uint8_t sum = 0;
            for (int i = 0; i < ChecksumAt; i++) {
                sum = (uint8_t)(sum + Bytes[i]);
            }
            // Makes the sum through this byte 0 modulo 256. Ro({}) alone gives 90 04 00 52 56 01,
            // which sums to 0x3D, so 0xC3 is stored. The loop stops before this byte, so a
            // repeated Finish() stores the same value.
            Bytes[ChecksumAt] = (uint8_t)(0u - sum);
        }
        return Bytes;
    }
    std::vector<uint16_t> Words(bool Swapped = false)
    {
        std::vector<uint8_t> bytes = Finish();
        if (bytes.size() % 2) {
            bytes.push_back(0);
        }
        std::vector<uint16_t> words;
        for (size_t i = 0; i < bytes.size(); i += 2) {
            // The earlier byte goes in the low half: 82 03 becomes 0x0382, or 0x8203 when swapped.
            uint16_t word = (uint16_t)(bytes[i] | bytes[i + 1] << 8);
            words.push_back(Swapped ? (uint16_t)(word << 8 | word >> 8) : word);
        }
        return words;
    }

private:
    void Tag(uint8_t Value, uint32_t Length)
    {
        Bytes.push_back(Value);
        Bytes.push_back((uint8_t)(Length & 0xFF));
        Bytes.push_back((uint8_t)(Length >> 8));
    }
    static uint32_t KeysLength(const VpdKeys &Keys)
    {
        uint32_t length = 0;
        for (const auto &key : Keys) {
            length += 3 + (uint32_t)key.second.size();
        }
        return length;
    }
    void AddKeys(const VpdKeys &Keys)
    {
        for (const auto &key : Keys) {
            Bytes.push_back((uint8_t)key.first[0]);
            Bytes.push_back((uint8_t)key.first[1]);
            // The length has one byte here, so data must stay within 255 bytes to agree with
            // KeysLength().
            Bytes.push_back((uint8_t)key.second.size());
            Bytes.insert(Bytes.end(), key.second.begin(), key.second.end());
        }
    }
    std::vector<uint8_t> Bytes;
    int ChecksumAt = -1;
};

// The stream bytes of a record in normal order, through its end.
inline std::vector<uint8_t> VpdImageBytes(const VPD_IMAGE &Image)
{
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < Image.End; i++) {
        // Takes the low byte first, so a record still held byte-swapped would come out with each
        // pair exchanged.
        uint16_t word = Image.Words[i / 2];
        bytes.push_back((uint8_t)((i & 1) ? word >> 8 : word & 0xFF));
    }
    return bytes;
}

// Byte sum of the stream through the RV checksum byte (0 when it is valid).
inline uint8_t VpdSumThroughChecksum(const VPD_IMAGE &Image)
{
    std::vector<uint8_t> bytes = VpdImageBytes(Image);
    for (uint32_t i = 0; i < Image.FieldCount; i++) {
        if (Image.Fields[i].Type == VPD_TYPE_CHECKSUM) {
            uint8_t sum = 0;
            // Offset is that of the checksum byte itself, so the sum includes it.
            for (uint32_t b = 0; b <= Image.Fields[i].Offset; b++) {
                sum = (uint8_t)(sum + bytes[b]);
            }
            return sum;
        }
    }
    // No RV field was found; the value is nonzero, so a comparison with 0 fails.
    return 0xFF;
}

inline VPD_FIELD VpdMakeField(uint32_t Type, const char *Keyword, const std::string &Data)
{
    // Zeroing leaves the keyword 0 for a null Keyword and the data zero-filled past its length.
    VPD_FIELD field = {};
    field.Type = Type;
    if (Keyword != nullptr) {
        field.Keyword[0] = (uint8_t)Keyword[0];
        field.Keyword[1] = (uint8_t)Keyword[1];
    }
    field.Length = (uint16_t)Data.size();
    for (size_t i = 0; i < Data.size(); i++) {
        field.Data[i] = (uint8_t)Data[i];
    }
    return field;
}
