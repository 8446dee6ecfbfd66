// FLB3 containers for the tests of the update library's FLB3 walks: the
// shared FLB builder's components with the type code of the walks' type
// table written into each header.
#pragma once

#include <string>
#include <vector>

#include "flb_fixture.h"
#include "kepbytes.h"
#include "vud_wyx.h"

namespace vudtest {

using flbfixture::CivdData;

// One component: its type code, entries, data and version.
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
    std::vector<uint8_t> bytes =
        flbfixture::BuildComponent({WYX_IMAGE_TYPE_PXE, P.Devices, P.Data, P.Major, P.Minor, P.Build});
    KepPutLe32(&bytes[VUD_FLB3_TYPE_CODE_OFFSET], P.TypeCode);
    EXPECT_EQ(0u, WyxUpdateFlbHeaderChecksum(bytes.data()));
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

}  // namespace vudtest
