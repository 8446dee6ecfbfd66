// FLB3 containers for the update library's tests: components with a type
// code, a version, device entries and data, built with the image helpers'
// FLB writer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kepbytes.h"
#include "vud_wyx.h"
#include "wyxflb.h"

namespace vudtest {

// One component: its type code, version, entries and data.
struct Part {
    uint32_t TypeCode;
    std::vector<WYX_4PART_DEVICE_ID> Devices;
    std::string Data;
    uint8_t Major = 0;
    uint8_t Minor = 0;
    uint16_t Build = 0;
};

inline std::vector<uint8_t> BuildComponent(const Part &P)
{
    std::vector<uint8_t> bytes(8192, 0);
    uint32_t space = static_cast<uint32_t>(bytes.size());
    EXPECT_EQ(0u, WyxAddFlbComponent(bytes.data(), &space, WYX_IMAGE_TYPE_PXE, "Part", P.Devices.data(),
                                     static_cast<uint32_t>(P.Devices.size()), P.Data.data(),
                                     static_cast<uint32_t>(P.Data.size())));
    bytes.resize(space);
    KepPutLe32(&bytes[VUD_FLB3_TYPE_CODE_OFFSET], P.TypeCode);
    bytes[VUD_FLB3_VERSION_OFFSET] = P.Major;
    bytes[VUD_FLB3_VERSION_OFFSET + 1] = P.Minor;
    KepPutLe16(&bytes[VUD_FLB3_VERSION_OFFSET + 2], P.Build);
    return bytes;
}

inline std::vector<uint8_t> BuildFlb(const std::vector<Part> &Parts)
{
    std::vector<uint8_t> flb;
    for (const Part &p : Parts) {
        std::vector<uint8_t> one = BuildComponent(p);
        flb.insert(flb.end(), one.begin(), one.end());
    }
    return flb;
}

// The 74-byte CIVD data holding the value, its bytes summing to 0.
inline std::string CivdData(uint32_t Civd)
{
    std::string data(VUD_FLB3_CIVD_DATA_SIZE, '\0');
    KepPutLe32(reinterpret_cast<uint8_t *>(&data[5]), Civd);
    data[9] = 3;
    uint8_t sum = 0;
    for (char c : data) {
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    }
    data[0] = static_cast<char>(static_cast<uint8_t>(0x100 - sum));
    return data;
}

}  // namespace vudtest
