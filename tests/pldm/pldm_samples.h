// Packages the firmware package tests build: a sample of a two-bank NVM
// package (NVM, option ROM and netlist components; package data with a TLV
// of each type) and the end of every header field of a package, for cuts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kepbytes.h"
#include "kepcrc32.h"
#include "sim_pldm_package.h"

namespace pldmsamples {

constexpr uint16_t kNvmComponent = 6;
constexpr uint16_t kOromComponent = 5;
constexpr uint16_t kNetlistComponent = 8;

inline std::vector<uint8_t> Pattern(size_t Size, uint8_t Seed)
{
    std::vector<uint8_t> bytes(Size);
    for (size_t i = 0; i < Size; i++) {
        bytes[i] = static_cast<uint8_t>(Seed + 7 * i);
    }
    return bytes;
}

// Two leading bytes, then a pair TLV, two PFA TLVs and a value TLV of an odd
// byte count.
inline std::vector<uint8_t> SamplePackageData()
{
    std::vector<uint8_t> data = {0x01, 0x00};
    std::array<uint8_t, 36> first{};
    std::array<uint8_t, 36> second{};
    for (size_t i = 0; i < 36; i++) {
        first[i] = static_cast<uint8_t>(0xA0 + i);
        second[i] = static_cast<uint8_t>(0x10 + i);
    }
    SimPldmAppendPairTlv(&data, first, second);
    SimPldmAppendPfaTlv(&data, 0x0118, 2, {0x1234, 0x5678, 0x9ABC});
    SimPldmAppendPfaTlv(&data, 0x0127, 0, {0x0001});
    SimPldmAppendValueTlv(&data, 0x0042, {0x01, 0x02, 0x03});
    return data;
}

inline SimPldmPackage SamplePackage(const std::string &NvmVersion = "4.40")
{
    SimPldmPackage package;
    package.releaseDateTime = {0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x10, 0x08, 0x0C, 0x1B, 0xE9, 0x07, 0x05};
    package.version = "SAMPLE NVM " + NvmVersion;
    SimPldmDeviceRecord record;
    record.updateOptionFlags = 0x00000001;
    record.version = NvmVersion + " 0x8001B2C3";
    record.descriptors = {{0x0000, {0x86, 0x80}}, {0x0100, {0x92, 0x15}}, {0x0101, {0x86, 0x80}},
                          {0x0102, {0x02, 0x00}}};
    record.packageData = SamplePackageData();
    package.records = {record};
    package.components = {
        {0x000A, kNvmComponent, 0x00044000, 0x0001, 0x0000, NvmVersion, Pattern(64, 0x11)},
        {0x000A, kOromComponent, 0x01003456, 0x0000, 0x0000, "1.3456.0", Pattern(32, 0x22)},
        {0x000A, kNetlistComponent, 0x00040102, 0x0000, 0x0000, "4.1.2", Pattern(24, 0x33)},
    };
    return package;
}

// Where PackageHeaderSize stands in a package.
constexpr size_t kHeaderSizeOffset = 17;

// The checksum made to match again after a change of the header.
inline void FixChecksum(std::vector<uint8_t> *Package)
{
    uint32_t covered = KepGetLe16(Package->data() + kHeaderSizeOffset) - 4u;
    KepPutLe32(Package->data() + covered, KepCrc32(Package->data(), covered));
}

inline std::vector<uint8_t> Build(const SimPldmPackage &Package)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(SimBuildPldmPackage(Package, &bytes, &error)) << error;
    return bytes;
}

// Where each header field of a built package ends, in order (the last is
// the checksum's end, the header size).
inline std::vector<std::pair<std::string, size_t>> HeaderFieldEnds(const SimPldmPackage &Package)
{
    std::vector<std::pair<std::string, size_t>> ends;
    size_t at = 0;
    auto field = [&](const std::string &Name, size_t Size) {
        at += Size;
        ends.emplace_back(Name, at);
    };
    field("PackageHeaderIdentifier", 16);
    field("PackageHeaderFormatRevision", 1);
    field("PackageHeaderSize", 2);
    field("PackageReleaseDateTime", 13);
    field("ComponentBitmapBitLength", 2);
    field("PackageVersionStringType", 1);
    field("PackageVersionStringLength", 1);
    field("PackageVersionString", Package.version.size());
    field("DeviceIDRecordCount", 1);
    size_t bitmapBytes = (Package.components.size() + 7) / 8;
    for (size_t r = 0; r < Package.records.size(); r++) {
        const SimPldmDeviceRecord &record = Package.records[r];
        std::string name = "record " + std::to_string(r) + " ";
        field(name + "RecordLength", 2);
        field(name + "DescriptorCount", 1);
        field(name + "DeviceUpdateOptionFlags", 4);
        field(name + "ComponentImageSetVersionStringType", 1);
        field(name + "ComponentImageSetVersionStringLength", 1);
        field(name + "FirmwareDevicePackageDataLength", 2);
        field(name + "ApplicableComponents", bitmapBytes);
        field(name + "ComponentImageSetVersionString", record.version.size());
        for (size_t d = 0; d < record.descriptors.size(); d++) {
            std::string descriptor = name + "descriptor " + std::to_string(d) + " ";
            field(descriptor + "type", 2);
            field(descriptor + "length", 2);
            field(descriptor + "data", record.descriptors[d].data.size());
        }
        field(name + "FirmwareDevicePackageData", record.packageData.size());
    }
    field("ComponentImageCount", 2);
    for (size_t c = 0; c < Package.components.size(); c++) {
        std::string name = "component " + std::to_string(c) + " ";
        field(name + "ComponentClassification", 2);
        field(name + "ComponentIdentifier", 2);
        field(name + "ComponentComparisonStamp", 4);
        field(name + "ComponentOptions", 2);
        field(name + "RequestedComponentActivationMethod", 2);
        field(name + "ComponentLocationOffset", 4);
        field(name + "ComponentSize", 4);
        field(name + "ComponentVersionStringType", 1);
        field(name + "ComponentVersionStringLength", 1);
        field(name + "ComponentVersionString", Package.components[c].version.size());
    }
    field("PackageHeaderChecksum", 4);
    return ends;
}

}  // namespace pldmsamples
