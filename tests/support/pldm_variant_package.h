// A firmware update package (PLDM for firmware update, header format 1.0)
// taken apart into its fields and put together again, written from the
// package format alone and apart from the update library's reader and the
// simulated host's builder: the update tests read the package simhost
// builds, change what the format leaves free (record and component order,
// bitmap length, descriptors, strings, where the images lie) and write the
// variant with its lengths, offsets and header checksum computed anew.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pldmvariant {

struct Descriptor {
    uint16_t type = 0;
    std::string data;
};

struct Record {
    uint32_t optionFlags = 0;
    uint8_t versionType = 1;
    std::string version;
    std::string bitmap;  // ApplicableComponents, as many bytes as the package's bitmap length gives
    std::vector<Descriptor> descriptors;
    std::string packageData;
};

struct Component {
    uint16_t classification = 0;
    uint16_t identifier = 0;
    uint32_t stamp = 0;
    uint16_t options = 0;
    uint16_t activation = 0;
    uint8_t versionType = 1;
    std::string version;
    std::string image;
};

struct Package {
    std::string fixed;  // the 36 first bytes; sizes and lengths in it are rewritten
    std::string version;
    std::vector<Record> records;
    std::vector<Component> components;
    // Where the images lie: the components' indexes in the order their
    // images follow the header, each after Gap[i] bytes of GapByte.
    std::vector<size_t> imageOrder;
    std::vector<size_t> gaps;
    char gapByte = static_cast<char>(0xFF);
    std::string trailer;      // bytes after the last image
    uint16_t bitmapBits = 0;  // ComponentBitmapBitLength
};

inline uint16_t Le16(const std::string &B, size_t At)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(B.at(At)) | static_cast<uint8_t>(B.at(At + 1)) << 8);
}
inline uint32_t Le32(const std::string &B, size_t At)
{
    return Le16(B, At) | static_cast<uint32_t>(Le16(B, At + 2)) << 16;
}
inline void Put16(std::string *B, uint16_t V)
{
    B->push_back(static_cast<char>(V & 0xFF));
    B->push_back(static_cast<char>(V >> 8));
}
inline void Put32(std::string *B, uint32_t V)
{
    Put16(B, static_cast<uint16_t>(V & 0xFFFF));
    Put16(B, static_cast<uint16_t>(V >> 16));
}
inline void Set16(std::string *B, size_t At, uint16_t V)
{
    (*B)[At] = static_cast<char>(V & 0xFF);
    (*B)[At + 1] = static_cast<char>(V >> 8);
}

// CRC-32 of IEEE 802.3 (reflected 0xEDB88320, initial all ones, final
// complement), bit by bit.
inline uint32_t Crc32(const std::string &B)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : B) {
        crc ^= static_cast<uint8_t>(c);
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc >> 1) ^ ((crc & 1u) != 0 ? 0xEDB88320u : 0u);
        }
    }
    return ~crc;
}

// Field offsets of the fixed part of the header.
constexpr size_t kHeaderSizeAt = 17;
constexpr size_t kBitmapLengthAt = 32;
constexpr size_t kVersionLengthAt = 35;
constexpr size_t kFixedSize = 36;
constexpr size_t kRecordFixed = 11;
constexpr size_t kComponentFixed = 22;

// Flips the lowest bit of a built package's header checksum (the four
// bytes that end the header).
inline void FlipHeaderChecksumBit(std::string *B)
{
    const size_t at = Le16(*B, kHeaderSizeAt) - 4u;
    (*B)[at] = static_cast<char>((*B)[at] ^ 0x01);
}

// Takes a package apart; the images are cut out where their location
// offsets and sizes say.
inline Package Parse(const std::string &B)
{
    Package p;
    p.fixed = B.substr(0, kFixedSize);
    p.bitmapBits = Le16(B, kBitmapLengthAt);
    const size_t bitmapBytes = (p.bitmapBits + 7u) / 8u;
    size_t at = kFixedSize;
    p.version = B.substr(at, static_cast<uint8_t>(B[kVersionLengthAt]));
    at += p.version.size();
    const uint8_t records = static_cast<uint8_t>(B.at(at++));
    for (uint8_t r = 0; r < records; r++) {
        Record record;
        const size_t start = at;
        const uint16_t length = Le16(B, at);
        const uint8_t descriptors = static_cast<uint8_t>(B.at(at + 2));
        record.optionFlags = Le32(B, at + 3);
        record.versionType = static_cast<uint8_t>(B.at(at + 7));
        const uint8_t versionLength = static_cast<uint8_t>(B.at(at + 8));
        const uint16_t dataLength = Le16(B, at + 9);
        at += kRecordFixed;
        record.bitmap = B.substr(at, bitmapBytes);
        at += bitmapBytes;
        record.version = B.substr(at, versionLength);
        at += versionLength;
        for (uint8_t d = 0; d < descriptors; d++) {
            Descriptor descriptor;
            descriptor.type = Le16(B, at);
            descriptor.data = B.substr(at + 4, Le16(B, at + 2));
            at += 4 + descriptor.data.size();
            record.descriptors.push_back(descriptor);
        }
        record.packageData = B.substr(at, dataLength);
        at = start + length;
        p.records.push_back(record);
    }
    const uint16_t components = Le16(B, at);
    at += 2;
    for (uint16_t c = 0; c < components; c++) {
        Component component;
        component.classification = Le16(B, at);
        component.identifier = Le16(B, at + 2);
        component.stamp = Le32(B, at + 4);
        component.options = Le16(B, at + 8);
        component.activation = Le16(B, at + 10);
        const uint32_t location = Le32(B, at + 12);
        const uint32_t size = Le32(B, at + 16);
        component.versionType = static_cast<uint8_t>(B.at(at + 20));
        component.version = B.substr(at + kComponentFixed, static_cast<uint8_t>(B.at(at + 21)));
        component.image = B.substr(location, size);
        at += kComponentFixed + component.version.size();
        p.components.push_back(component);
        p.imageOrder.push_back(c);
        p.gaps.push_back(0);
    }
    return p;
}

// Puts a package together: every length, the header size, each location
// offset and the header checksum computed from the fields.
inline std::string Build(const Package &P)
{
    const size_t bitmapBytes = (P.bitmapBits + 7u) / 8u;
    std::string header = P.fixed;
    Set16(&header, kBitmapLengthAt, P.bitmapBits);
    header[kVersionLengthAt] = static_cast<char>(P.version.size());
    header += P.version;
    header.push_back(static_cast<char>(P.records.size()));
    for (const Record &record : P.records) {
        std::string body;
        body += record.bitmap;
        body.resize(bitmapBytes, '\0');
        body += record.version;
        for (const Descriptor &d : record.descriptors) {
            Put16(&body, d.type);
            Put16(&body, static_cast<uint16_t>(d.data.size()));
            body += d.data;
        }
        body += record.packageData;
        Put16(&header, static_cast<uint16_t>(kRecordFixed + body.size()));
        header.push_back(static_cast<char>(record.descriptors.size()));
        Put32(&header, record.optionFlags);
        header.push_back(static_cast<char>(record.versionType));
        header.push_back(static_cast<char>(record.version.size()));
        Put16(&header, static_cast<uint16_t>(record.packageData.size()));
        header += body;
    }
    Put16(&header, static_cast<uint16_t>(P.components.size()));
    size_t headerSize = header.size() + 4;
    for (const Component &c : P.components) {
        headerSize += kComponentFixed + c.version.size();
    }
    // The images' locations, in the order they follow the header.
    std::vector<uint32_t> location(P.components.size());
    std::string images;
    for (size_t i = 0; i < P.imageOrder.size(); i++) {
        images.append(P.gaps.at(i), P.gapByte);
        location[P.imageOrder[i]] = static_cast<uint32_t>(headerSize + images.size());
        images += P.components[P.imageOrder[i]].image;
    }
    for (size_t i = 0; i < P.components.size(); i++) {
        const Component &c = P.components[i];
        Put16(&header, c.classification);
        Put16(&header, c.identifier);
        Put32(&header, c.stamp);
        Put16(&header, c.options);
        Put16(&header, c.activation);
        Put32(&header, location[i]);
        Put32(&header, static_cast<uint32_t>(c.image.size()));
        header.push_back(static_cast<char>(c.versionType));
        header.push_back(static_cast<char>(c.version.size()));
        header += c.version;
    }
    Set16(&header, kHeaderSizeAt, static_cast<uint16_t>(header.size() + 4));
    Put32(&header, Crc32(header));
    return header + images + P.trailer;
}

// One change of a package, named for the test's trace.
struct Change {
    const char *name;
    std::function<void(Package *)> apply;
};

// The component records in reverse order, the images kept in flash order.
inline void ReverseRecordsKeepImages(Package *P)
{
    std::reverse(P->components.begin(), P->components.end());
    const size_t n = P->components.size();
    for (size_t i = 0; i < n; i++) {
        P->imageOrder[i] = n - 1 - i;
    }
}

// A component bitmap of Bits bits, the added ones clear.
inline void LongerBitmap(Package *P, uint16_t Bits)
{
    P->bitmapBits = Bits;
    for (Record &r : P->records) {
        r.bitmap.resize((Bits + 7u) / 8u, '\0');
    }
}

// The first record's descriptors in reverse order, then a PCI revision ID
// and a vendor-defined descriptor (title string type, title length, title,
// data).
inline void OtherDescriptors(Package *P)
{
    std::vector<Descriptor> &d = P->records.at(0).descriptors;
    std::reverse(d.begin(), d.end());
    d.push_back({0x0103, std::string(1, '\x02')});
    d.push_back({0xFFFF, std::string("\x01\x04") + "OPTS" + std::string("\x11\x22\x33", 3)});
}

// A release date and time, the record's option flag "continue after a
// failure", every component forced with the system reboot as its
// activation method, and UTF-8 as the strings' type.
inline void FlagsAndDates(Package *P)
{
    const char date[13] = {0x20, 0x26, 0x12, 0x31, 0x13, 0x55, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    P->fixed.replace(19, 13, date, 13);
    P->records.at(0).optionFlags = 0x00000001;
    P->records.at(0).versionType = 2;
    for (Component &c : P->components) {
        c.options = 0x0001;
        c.activation = 0x0008;
        c.versionType = 2;
    }
}

// The 4096-byte SPI flash header (16 zero bytes, the 32-bit value
// 0x0FF0A55A, the rest 0xFF) in front of the flash image, as the first
// component's first bytes.
inline void SpiHeaderFirst(Package *P)
{
    std::string header(16, '\0');
    header += std::string("\x5A\xA5\xF0\x0F", 4);
    header.resize(4096, '\xFF');
    Component &first = P->components.at(P->imageOrder.at(0));
    first.image = header + first.image;
}

// What the package format leaves free and a package of the two-bank
// families may use: each of these packages carries the same images.
inline std::vector<Change> LegalChanges()
{
    return {
        {"as simhost builds it", [](Package *) {}},
        {"component records in reverse order, images in flash order", ReverseRecordsKeepImages},
        {"component bitmap of 16 bits", [](Package *P) { LongerBitmap(P, 16); }},
        {"component bitmap of 64 bits", [](Package *P) { LongerBitmap(P, 64); }},
        {"descriptors in another order, with the revision ID and a vendor-defined one", OtherDescriptors},
        {"package version string of 255 bytes", [](Package *P) { P->version.assign(255, 'v'); }},
        {"image set version string of 32 bytes", [](Package *P) { P->records.at(0).version.assign(32, 's'); }},
        {"empty component version strings",
         [](Package *P) {
             for (Component &c : P->components) {
                 c.version.clear();
             }
         }},
        {"date, flags, options, activation methods and UTF-8 strings", FlagsAndDates},
        {"an SPI flash header before the flash image", SpiHeaderFirst},
    };
}

}  // namespace pldmvariant
