// The families' device rules, reached through their rows: for every MAC
// type the tree names (and a few it does not), the configuration record,
// HICR registers, recovery rows, EEPROM layouts and facts the look-ups find
// are those the library's stages chose by MAC type before each family
// carried its own. A row or MAC type the seam loses shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kepmactypes.h"
#include "vud_config_validate.h"
#include "vud_device_image.h"
#include "vud_device_list.h"
#include "vud_family_device_rules.h"
#include "vud_family_table.h"
#include "vud_recovery.h"
#include "vud_reset.h"

namespace {

const uint64_t kMacTypes[] = {
    KEP_MAC_TYPE_NONE, KEP_MAC_TYPE_1G_1, KEP_MAC_TYPE_1G_3, KEP_MAC_TYPE_1G_6, KEP_MAC_TYPE_1G_7, KEP_MAC_TYPE_1G_8,
    KEP_MAC_TYPE_1G_11, KEP_MAC_TYPE_1G_12, KEP_MAC_TYPE_1G_13, KEP_MAC_TYPE_1G_20, KEP_MAC_TYPE_1G_30,
    KEP_MAC_TYPE_1G_31, KEP_MAC_TYPE_1G_40, KEP_MAC_TYPE_1G_50, KEP_MAC_TYPE_1G_51, KEP_MAC_TYPE_1G_52,
    KEP_MAC_TYPE_1G_53, KEP_MAC_TYPE_1G_54, KEP_MAC_TYPE_1G_55, KEP_MAC_TYPE_1G_56, KEP_MAC_TYPE_1G_57,
    KEP_MAC_TYPE_1G_58, KEP_MAC_TYPE_1G_59, KEP_MAC_TYPE_1G_60, KEP_MAC_TYPE_1G_61, KEP_MAC_TYPE_1G_62,
    KEP_MAC_TYPE_1G_63, KEP_MAC_TYPE_1G_64, KEP_MAC_TYPE_1G_65, KEP_MAC_TYPE_1G_66, KEP_MAC_TYPE_1G_67,
    KEP_MAC_TYPE_1G_68, KEP_MAC_TYPE_1G_69, KEP_MAC_TYPE_1G_70, KEP_MAC_TYPE_1G_71, KEP_MAC_TYPE_1G_72,
    KEP_MAC_TYPE_10G_J21, KEP_MAC_TYPE_10G_J23, KEP_MAC_TYPE_10G_J46, KEP_MAC_TYPE_10G_J47,
    KEP_MAC_TYPE_10G_J47EM_X, KEP_MAC_TYPE_10G_J47EM_A, KEP_MAC_TYPE_10G_J63, KEP_MAC_TYPE_10G_VF,
    KEP_MAC_TYPE_40G_RANGE_FIRST, KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_2,
    KEP_MAC_TYPE_40G_VF, KEP_MAC_TYPE_40G_RANGE_LAST, KEP_MAC_TYPE_100G_W26, KEP_MAC_TYPE_100G_W26_2,
    KEP_MAC_TYPE_100G_W27,
    // Numbers no family names.
    0x4FFFFu, 0x60000u, 0x70000u, 0x70004u, 0x90001u,
};

// ---- What the stages chose by MAC type before the families carried it ----------------

bool Is(uint64_t MacType, std::initializer_list<uint64_t> Types)
{
    for (uint64_t type : Types) {
        if (type == MacType) {
            return true;
        }
    }
    return false;
}

bool OldHasConfigurationRecord(uint64_t M)
{
    return Is(M, {KEP_MAC_TYPE_100G_W27, KEP_MAC_TYPE_100G_W26, KEP_MAC_TYPE_100G_W26_2,
                  KEP_MAC_TYPE_40G_GENERATION_2, KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_10G_J63,
                  KEP_MAC_TYPE_10G_J47EM_X, KEP_MAC_TYPE_10G_J47EM_A, KEP_MAC_TYPE_10G_J47, KEP_MAC_TYPE_10G_J46,
                  KEP_MAC_TYPE_10G_J23, KEP_MAC_TYPE_1G_69, KEP_MAC_TYPE_1G_67, KEP_MAC_TYPE_1G_66,
                  KEP_MAC_TYPE_1G_70, KEP_MAC_TYPE_1G_72, KEP_MAC_TYPE_1G_64});
}

struct OldHicr {
    uint64_t MacType;
    uint32_t Status, Control, Counter;
};
const OldHicr kOldHicr[] = {
    {KEP_MAC_TYPE_1G_64, 0x5B54, 0x8F00, 0},         {KEP_MAC_TYPE_1G_66, 0x5B54, 0x8F00, 0},
    {KEP_MAC_TYPE_1G_67, 0x5B54, 0x8F00, 0},         {KEP_MAC_TYPE_1G_69, 0x5B54, 0x8F00, 0},
    {KEP_MAC_TYPE_10G_J23, 0x10148, 0x15F00, 0},     {KEP_MAC_TYPE_10G_J46, 0x10148, 0x15F00, 0},
    {KEP_MAC_TYPE_10G_J47, 0x10148, 0x15F00, 0x15F40},
};

// The preserve and CRC counts of the device-kind and image-kind rows (0:
// no row).
struct OldRecovery {
    uint64_t MacType;
    uint32_t DevicePreserve, DeviceCrc, ImagePreserve, ImageCrc;
};
const OldRecovery kOldRecovery[] = {
    {KEP_MAC_TYPE_40G_GENERATION_2, 4, 4, 4, 4}, {KEP_MAC_TYPE_40G_GENERATION_1, 5, 4, 5, 4},
    {KEP_MAC_TYPE_10G_J47EM_X, 3, 0, 3, 0},      {KEP_MAC_TYPE_10G_J47EM_A, 3, 0, 3, 0},
    {KEP_MAC_TYPE_10G_J47, 3, 0, 3, 0},
};

bool OldEepLayoutAllowed(uint64_t M, uint32_t L)
{
    const struct {
        uint64_t MacType;
        uint32_t Layout;
    } pairs[] = {
        {KEP_MAC_TYPE_1G_64, 1},       {KEP_MAC_TYPE_1G_66, 2},       {KEP_MAC_TYPE_1G_67, 3},
        {KEP_MAC_TYPE_1G_67, 4},       {KEP_MAC_TYPE_1G_69, 3},       {KEP_MAC_TYPE_1G_69, 4},
        {KEP_MAC_TYPE_1G_70, 5},       {KEP_MAC_TYPE_1G_72, 6},       {KEP_MAC_TYPE_10G_J23, 9},
        {KEP_MAC_TYPE_10G_J46, 7},     {KEP_MAC_TYPE_10G_J47, 8},     {KEP_MAC_TYPE_10G_J47EM_X, 8},
        {KEP_MAC_TYPE_10G_J47EM_A, 8}, {KEP_MAC_TYPE_40G_GENERATION_1, 10},
    };
    for (const auto &pair : pairs) {
        if (pair.MacType == M && pair.Layout == L) {
            return true;
        }
    }
    return false;
}

bool OldIsDorv(uint64_t M) { return Is(M, {KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_2}); }

uint32_t OldFacts(uint64_t M)
{
    uint32_t facts = 0;
    auto set = [&facts](bool Condition, uint32_t Fact) { facts |= Condition ? Fact : 0; };
    set(Is(M, {KEP_MAC_TYPE_1G_64, KEP_MAC_TYPE_1G_66, KEP_MAC_TYPE_1G_67, KEP_MAC_TYPE_10G_J23}),
        VUD_MAC_FACT_OROM_OUTSIDE_IMAGE);
    set(OldIsDorv(M) || M == KEP_MAC_TYPE_1G_70 || M == KEP_MAC_TYPE_1G_72 ||
            (M >= KEP_MAC_TYPE_10G_J46 && M <= KEP_MAC_TYPE_10G_J47EM_A),
        VUD_MAC_FACT_VERIFY_BY_MODULE);
    set(M == KEP_MAC_TYPE_100G_W27, VUD_MAC_FACT_KEY_REVOCATION);
    set(M == KEP_MAC_TYPE_10G_J47EM_A, VUD_MAC_FACT_NO_PARALLEL_UPDATE);
    set(M == KEP_MAC_TYPE_10G_J23 || M == KEP_MAC_TYPE_10G_J46, VUD_MAC_FACT_VPD_WORD_ALIGNED);
    set(OldIsDorv(M) || Is(M, {KEP_MAC_TYPE_10G_J47, KEP_MAC_TYPE_10G_J47EM_X, KEP_MAC_TYPE_10G_J47EM_A}),
        VUD_MAC_FACT_PRODUCT_VERSION);
    set(M == KEP_MAC_TYPE_40G_GENERATION_1, VUD_MAC_FACT_DOUBLE_REBOOT | VUD_MAC_FACT_INHERITS_LISTING);
    set(OldIsDorv(M), VUD_MAC_FACT_DORV_CONTROLLER);
    return facts;
}

bool OldSlowBaseDriver(uint64_t M) { return M >= KEP_MAC_TYPE_40G_RANGE_FIRST && M <= KEP_MAC_TYPE_40G_RANGE_LAST; }

// ---- The look-ups through the family rows -------------------------------------------

TEST(FamilyDeviceRules, LookUpsChooseWhatTheStagesChoseByMacType)
{
    const uint32_t kFacts[] = {
        VUD_MAC_FACT_OROM_OUTSIDE_IMAGE, VUD_MAC_FACT_VERIFY_BY_MODULE, VUD_MAC_FACT_KEY_REVOCATION,
        VUD_MAC_FACT_NO_PARALLEL_UPDATE, VUD_MAC_FACT_VPD_WORD_ALIGNED, VUD_MAC_FACT_PRODUCT_VERSION,
        VUD_MAC_FACT_DOUBLE_REBOOT,      VUD_MAC_FACT_INHERITS_LISTING, VUD_MAC_FACT_DORV_CONTROLLER,
    };
    for (uint64_t mac : kMacTypes) {
        SCOPED_TRACE(testing::Message() << std::hex << "MAC type 0x" << mac);
        EXPECT_EQ(OldHasConfigurationRecord(mac), _VudHasDeviceConfigurationRecord(mac));

        const OldHicr *hicr = nullptr;
        for (const OldHicr &row : kOldHicr) {
            hicr = row.MacType == mac ? &row : hicr;
        }
        const VUD_HICR_REGISTERS *registers = _VudGetHicrRegisters(mac);
        ASSERT_EQ(hicr != nullptr, registers != nullptr);
        if (hicr != nullptr) {
            EXPECT_EQ(mac, registers->MacType);
            EXPECT_EQ(hicr->Status, registers->StatusRegister);
            EXPECT_EQ(hicr->Control, registers->ControlRegister);
            EXPECT_EQ(hicr->Counter, registers->CounterRegister);
        }

        const OldRecovery *recovery = nullptr;
        for (const OldRecovery &row : kOldRecovery) {
            recovery = row.MacType == mac ? &row : recovery;
        }
        const VUD_RECOVERY_CONFIG_RECORD *device = nullptr, *image = nullptr;
        uint32_t expected = recovery != nullptr ? VUD_SUCCESS : VUD_INVALID_PARAMETER;
        EXPECT_EQ(expected, _VudFindRecoveryDeviceConfigRecord(mac, VUD_RECOVERY_KIND_DEVICE, &device));
        EXPECT_EQ(expected, _VudFindRecoveryDeviceConfigRecord(mac, VUD_RECOVERY_KIND_IMAGE, &image));
        if (recovery != nullptr && device != nullptr && image != nullptr) {
            EXPECT_EQ(recovery->DevicePreserve, device->PreserveCount);
            EXPECT_EQ(recovery->DeviceCrc, device->CrcCount);
            EXPECT_EQ(recovery->ImagePreserve, image->PreserveCount);
            EXPECT_EQ(recovery->ImageCrc, image->CrcCount);
            EXPECT_EQ(VUD_RECOVERY_KIND_IMAGE, image->Kind);
        }

        for (uint32_t layout = 0; layout < 40; layout++) {
            EXPECT_EQ(OldEepLayoutAllowed(mac, layout), _VudIsEepLayoutAllowed(mac, layout)) << "layout " << layout;
        }
        for (uint32_t fact : kFacts) {
            EXPECT_EQ((OldFacts(mac) & fact) != 0, _VudMacTypeHasFacts(mac, fact)) << "fact 0x" << fact;
        }
        EXPECT_EQ(OldIsDorv(mac), _VudIsDorvMacType(mac));

        const VUD_FAMILY_DEVICE_RULES *family = _VudFindDeviceRulesOfMacType(mac);
        EXPECT_EQ(OldSlowBaseDriver(mac), family != nullptr && (family->Facts & VUD_FAMILY_FACT_SLOW_BASE_DRIVER) != 0);
    }
}

// The facts the stages chose by module id: the families the flash is
// forced to registers for, the ones whose recovery holds the bus, the ones
// opened through the base driver first or checked for its access, the speed
// of the custom report and the device ID the library does not list.
TEST(FamilyDeviceRules, FamilyFactsAreWhatTheStagesChoseByModule)
{
    std::vector<KEP_MODULE_ID> modules = {KEP_MODULE_ID_NONE};
    for (KEP_MODULE_ID module = 0; module < KEP_MODULE_NUMBER_COUNT; module++) {
        modules.push_back(module);
    }
    for (KEP_MODULE_ID m : modules) {
        SCOPED_TRACE(testing::Message() << "module " << m);
        bool lower = m == KEP_MODULE_ID_1G || m == KEP_MODULE_ID_10G;
        bool upper = m == KEP_MODULE_ID_40G || m == KEP_MODULE_ID_100G;
        EXPECT_EQ(upper, _VudFamilyHasFacts(m, VUD_FAMILY_FACT_RECOVERY_HOLDS_BUS));
        EXPECT_EQ(m == KEP_MODULE_ID_100G, _VudFamilyHasFacts(m, VUD_FAMILY_FACT_BASE_DRIVER_FIRST));
        EXPECT_EQ(lower, _VudFamilyHasFacts(m, VUD_FAMILY_FACT_BASE_DRIVER_ACCESS_CHECK));
        EXPECT_EQ(lower, _VudFamilyHasFacts(m, VUD_FAMILY_FACT_FLASH_BY_REGISTERS));
        const VUD_FAMILY_DEVICE_RULES *rules = _VudFindDeviceRulesOfModule(m);
        const char *speed = m == KEP_MODULE_ID_1G     ? "1GB"
                            : m == KEP_MODULE_ID_10G  ? "10GB"
                            : m == KEP_MODULE_ID_40G  ? "40GB"
                            : m == KEP_MODULE_ID_100G ? "100GB"
                                                      : nullptr;
        EXPECT_STREQ(speed, rules != nullptr ? rules->ReportSpeed : nullptr);
        EXPECT_EQ(m == KEP_MODULE_ID_40G ? 0x37CC : 0, rules != nullptr ? rules->UnlistedDeviceId : 0);
    }
}

// Every MAC type a family's rules list lies in the family's own range, and
// is found in that family's record, so a look-up by MAC type reaches it.
TEST(FamilyDeviceRules, EveryListedMacTypeIsFoundInItsFamily)
{
    uint32_t families = 0;
    for (KEP_MODULE_ID module = 0; module < KEP_MODULE_NUMBER_COUNT; module++) {
        const VUD_FAMILY_FILLER_ROW *row = _VudFindFamilyFillers(module);
        if (row == nullptr) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "module " << module);
        const VUD_FAMILY_DEVICE_RULES *rules = row->DeviceRules;
        ASSERT_NE(nullptr, rules);
        families++;
        std::vector<uint64_t> listed;
        for (uint32_t i = 0; i < rules->MacTypeCount; i++) {
            listed.push_back(rules->MacTypes[i].MacType);
            EXPECT_EQ(&rules->MacTypes[i], _VudFindMacTypeRules(rules->MacTypes[i].MacType));
        }
        for (uint32_t i = 0; i < rules->ConfigurationRecordCount; i++) {
            listed.push_back(rules->ConfigurationMacTypes[i]);
        }
        for (uint32_t i = 0; i < rules->HicrRegisterCount; i++) {
            listed.push_back(rules->HicrRegisters[i].MacType);
        }
        for (uint32_t i = 0; i < rules->RecoveryRowCount; i++) {
            listed.push_back(rules->RecoveryRows[i].MacType);
        }
        for (uint64_t mac : listed) {
            EXPECT_EQ(rules, _VudFindDeviceRulesOfMacType(mac)) << std::hex << mac;
        }
    }
    EXPECT_EQ(4u, families);
}

}  // namespace
