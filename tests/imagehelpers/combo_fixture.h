// Fixtures of the combo tests: FLB components, combo-rule arrays and
// image-type lists.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "flb_fixture.h"
#include "kepbytes.h"
#include "orom_fixture.h"
#include "wyxcombo.h"

namespace combotest {

// A 40-gigabit device (an ordinary MAC type), a 100-gigabit one of MAC type
// 0x70001 and the two 100-gigabit devices of MAC types 0x70002 and 0x70003.
const WYX_4PART_DEVICE_ID kDevice = {0x8086, 0x1572, 0x8086, 0x0001};
const WYX_4PART_DEVICE_ID kOtherDevice = {0x8086, 0x1583, 0x8086, 0x0002};
const WYX_4PART_DEVICE_ID kDevice70001 = {0x8086, 0x1590, 0x8086, 0x0001};
const WYX_4PART_DEVICE_ID kDevice70002 = {0x8086, 0x1591, 0x8086, 0x0001};
const WYX_4PART_DEVICE_ID kDevice70003 = {0x8086, 0x12D0, 0x8086, 0x0001};
// A 10-gigabit device of MAC type 0x30007 and one of another MAC type.
const WYX_4PART_DEVICE_ID kDevice30007 = {0x8086, 0x57AC, 0x8086, 0x0001};
const WYX_4PART_DEVICE_ID kDevice10G = {0x8086, 0x10FB, 0x8086, 0x0001};

inline WYX_IMAGE_TYPE_LIST List(std::initializer_list<uint32_t> Types)
{
    WYX_IMAGE_TYPE_LIST list = {};
    uint32_t i = 0;
    for (uint32_t type : Types) {
        list.Types[i++] = type;
    }
    return list;
}

// The types of a list, sorted, for comparisons that ignore order.
inline std::vector<uint32_t> Types(const WYX_IMAGE_TYPE_LIST &List)
{
    std::vector<uint32_t> types;
    for (uint32_t i = 0; i < WYX_IMAGE_TYPE_LIST_SLOTS && List.Types[i] != 0; i++) {
        types.push_back(List.Types[i]);
    }
    std::sort(types.begin(), types.end());
    return types;
}

// The types of a list in slot order.
inline std::vector<uint32_t> Slots(const WYX_IMAGE_TYPE_LIST &List)
{
    std::vector<uint32_t> types;
    for (uint32_t i = 0; i < WYX_IMAGE_TYPE_LIST_SLOTS && List.Types[i] != 0; i++) {
        types.push_back(List.Types[i]);
    }
    return types;
}

// Combo rules and the data of a Combo Rules component.
using flbfixture::Rule;
using flbfixture::RuleBytes;
using flbfixture::RulesData;

// One FLB component and the container of such components.
using Part = flbfixture::Component;
using flbfixture::BuildFlb;

// A component with a few data bytes for the device (combination tests do
// not look at the data).
inline Part Component(uint32_t Type, const WYX_4PART_DEVICE_ID &Device = kDevice)
{
    return Part{Type, {Device}, std::vector<uint8_t>(16, static_cast<uint8_t>(Type))};
}

inline Part ComboRules(const std::vector<Rule> &Rules)
{
    return Part{WYX_IMAGE_TYPE_COMBO_RULES, {}, RulesData(Rules)};
}

// A type-22 component marked as a compressed master by a type mask the
// writer does not write.
inline Part CompressedMaster()
{
    Part part{22, {}, {1, 2, 3}};
    part.MaskOverride = 0x1000000;
    return part;
}

// ---- Option-ROM components ---------------------------------------------------------------

inline Part ImagePart(uint32_t Type, const oromfixture::ImageShape &Shape, const WYX_4PART_DEVICE_ID &Device = kDevice)
{
    return Part{Type, {Device}, oromfixture::MakeImage(Shape)};
}

// The FCode component's data: the FCode image and the image behind it.
inline std::vector<uint8_t> FcodeData()
{
    oromfixture::ImageShape fcode;
    fcode.CodeType = 1;
    std::vector<uint8_t> data = oromfixture::MakeImage(fcode);
    std::vector<uint8_t> second = oromfixture::MakeImage({});
    data.insert(data.end(), second.begin(), second.end());
    return data;
}

}  // namespace combotest
