// Whether a combo option ROM needs the combination's version record.
#include "combo_fixture.h"
#include "wyx_fake_adapter.h"

using namespace combotest;

namespace {

TEST(ComboCivd, RequiredByCombinationAndFamily)
{
    struct Case {
        WYX_IMAGE_TYPE_LIST Requested;
        WYX_4PART_DEVICE_ID Device;
        bool Required;
    } cases[] = {
        {List({1, 7}), kDevice, true},        // multi-component on any device
        {List({1}), kDevice, false},          // 40-gigabit family, one component
        {List({1}), kDevice10G, false},       // 10-gigabit family, another MAC type
        {List({1}), kDevice30007, true},      // 10-gigabit MAC type 0x30007
        {List({3, 2}), kDevice70001, true},   // 100-gigabit family
        {List({}), kDevice70003, true},
        {List({1}), {0x8086, 0x0001, 0, 0}, false},  // no module knows it
    };
    for (const Case &c : cases) {
        bool required = !c.Required;
        ASSERT_EQ(0u, WyxIsCivdRequired(&c.Requested, &c.Device, &required)) << std::hex << c.Device.DeviceId;
        EXPECT_EQ(c.Required, required) << std::hex << c.Device.DeviceId;
    }
    bool required = false;
    WYX_IMAGE_TYPE_LIST one = List({1});
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxIsCivdRequired(nullptr, &kDevice, &required));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxIsCivdRequired(&one, nullptr, &required));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxIsCivdRequired(&one, &kDevice, nullptr));
}

TEST(ComboCivd, AsksTheAccessLayerForModuleAndMacType)
{
    WyxFakeAdapter fake;
    fake.DeviceModules = {{0x1111, 3}, {0x2222, 3}, {0x3333, 7}, {0x4444, 5}};
    fake.TeskMacTypes = {{0x1111, 0x30007}, {0x2222, 0x30003}, {0x4444, 0x30007}};
    WYX_IMAGE_TYPE_LIST one = List({5});
    struct Case {
        uint16_t Device;
        bool Required;
    } cases[] = {{0x1111, true}, {0x2222, false}, {0x3333, true}, {0x4444, false}, {0x5555, false}};
    for (const Case &c : cases) {
        WYX_4PART_DEVICE_ID id = {0x8086, c.Device, 0x8086, 1};
        bool required = !c.Required;
        ASSERT_EQ(0u, WyxIsCivdRequired(&one, &id, &required));
        EXPECT_EQ(c.Required, required) << std::hex << c.Device;
    }
}

}  // namespace
