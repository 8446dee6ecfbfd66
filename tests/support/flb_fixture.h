// FLB files for the tests: components of a given image type, version and
// header fields for a list of devices, CIVD components and Combo Rules
// components, joined into one container.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "kepbytes.h"
#include "wyxcombo.h"
#include "wyxflb.h"

namespace flbfixture {

// A component's data, given as text or as bytes.
struct Bytes : std::vector<uint8_t> {
    Bytes() = default;
    Bytes(const char *Text) : std::vector<uint8_t>(Text, Text + strlen(Text)) {}
    Bytes(const std::string &Text) : std::vector<uint8_t>(Text.begin(), Text.end()) {}
    Bytes(std::vector<uint8_t> Data) : std::vector<uint8_t>(std::move(Data)) {}
    Bytes(std::initializer_list<uint8_t> Data) : std::vector<uint8_t>(Data) {}
};

// One component: image type (WYX_IMAGE_TYPE_*), devices, data, version and
// the header fields the FLB writer leaves at 0, set before the checksum.
struct Component {
    uint32_t ImageType;
    std::vector<WYX_4PART_DEVICE_ID> Devices;
    Bytes Data = "data";
    uint8_t Major = 0;
    uint8_t Minor = 0;
    uint16_t Build = 0;
    uint32_t Capabilities = 0;
    std::vector<uint16_t> Variants = {};  // of the device entries, in order; the rest keep 0
    uint8_t SignatureVariant = 0;
    uint8_t LoaderFlag = 0;
    uint32_t MaskOverride = 0;  // a type mask the writer does not write (types 21, 22)
};

inline std::vector<uint8_t> BuildComponent(const Component &C)
{
    std::vector<uint8_t> bytes(8192 + C.Data.size(), 0);
    uint32_t space = static_cast<uint32_t>(bytes.size());
    EXPECT_EQ(0u, WyxAddFlbComponent(bytes.data(), &space, C.ImageType, "Component", C.Devices.data(),
                                     static_cast<uint32_t>(C.Devices.size()), C.Data.data(),
                                     static_cast<uint32_t>(C.Data.size())));
    bytes.resize(space);
    bytes[WYX_FLB_HEADER_VERSION] = C.Major;
    bytes[WYX_FLB_HEADER_VERSION + 1] = C.Minor;
    KepPutLe16(&bytes[WYX_FLB_HEADER_VERSION + 2], C.Build);
    KepPutLe32(&bytes[WYX_FLB_HEADER_CAPABILITIES], C.Capabilities);
    for (size_t i = 0; i < C.Variants.size() && i < C.Devices.size(); i++) {
        KepPutLe16(&bytes[WYX_FLB_HEADER_DEVICE_ENTRIES + WYX_FLB_DEVICE_ENTRY_SIZE * i + 8], C.Variants[i]);
    }
    bytes[WYX_FLB_HEADER_SIGNATURE_VARIANT] = C.SignatureVariant;
    bytes[WYX_FLB_HEADER_LOADER_FLAG] = C.LoaderFlag;
    if (C.MaskOverride != 0) {
        KepPutLe32(&bytes[WYX_FLB_HEADER_TYPE_MASK], C.MaskOverride);
    }
    EXPECT_EQ(0u, WyxUpdateFlbHeaderChecksum(bytes.data()));
    return bytes;
}

inline std::vector<uint8_t> BuildFlb(const std::vector<Component> &Components)
{
    std::vector<uint8_t> flb;
    for (const Component &c : Components) {
        std::vector<uint8_t> one = BuildComponent(c);
        flb.insert(flb.end(), one.begin(), one.end());
    }
    return flb;
}

// The 74-byte data of a CIVD component holding the value (bytes 5-8), its
// bytes summing to 0.
inline std::string CivdData(uint32_t Civd)
{
    std::string data(74, '\0');
    KepPutLe32(reinterpret_cast<uint8_t *>(&data[5]), Civd);
    data[9] = 3;
    uint8_t sum = 0;
    for (char c : data) {
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    }
    data[0] = static_cast<char>(static_cast<uint8_t>(0x100 - sum));
    return data;
}

// One combo rule.
struct Rule {
    uint16_t Device;
    uint32_t Mask;
    uint32_t Flags = 0;
    uint16_t SubsystemVendor = 0xFFFF;
    uint16_t SubsystemDevice = 0xFFFF;
    uint16_t Vendor = 0x8086;
};

inline std::vector<uint8_t> RuleBytes(const Rule &R)
{
    std::vector<uint8_t> bytes(WYX_COMBO_RULE_SIZE, 0);
    KepPutLe16(&bytes[WYX_COMBO_RULE_VENDOR], R.Vendor);
    KepPutLe16(&bytes[WYX_COMBO_RULE_DEVICE], R.Device);
    KepPutLe16(&bytes[WYX_COMBO_RULE_SUBVENDOR], R.SubsystemVendor);
    KepPutLe16(&bytes[WYX_COMBO_RULE_SUBDEVICE], R.SubsystemDevice);
    KepPutLe32(&bytes[WYX_COMBO_RULE_MASK], R.Mask);
    KepPutLe32(&bytes[WYX_COMBO_RULE_FLAGS], R.Flags);
    return bytes;
}

// The data of a Combo Rules component: the rules and a terminating rule.
inline std::vector<uint8_t> RulesData(const std::vector<Rule> &Rules)
{
    std::vector<uint8_t> data;
    for (const Rule &r : Rules) {
        std::vector<uint8_t> bytes = RuleBytes(r);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    data.resize(data.size() + WYX_COMBO_RULE_SIZE, 0);
    return data;
}

// One combo rule for a device (any subsystem), then the terminating rule.
inline std::string ComboRulesData(uint16_t Device, uint32_t Mask, uint32_t Flags)
{
    std::vector<uint8_t> data = RulesData({{Device, Mask, Flags}});
    return std::string(data.begin(), data.end());
}

}  // namespace flbfixture
