// Builds synthetic firmware update packages (PLDM for firmware update,
// package header format 1.0) for the simulated host and the tests: a
// package header with its device ID records and component records, then
// the component images, with every length, offset and the header checksum
// computed. The firmware-device package data of a record is given as bytes;
// the append helpers below write its TLVs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SimPldmDescriptor {
    uint16_t type = 0;
    std::vector<uint8_t> data;
};

struct SimPldmDeviceRecord {
    uint32_t updateOptionFlags = 0;
    std::string version;  // ComponentImageSetVersionString, at most 255 bytes
    std::vector<SimPldmDescriptor> descriptors;
    std::vector<uint8_t> packageData;  // FirmwareDevicePackageData
};

struct SimPldmComponent {
    uint16_t classification = 0x000A;  // firmware
    uint16_t identifier = 0;
    uint32_t comparisonStamp = 0;
    uint16_t options = 0;
    uint16_t activationMethod = 0;
    std::string version;  // at most 255 bytes
    std::vector<uint8_t> image;
};

struct SimPldmPackage {
    uint8_t formatRevision = 1;
    std::array<uint8_t, 13> releaseDateTime{};
    std::string version;  // PackageVersionString, at most 255 bytes
    std::vector<SimPldmDeviceRecord> records;
    std::vector<SimPldmComponent> components;
};

// The package bytes: the component bitmap has one bit per component
// (rounded up to whole bytes) and every record applies to every component;
// the images follow the header in the components' order. False with a
// reason when a string, a record or the header outgrows its field.
bool SimBuildPldmPackage(const SimPldmPackage &package, std::vector<uint8_t> *bytes, std::string *error);

// The device ID record of one adapter's package: the vendor, device,
// subsystem vendor and subsystem IDs as descriptors, the version string,
// and package data of the two leading bytes (01 00) alone.
SimPldmDeviceRecord SimPldmAdapterRecord(uint16_t vendorId, uint16_t deviceId, uint16_t subsystemVendorId,
                                         uint16_t subsystemId, const std::string &version);
// The bytes [from, to) of a flash held in a string, as a component image.
std::vector<uint8_t> SimPldmFlashSlice(const std::string &flash, uint32_t from, uint32_t to);
// An option ROM's CIVD as its component version: "major.build.patch".
std::string SimPldmCivdText(uint32_t civd);

// Package data is two leading bytes followed by TLVs (16-bit type, 16-bit
// length in words, value). The helpers append one TLV each to data, which
// must already hold the leading bytes.
// Type 1: two 36-byte values.
void SimPldmAppendPairTlv(std::vector<uint8_t> *data, const std::array<uint8_t, 36> &first,
                          const std::array<uint8_t, 36> &second);
// Type 16: a PFA TLV type, a word offset and words (length: words + 3).
void SimPldmAppendPfaTlv(std::vector<uint8_t> *data, uint16_t pfaTlvType, uint16_t wordOffset,
                         const std::vector<uint16_t> &words);
// Type 17: a 16-bit value and bytes, padded with a zero to whole words.
void SimPldmAppendValueTlv(std::vector<uint8_t> *data, uint16_t value, const std::vector<uint8_t> &bytes);
