// Combo rules and allowed combinations: rule matching, decoding, the two
// shapes of a combination, completion, the multi-component tests, the
// allowed combinations of a device (rules, single components, forbidden and
// exclusive rules, capacities, damaged FLBs) and the combination texts.
#include <cstring>
#include <string>

#include "combo_fixture.h"

using namespace combotest;

namespace {

std::vector<std::vector<uint32_t>> Allowed(const WYX_4PART_DEVICE_ID &Device, const std::vector<uint8_t> &Flb,
                                           KEP_STATUS *Status = nullptr, uint16_t Capacity = 64)
{
    std::vector<WYX_IMAGE_TYPE_LIST> lists(Capacity);
    uint16_t count = Capacity;
    KEP_STATUS status =
        WyxGetAllowedImageTypesFromFlb(&Device, Flb.data(), (uint32_t)Flb.size(), lists.data(), &count);
    if (Status != nullptr) {
        *Status = status;
    } else {
        EXPECT_EQ(0u, status);
    }
    std::vector<std::vector<uint32_t>> result;
    for (uint16_t i = 0; status == 0 && i < count; i++) {
        result.push_back(Types(lists[i]));
    }
    return result;
}

using Combos = std::vector<std::vector<uint32_t>>;

TEST(ComboRule, MatchesDeviceWithWildcards)
{
    struct Case {
        Rule R;
        bool Matches;
        bool MatchesExact;
    } cases[] = {
        {{0x1572, 0x3}, true, true},
        {{0xFFFF, 0x3}, true, false},
        {{0x1583, 0x3}, false, false},
        {{0x1572, 0x3, 0, 0x8086, 0x0001}, true, true},
        {{0x1572, 0x3, 0, 0x8086, 0x0002}, false, false},
        {{0x1572, 0x3, 0, 0x1028, 0xFFFF}, false, false},
        {{0x1572, 0x3, 0, 0xFFFF, 0xFFFF, 0x8087}, false, false},
        {{0x1572, 0x3, 0, 0xFFFF, 0xFFFF, 0xFFFF}, false, false},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> rule = RuleBytes(c.R);
        EXPECT_EQ(c.Matches, WyxIsComboRuleForDevice(&kDevice, rule.data())) << c.R.Device;
        EXPECT_EQ(c.MatchesExact, WyxIsComboRuleForExactDevice(&kDevice, rule.data())) << c.R.Device;
    }
    std::vector<uint8_t> rule = RuleBytes({0x1572, 0x3});
    EXPECT_FALSE(WyxIsComboRuleForDevice(nullptr, rule.data()));
    EXPECT_FALSE(WyxIsComboRuleForDevice(&kDevice, nullptr));
    EXPECT_FALSE(WyxIsComboRuleForExactDevice(nullptr, rule.data()));
}

TEST(ComboRule, DecodesMasksInTableOrder)
{
    struct Case {
        uint32_t LoaderStyle;
        uint32_t Mask;
        std::vector<uint32_t> Slots;
    } cases[] = {
        {0, 0x3, {1}},
        {0, 0x1, {}},  // PXE needs both bits
        {0, 0x40, {2}},
        {1, 0x40, {13, 14}},
        {0, 0x10, {3}},
        {1, 0x10, {3, 4, 14}},
        {0, 0x8000, {2}},  // the loader read on an ordinary device is the CLP
        {0, 0x10000, {}},  // iSCSI Setup has no ordinary shape
        {0, 0x20000, {}},
        {1, 0x8000, {13}},
        {0, 0x4000, {12}},
        {0, 0x4002, {12}},
        {0, 0x200001, {18}},
        {0, 0x80, {19}},
        {0, 0x100000, {17}},
        {0, 0x3 | 0x8 | 0x40, {1, 2, 7}},
        {1, 0x3 | 0x10 | 0x40 | 0x8, {1, 13, 14, 3, 4, 7}},
        {0, 0x3 | 0x10 | 0x20 | 0x200 | 0x8 | 0x400 | 0x2000, {1, 3, 5, 6, 7, 8, 11}},
    };
    for (const Case &c : cases) {
        WYX_IMAGE_TYPE_LIST list = List({9, 9, 9});
        WyxDecodeComboRule(c.LoaderStyle, c.Mask, 0, &list);
        EXPECT_EQ(c.Slots, Slots(list)) << std::hex << c.Mask << " style " << c.LoaderStyle;
    }
}

TEST(ComboShape, ExpandAndCollapse)
{
    WYX_IMAGE_TYPE_LIST list = List({2, 1});
    WyxExpandLoaderCombo(&list);
    EXPECT_EQ((std::vector<uint32_t>{13, 14, 1}), Slots(list));
    list = List({2, 3, 7});
    WyxExpandLoaderCombo(&list);
    EXPECT_EQ((std::vector<uint32_t>{13, 14, 3, 4, 7}), Slots(list));
    list = List({13, 14, 1, 4, 3});
    WyxCollapseLoaderCombo(&list);
    EXPECT_EQ((std::vector<uint32_t>{2, 1, 3}), Slots(list));
    list = List({2, 13});
    WyxCollapseLoaderCombo(&list);
    EXPECT_EQ((std::vector<uint32_t>{2}), Slots(list));
    list = List({2, 1});
    WyxNormaliseComboList(7, &list);  // neither shape: left alone
    EXPECT_EQ((std::vector<uint32_t>{2, 1}), Slots(list));
    WyxExpandLoaderCombo(nullptr);
    WyxCollapseLoaderCombo(nullptr);
}

TEST(ComboShape, CompletesRequestedLists)
{
    struct Case {
        std::vector<uint32_t> In;
        std::vector<uint32_t> Out;
        std::vector<uint32_t> OutEx;
    } cases[] = {
        {{3}, {3, 2}, {3}},
        {{5, 1}, {5, 1, 2}, {5, 1, 2}},
        {{5}, {5}, {5}},
        {{1}, {1}, {1}},
        {{2, 3}, {2, 3}, {2, 3}},
        {{17}, {17}, {17, 7}},
        {{2, 17}, {2, 17}, {2, 17}},
        {{1, 3}, {1, 3, 2}, {1, 3, 2}},
        {{11}, {11}, {11, 2}},
        {{17, 1, 5}, {17, 1, 5, 2}, {17, 1, 5, 7, 2}},
    };
    for (const Case &c : cases) {
        WYX_IMAGE_TYPE_LIST list = {};
        for (size_t i = 0; i < c.In.size(); i++) {
            list.Types[i] = c.In[i];
        }
        WYX_IMAGE_TYPE_LIST ex = list;
        WyxCompleteComboList(&list);
        WyxCompleteComboListEx(&ex);
        EXPECT_EQ(c.Out, Slots(list)) << c.In[0];
        EXPECT_EQ(c.OutEx, Slots(ex)) << c.In[0];
    }
    WyxCompleteComboList(nullptr);
    WyxCompleteComboListEx(nullptr);
}

TEST(ComboShape, MultiComponentTests)
{
    struct Case {
        WYX_IMAGE_TYPE_LIST List;
        bool Multi;
        bool MultiEx;
    } cases[] = {
        {List({}), false, false},
        {List({12}), false, false},
        {List({1}), false, false},
        {List({13}), false, false},
        {List({17}), false, false},
        {List({11}), false, false},
        {List({3, 2}), false, false},
        {List({13, 3}), false, false},
        {List({3, 14}), false, false},
        {List({3, 4, 14}), false, false},
        {List({13, 2}), false, false},
        {List({4}), false, false},  // iSCSI Setup is not compared
        {List({1, 7}), true, false},
        {List({2, 3, 7}), true, false},
        {List({3, 7, 13, 14}), true, false},
        {List({3, 13, 14}), true, false},
        {List({7, 3}), true, false},
        {List({1, 2}), true, true},
        {List({1, 3, 2}), true, true},
        {List({7, 8}), true, true},
        {List({1, 7, 8}), true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.Multi, WyxIsMultiComponentCombo(&c.List)) << ::testing::PrintToString(Slots(c.List));
        EXPECT_EQ(c.MultiEx, WyxIsMultiComponentComboEx(&c.List)) << ::testing::PrintToString(Slots(c.List));
    }
    EXPECT_FALSE(WyxIsMultiComponentCombo(nullptr));
    EXPECT_FALSE(WyxIsMultiComponentComboEx(nullptr));
}

TEST(ComboArray, AddsOnlyNewAndUnforbiddenCombinations)
{
    WYX_IMAGE_TYPE_LIST array[4] = {};
    WYX_IMAGE_TYPE_LIST forbidden[1] = {List({5})};
    uint32_t count = 0;
    WYX_IMAGE_TYPE_LIST a = List({7, 1});
    WYX_IMAGE_TYPE_LIST b = List({1, 7});
    WYX_IMAGE_TYPE_LIST f = List({5});
    WyxAddComboToArray(array, &count, &a, forbidden, 1);
    WyxAddComboToArray(array, &count, &b, forbidden, 1);  // the same set
    WyxAddComboToArray(array, &count, &f, forbidden, 1);
    EXPECT_EQ(1u, count);
    WyxAddComboToArray(array, &count, &f, nullptr, 0);
    EXPECT_EQ(2u, count);
    EXPECT_EQ((std::vector<uint32_t>{7, 1}), Slots(array[0]));
    EXPECT_TRUE(WyxIsComboInArray(array, 2, &b));
    EXPECT_FALSE(WyxIsComboInArray(array, 0, &b));
    EXPECT_FALSE(WyxIsComboInArray(nullptr, 2, &b));
}

TEST(AllowedCombos, SingleComponentsAndUefiPxe)
{
    std::vector<uint8_t> flb = BuildFlb({Component(1), Component(7), Component(12), Component(2)});
    EXPECT_EQ((Combos{{1}, {7}, {1, 7}}), Allowed(kDevice, flb));
    // The components of another device add nothing; [7, 1] needs both types.
    EXPECT_EQ((Combos{}), Allowed(kOtherDevice, flb));
    std::vector<uint8_t> pxeOnly = BuildFlb({Component(1), Component(11), Component(13), Component(14)});
    EXPECT_EQ((Combos{{1}}), Allowed(kDevice, pxeOnly));
}

TEST(AllowedCombos, RulesOfTheDevice)
{
    std::vector<uint8_t> flb = BuildFlb({ComboRules({{0x1572, 0x3 | 0x40}, {0x1583, 0x10}, {0xFFFF, 0x8 | 0x3},
                                                     {0x1572, 0x20, 0, 0xFFFF, 0xFFFF, 0x1234}})});
    EXPECT_EQ((Combos{{1, 2}, {1, 7}}), Allowed(kDevice, flb));
    EXPECT_EQ((Combos{{3}, {1, 7}}), Allowed(kOtherDevice, flb));
}

TEST(AllowedCombos, ForbiddenRuleKeepsOutOnlyLaterEqualCombinations)
{
    std::vector<uint8_t> before = BuildFlb(
        {ComboRules({{0x1572, 0x3 | 0x40, WYX_COMBO_RULE_FORBIDDEN}, {0x1572, 0x3 | 0x40}, {0x1572, 0x8}})});
    EXPECT_EQ((Combos{{7}}), Allowed(kDevice, before));
    std::vector<uint8_t> after = BuildFlb(
        {ComboRules({{0x1572, 0x3 | 0x40}, {0x1572, 0x3 | 0x40, WYX_COMBO_RULE_FORBIDDEN}})});
    EXPECT_EQ((Combos{{1, 2}}), Allowed(kDevice, after));
    // A forbidden single component stays out.
    std::vector<uint8_t> single =
        BuildFlb({ComboRules({{0x1572, 0x8, WYX_COMBO_RULE_FORBIDDEN}}), Component(7), Component(1)});
    EXPECT_EQ((Combos{{1}, {1, 7}}), Allowed(kDevice, single));
}

TEST(AllowedCombos, ExclusiveRuleStopsSingleComponentsUntilAPlainRule)
{
    std::vector<uint8_t> exclusive =
        BuildFlb({Component(5), ComboRules({{0x1572, 0x3 | 0x40, WYX_COMBO_RULE_EXCLUSIVE}}), Component(1),
                  Component(7)});
    EXPECT_EQ((Combos{{5}, {1, 2}}), Allowed(kDevice, exclusive));
    std::vector<uint8_t> restarted =
        BuildFlb({ComboRules({{0x1572, 0x3 | 0x40, WYX_COMBO_RULE_EXCLUSIVE}}), Component(1),
                  ComboRules({{0x1572, 0x20}}), Component(7)});
    EXPECT_EQ((Combos{{1, 2}, {5}, {7}, {1, 7}}), Allowed(kDevice, restarted));
    // An exclusive rule of another device changes nothing.
    std::vector<uint8_t> other =
        BuildFlb({ComboRules({{0x1583, 0x3, WYX_COMBO_RULE_EXCLUSIVE}}), Component(1), Component(7)});
    EXPECT_EQ((Combos{{1}, {7}, {1, 7}}), Allowed(kDevice, other));
}

TEST(AllowedCombos, LoaderStyleFlbExpandsRules)
{
    std::vector<uint8_t> loader =
        BuildFlb({Component(13), Component(14), ComboRules({{0x1572, 0x40}, {0x1572, 0x10}})});
    EXPECT_EQ((Combos{{13, 14}, {3, 4, 14}}), Allowed(kDevice, loader));
    std::vector<uint8_t> ordinary = BuildFlb({ComboRules({{0x1572, 0x40}, {0x1572, 0x10}})});
    EXPECT_EQ((Combos{{2}, {3}}), Allowed(kDevice, ordinary));
}

TEST(AllowedCombos, HundredGigabitFamilyCombinations)
{
    std::vector<uint8_t> flb = BuildFlb({Component(1, kDevice70002), Component(7, kDevice70002),
                                         Component(1, kDevice70003), Component(7, kDevice70003),
                                         Component(1, kDevice70001), Component(7, kDevice70001)});
    EXPECT_EQ((Combos{{1, 7, 8}}), Allowed(kDevice70002, flb));
    EXPECT_EQ((Combos{{1, 7}}), Allowed(kDevice70003, flb));
    EXPECT_EQ((Combos{{1}, {7}, {1, 7}}), Allowed(kDevice70001, flb));
    // A plain rule of the device makes it generic from there on.
    std::vector<uint8_t> rules = BuildFlb({ComboRules({{0x12D0, 0x20}}), Component(1, kDevice70003)});
    EXPECT_EQ((Combos{{5}, {1}, {1, 7}}), Allowed(kDevice70003, rules));
}

TEST(AllowedCombos, CapacityOverflowKeepsCountAndEarlierLists)
{
    std::vector<uint8_t> flb = BuildFlb({ComboRules({{0x1572, 0x3}, {0x1572, 0x8}, {0x1572, 0x20}})});
    std::vector<WYX_IMAGE_TYPE_LIST> lists(2);
    uint16_t count = 2;
    EXPECT_EQ(WYX_STATUS_FIRMWARE_IMAGE_TOO_BIG,
              WyxGetAllowedImageTypesFromFlb(&kDevice, flb.data(), (uint32_t)flb.size(), lists.data(), &count));
    EXPECT_EQ(2u, count);
    EXPECT_EQ((std::vector<uint32_t>{1}), Slots(lists[0]));
    EXPECT_EQ((std::vector<uint32_t>{7}), Slots(lists[1]));
    // A single component needs a free slot beyond its own; so does the
    // final all-component combination.
    KEP_STATUS status = 0;
    Allowed(kDevice, BuildFlb({Component(1)}), &status, 1);
    EXPECT_EQ(WYX_STATUS_FIRMWARE_IMAGE_TOO_BIG, status);
    Allowed(kDevice, BuildFlb({Component(1)}), &status, 2);
    EXPECT_EQ(WYX_STATUS_FIRMWARE_IMAGE_TOO_BIG, status);
    EXPECT_EQ((Combos{{1}}), Allowed(kDevice, BuildFlb({Component(1)}), nullptr, 3));
}

TEST(AllowedCombos, FamilyCombinationNeverWritesPastTheArray)
{
    // The 100-gigabit family's combination is added after the rules; a full
    // array refuses it instead of growing past its end.
    std::vector<uint8_t> flb = BuildFlb({ComboRules({{0x1591, 0x3, WYX_COMBO_RULE_EXCLUSIVE},
                                                     {0x1591, 0x8, WYX_COMBO_RULE_EXCLUSIVE}})});
    KEP_STATUS status = 0;
    Allowed(kDevice70002, flb, &status, 2);
    EXPECT_EQ(WYX_STATUS_FIRMWARE_IMAGE_TOO_BIG, status);
    EXPECT_EQ((Combos{{1}, {7}, {1, 7, 8}}), Allowed(kDevice70002, flb, nullptr, 3));
    // An equal combination already listed needs no slot.
    std::vector<uint8_t> same = BuildFlb({ComboRules({{0x1591, 0x3 | 0x8 | 0x400, WYX_COMBO_RULE_EXCLUSIVE}})});
    EXPECT_EQ((Combos{{1, 7, 8}}), Allowed(kDevice70002, same, nullptr, 1));
}

TEST(AllowedCombos, TooManyForbiddenCombinationsFail)
{
    // Distinct forbidden combinations from subsets of seven boot types.
    const uint32_t masks[] = {0x3, 0x10, 0x20, 0x200, 0x8, 0x400, 0x2000};
    std::vector<Rule> rules;
    for (uint32_t subset = 1; subset <= 65; subset++) {
        uint32_t mask = 0;
        for (uint32_t bit = 0; bit < 7; bit++) {
            mask |= (subset >> bit & 1) != 0 ? masks[bit] : 0;
        }
        rules.push_back({0x1572, mask, WYX_COMBO_RULE_FORBIDDEN});
    }
    KEP_STATUS status = 0;
    Allowed(kDevice, BuildFlb({ComboRules(rules)}), &status);
    EXPECT_EQ(WYX_STATUS_FIRMWARE_IMAGE_TOO_BIG, status);
    rules.pop_back();
    rules.push_back({0x1572, 0x3, WYX_COMBO_RULE_FORBIDDEN});  // already forbidden: fits
    rules.push_back({0x1572, 0x3});
    EXPECT_EQ((Combos{}), Allowed(kDevice, BuildFlb({ComboRules(rules)})));
}

TEST(AllowedCombos, BadArgumentsAndDamagedContainers)
{
    std::vector<uint8_t> flb = BuildFlb({ComboRules({{0x1572, 0x3}})});
    std::vector<WYX_IMAGE_TYPE_LIST> lists(4);
    uint16_t count = 4;
    uint32_t length = (uint32_t)flb.size();
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER,
              WyxGetAllowedImageTypesFromFlb(nullptr, flb.data(), length, lists.data(), &count));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER,
              WyxGetAllowedImageTypesFromFlb(&kDevice, nullptr, length, lists.data(), &count));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetAllowedImageTypesFromFlb(&kDevice, flb.data(), 0, lists.data(), &count));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetAllowedImageTypesFromFlb(&kDevice, flb.data(), length, nullptr, &count));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER,
              WyxGetAllowedImageTypesFromFlb(&kDevice, flb.data(), length, lists.data(), nullptr));
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE,
              WyxGetAllowedImageTypesFromFlb(&kDevice, flb.data(), length - 1, lists.data(), &count));

    struct Case {
        const char *Name;
        std::vector<uint8_t> Flb;
        KEP_STATUS Status;
    } cases[] = {
        {"compressed master first", BuildFlb({CompressedMaster(), Component(1)}), WYX_STATUS_UNSUPPORTED_FEATURE},
        {"trailing bytes",
         [] {
             std::vector<uint8_t> f = BuildFlb({Component(1)});
             f.push_back(0);
             return f;
         }(),
         WYX_STATUS_INVALID_FIRMWARE_IMAGE},
        {"rules without terminator", BuildFlb({Part{10, {}, RuleBytes({0x1572, 0x3})}}),
         WYX_STATUS_INVALID_FIRMWARE_IMAGE},
        {"rules cut inside a rule",
         BuildFlb({Part{10,
                        {},
                        [] {
                            std::vector<uint8_t> d = RuleBytes({0x1583, 0x3});
                            d.resize(40, 0);
                            return d;
                        }()}}),
         WYX_STATUS_INVALID_FIRMWARE_IMAGE},
        {"rules without data", BuildFlb({Part{10, {}, {}}}), WYX_STATUS_INVALID_FIRMWARE_IMAGE},
    };
    for (const Case &c : cases) {
        KEP_STATUS status = 0;
        Allowed(kDevice, c.Flb, &status);
        EXPECT_EQ(c.Status, status) << c.Name;
    }
}

TEST(AllowedCombos, RequestedCombinationAgainstBothShapes)
{
    std::vector<uint8_t> ordinary = BuildFlb({ComboRules({{0x1572, 0x3 | 0x40}})});
    uint32_t length = (uint32_t)ordinary.size();
    WYX_IMAGE_TYPE_LIST loaderShape = List({13, 14, 1});
    WYX_IMAGE_TYPE_LIST plain = List({2, 1});
    WYX_IMAGE_TYPE_LIST other = List({1, 7});
    EXPECT_TRUE(WyxIsComboAllowed(&kDevice, ordinary.data(), length, &loaderShape));
    EXPECT_TRUE(WyxIsComboAllowed(&kDevice, ordinary.data(), length, &plain));
    EXPECT_FALSE(WyxIsComboAllowed(&kDevice, ordinary.data(), length, &other));
    EXPECT_FALSE(WyxIsComboAllowed(&kDevice, ordinary.data(), length, nullptr));
    EXPECT_FALSE(WyxIsComboAllowed(&kDevice, ordinary.data(), length - 1, &plain));

    std::vector<uint8_t> loader = BuildFlb({Component(13), ComboRules({{0x1572, 0x3 | 0x40}})});
    EXPECT_TRUE(WyxIsComboAllowed(&kDevice, loader.data(), (uint32_t)loader.size(), &plain));
    EXPECT_TRUE(WyxIsComboAllowed(&kDevice, loader.data(), (uint32_t)loader.size(), &loaderShape));
}

TEST(ComboRuleFlags, FirstFittingRuleOfTheFlb)
{
    std::vector<uint8_t> flb = BuildFlb({Component(1), ComboRules({{0x1583, 0x3, 0x01}}),
                                         ComboRules({{0x1572, 0x3, 0x12}, {0x1572, 0x3, 0x09}})});
    uint32_t flags = 0;
    EXPECT_EQ(0u, WyxGetComboRuleFlagsForDevice(&kDevice, flb.data(), (uint32_t)flb.size(), &flags));
    EXPECT_EQ(0x12u, flags);
    EXPECT_EQ(0u, WyxGetComboRuleFlagsForDevice(&kOtherDevice, flb.data(), (uint32_t)flb.size(), &flags));
    EXPECT_EQ(0x01u, flags);
    flags = 77;
    EXPECT_EQ(WYX_STATUS_INVALID_FLB_FORMAT,
              WyxGetComboRuleFlagsForDevice(&kDevice70001, flb.data(), (uint32_t)flb.size(), &flags));
    EXPECT_EQ(77u, flags);
    // A component cut short ends the walk before its rules are read.
    EXPECT_EQ(WYX_STATUS_INVALID_FLB_FORMAT,
              WyxGetComboRuleFlagsForDevice(&kDevice, flb.data(), (uint32_t)flb.size() - 1, &flags));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetComboRuleFlagsForDevice(&kDevice, flb.data(), 0, &flags));

    EXPECT_TRUE(WyxAreComboRuleBits0And3Clear(0x12));
    EXPECT_FALSE(WyxAreComboRuleBits0And3Clear(0x08));
    EXPECT_FALSE(WyxAreComboRuleBits0And4Clear(0x12));
    EXPECT_TRUE(WyxAreComboRuleBits0And4Clear(0x08));
}

TEST(ComboText, MaskAndListNames)
{
    char text[128];
    struct MaskCase {
        uint32_t Mask;
        const char *Text;
    } masks[] = {
        {0x3 | 0x10 | 0x40, "PXE+iSCSI+CLP"},
        {0x1, ""},
        {0xFFFFFFFF, "PXE+iSCSI+FCoE+OCD+UEFI+UEFI_AA64+UEFI32+CLP+NETBOOT"},
        {0x80 | 0x8, "UEFI+NETBOOT"},
    };
    for (const MaskCase &c : masks) {
        ASSERT_EQ(0u, WyxGetComboMaskText(c.Mask, text, sizeof(text)));
        EXPECT_STREQ(c.Text, text);
        EXPECT_EQ(strlen(c.Text), WyxGetComboMaskTextLength(c.Mask));
    }
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetComboMaskText(0x3 | 0x10, text, 9));  // "PXE+iSCSI" needs 10
    EXPECT_EQ(0u, WyxGetComboMaskText(0x3 | 0x10, text, 10));

    WYX_IMAGE_TYPE_LIST list = List({7, 1, 99, 13, 12, 17, 18, 2, 6, 8, 11, 5, 3, 14});
    ASSERT_EQ(0u, WyxGetComboListText(&list, text, sizeof(text)));
    EXPECT_STREQ("EFI+PXE+CLP_LOADER+NVM+EFI_FCoE+Signature+CLP+EFI32+EFI_AA64+OCD+FCoE+iSCSI", text);
    WYX_IMAGE_TYPE_LIST empty = List({});
    ASSERT_EQ(0u, WyxGetComboListText(&empty, text, sizeof(text)));
    EXPECT_STREQ("", text);
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetComboListText(nullptr, text, sizeof(text)));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetComboListText(&list, nullptr, 64));
}

TEST(ComboText, ParsesKeywordsInAnyCase)
{
    struct Case {
        const char *Text;
        std::vector<uint32_t> Slots;
    } cases[] = {
        {"PXE+efi+40g+CLPloader", {1, 7, 14, 13}},
        {"clp+iscsi+fcoe+efi32+efiaa64+efix64", {2, 3, 5, 6, 8, 7}},
        {"civd+combo+ocd+efcoe+10G+1g+Signature+FCODE", {9, 10, 11, 17, 15, 16, 18, 19}},
        {"efi+efix64+pxe+PXE", {7, 1}},
        {"", {}},
    };
    for (const Case &c : cases) {
        WYX_IMAGE_TYPE_LIST list = List({5});
        ASSERT_EQ(0u, WyxParseComboText(c.Text, &list)) << c.Text;
        EXPECT_EQ(c.Slots, Slots(list)) << c.Text;
    }
    for (const char *bad : {"pxe+bogus", "pxe++efi", "pxe+", "signatures", "efix64efix64"}) {
        WYX_IMAGE_TYPE_LIST list = List({5});
        EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxParseComboText(bad, &list)) << bad;
        EXPECT_EQ((std::vector<uint32_t>{5}), Slots(list)) << bad;
    }
    WYX_IMAGE_TYPE_LIST list = {};
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxParseComboText(nullptr, &list));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxParseComboText("pxe", nullptr));
}

}  // namespace
