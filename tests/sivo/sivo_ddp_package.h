// DDP packages built by the tests: buffers of sections, configuration and
// signing segments, and the package around them.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "kepbytes.h"

namespace ddptest {

constexpr uint32_t kBufferSize = 4096;
constexpr uint32_t kMetadata = 1;

struct Section {
    uint32_t Type;
    std::vector<uint8_t> Data;
};

// A section of count bytes counting up from first.
inline Section Table(uint32_t Type, uint32_t Count, uint8_t First)
{
    Section section{Type, std::vector<uint8_t>(Count)};
    for (uint32_t i = 0; i < Count; i++) {
        section.Data[i] = static_cast<uint8_t>(First + i);
    }
    return section;
}

// The metadata section: version, 32-byte name, the 32-bit value behind it.
inline Section Metadata(const uint8_t (&Version)[4], const std::string &Name, uint32_t Value = 0)
{
    Section section{kMetadata, std::vector<uint8_t>(40)};
    std::memcpy(section.Data.data(), Version, 4);
    std::memcpy(section.Data.data() + 4, Name.data(), Name.size() < 32 ? Name.size() : 32);
    KepPutLe32(section.Data.data() + 36, Value);
    return section;
}

// A label section: count, then 66-byte labels (value, 64-byte name).
inline Section Labels(uint32_t Type, const std::vector<std::pair<uint16_t, std::string>> &Entries)
{
    Section section{Type, std::vector<uint8_t>(2 + 66 * Entries.size())};
    KepPutLe16(section.Data.data(), static_cast<uint16_t>(Entries.size()));
    for (size_t i = 0; i < Entries.size(); i++) {
        uint8_t *label = section.Data.data() + 2 + 66 * i;
        KepPutLe16(label, Entries[i].first);
        std::memcpy(label + 2, Entries[i].second.data(), Entries[i].second.size() < 64 ? Entries[i].second.size() : 64);
    }
    return section;
}

// A boost TCAM section (type 56): count, 2 bytes, 88-byte entries, each
// with its address and the rest filled with a pattern of the address.
inline Section BoostTcam(const std::vector<uint16_t> &Addresses, uint32_t Type = 56)
{
    Section section{Type, std::vector<uint8_t>(4 + 88 * Addresses.size())};
    KepPutLe16(section.Data.data(), static_cast<uint16_t>(Addresses.size()));
    for (size_t i = 0; i < Addresses.size(); i++) {
        uint8_t *entry = section.Data.data() + 4 + 88 * i;
        KepPutLe16(entry, Addresses[i]);
        for (uint32_t b = 2; b < 88; b++) {
            entry[b] = static_cast<uint8_t>(Addresses[i] + b);
        }
    }
    return section;
}

// 16-bit values, little-endian, one after the other.
inline std::vector<uint8_t> Le16s(std::initializer_list<uint16_t> List)
{
    std::vector<uint8_t> bytes;
    for (uint16_t v : List) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    return bytes;
}

// A table section with a count and a first index: count, offset, then the
// entries' bytes.
inline Section Counted(uint32_t Type, uint16_t Count, uint16_t First, const std::vector<uint8_t> &Entries)
{
    Section section{Type, std::vector<uint8_t>(4)};
    KepPutLe16(section.Data.data(), Count);
    KepPutLe16(section.Data.data() + 2, First);
    section.Data.insert(section.Data.end(), Entries.begin(), Entries.end());
    return section;
}

// A field-vector word: protocol ID, offset, one byte.
struct Word {
    uint8_t ProtId;
    uint16_t Offset;
};
constexpr Word kEmptyWord = {0xFF, 0x1FF};

// A field-vector section of vectors of Width words (the unlisted words of a
// vector empty), the first standing for profile First.
inline Section FieldVectors(uint32_t Type, uint16_t First, uint32_t Width, const std::vector<std::vector<Word>> &Vectors)
{
    std::vector<uint8_t> bytes(4 * Width * Vectors.size());
    for (size_t v = 0; v < Vectors.size(); v++) {
        for (uint32_t w = 0; w < Width; w++) {
            const Word word = w < Vectors[v].size() ? Vectors[v][w] : kEmptyWord;
            uint8_t *at = bytes.data() + 4 * (Width * v + w);
            at[0] = word.ProtId;
            KepPutLe16(at + 1, word.Offset);
        }
    }
    return Counted(Type, static_cast<uint16_t>(Vectors.size()), First, bytes);
}

// The VLAN-mode section (type 58): count 1, offset 0, a 192-bit map with
// one bit set.
inline Section VlanModeSection(uint32_t Bit)
{
    std::vector<uint8_t> map(24);
    map[Bit / 8] = static_cast<uint8_t>(1u << (Bit % 8));
    return Counted(58, 1, 0, map);
}

// One 4096-byte buffer: section count, data end, entries, data on 4-byte
// boundaries.
inline std::vector<uint8_t> Buffer(const std::vector<Section> &Sections)
{
    std::vector<uint8_t> buffer(kBufferSize);
    KepPutLe16(buffer.data(), static_cast<uint16_t>(Sections.size()));
    uint32_t end = 4 + 8 * static_cast<uint32_t>(Sections.size());
    for (size_t i = 0; i < Sections.size(); i++) {
        end = (end + 3) & ~3u;
        uint8_t *entry = buffer.data() + 4 + 8 * i;
        KepPutLe32(entry, Sections[i].Type);
        KepPutLe16(entry + 4, static_cast<uint16_t>(end));
        KepPutLe16(entry + 6, static_cast<uint16_t>(Sections[i].Data.size()));
        std::memcpy(buffer.data() + end, Sections[i].Data.data(), Sections[i].Data.size());
        end += static_cast<uint32_t>(Sections[i].Data.size());
    }
    KepPutLe16(buffer.data() + 2, static_cast<uint16_t>(end < 12 ? 12 : end));
    return buffer;
}

inline std::vector<uint8_t> Header(uint32_t Type, const uint8_t (&Format)[4], const std::string &Name)
{
    std::vector<uint8_t> header(44);
    KepPutLe32(header.data(), Type);
    std::memcpy(header.data() + 4, Format, 4);
    std::memcpy(header.data() + 12, Name.data(), Name.size() < 32 ? Name.size() : 32);
    return header;
}

inline void Finish(std::vector<uint8_t> *Segment)
{
    KepPutLe32(Segment->data() + 8, static_cast<uint32_t>(Segment->size()));
}

inline void AppendBuffers(std::vector<uint8_t> *Segment, const std::vector<std::vector<uint8_t>> &Buffers)
{
    std::vector<uint8_t> count(4);
    KepPutLe32(count.data(), static_cast<uint32_t>(Buffers.size()));
    Segment->insert(Segment->end(), count.begin(), count.end());
    for (const auto &buffer : Buffers) {
        Segment->insert(Segment->end(), buffer.begin(), buffer.end());
    }
}

// A configuration segment with empty device and NVM tables.
inline std::vector<uint8_t> ConfigSegment(uint32_t Type, const uint8_t (&Format)[4],
                                          const std::vector<std::vector<uint8_t>> &Buffers)
{
    std::vector<uint8_t> segment = Header(Type, Format, "sivo segment");
    segment.resize(segment.size() + 8); // device table count 0, NVM table count 0
    AppendBuffers(&segment, Buffers);
    Finish(&segment);
    return segment;
}

struct Signing {
    uint32_t SegmentType, SignatureType, SignedIndex, First, Count, Flags;
};

inline std::vector<uint8_t> SigningSegment(const Signing &Sign, const std::vector<std::vector<uint8_t>> &Buffers)
{
    const uint8_t format[4] = {1, 0, 0, 0};
    std::vector<uint8_t> segment = Header(0x1001, format, "signing");
    segment.resize(108);
    KepPutLe32(segment.data() + 44, Sign.SegmentType);
    KepPutLe32(segment.data() + 48, Sign.SignatureType);
    KepPutLe32(segment.data() + 52, Sign.SignedIndex);
    KepPutLe32(segment.data() + 56, Sign.First);
    KepPutLe32(segment.data() + 60, Sign.Count);
    KepPutLe32(segment.data() + 64, Sign.Flags);
    AppendBuffers(&segment, Buffers);
    Finish(&segment);
    return segment;
}

// The transmit-topology segment (type 32): header, 8 bytes, the buffer
// count and the buffers.
inline std::vector<uint8_t> TopologySegment(const std::vector<std::vector<uint8_t>> &Buffers)
{
    const uint8_t format[4] = {1, 0, 0, 0};
    std::vector<uint8_t> segment = Header(32, format, "tx topology");
    segment.resize(segment.size() + 8);
    AppendBuffers(&segment, Buffers);
    Finish(&segment);
    return segment;
}

// A buffer of one section entry whose offset and size are given as they
// are (the section's bytes counting up from the offset, where they fit).
inline std::vector<uint8_t> RawBuffer(uint32_t Type, uint16_t Offset, uint16_t Size, uint16_t DataEnd = kBufferSize)
{
    std::vector<uint8_t> buffer(kBufferSize);
    KepPutLe16(buffer.data(), 1);
    KepPutLe16(buffer.data() + 2, DataEnd);
    KepPutLe32(buffer.data() + 4, Type);
    KepPutLe16(buffer.data() + 8, Offset);
    KepPutLe16(buffer.data() + 10, Size);
    for (uint32_t i = Offset; i < kBufferSize && i < static_cast<uint32_t>(Offset) + Size; i++) {
        buffer[i] = static_cast<uint8_t>(i * 7);
    }
    return buffer;
}

// The package: format version 1.0.0.0, the segment offsets, the segments.
inline std::vector<uint8_t> Package(const std::vector<std::vector<uint8_t>> &Segments)
{
    std::vector<uint8_t> pkg(8 + 4 * Segments.size());
    pkg[0] = 1;
    KepPutLe32(pkg.data() + 4, static_cast<uint32_t>(Segments.size()));
    for (size_t i = 0; i < Segments.size(); i++) {
        KepPutLe32(pkg.data() + 8 + 4 * i, static_cast<uint32_t>(pkg.size()));
        pkg.insert(pkg.end(), Segments[i].begin(), Segments[i].end());
    }
    return pkg;
}

} // namespace ddptest
