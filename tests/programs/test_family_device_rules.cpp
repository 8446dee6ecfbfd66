// The test family's device rules: its two MAC types and what the generic
// stages take from them, their device configuration records, their HICR
// register sets and the recovery preservation rows of the second one. The
// first MAC type is served like a plain flat-NVM controller, the second one
// like a controller whose verification goes module by module and that has
// a recovery record.
#include "kepmactypes.h"
#include "test_family.h"
#include "vud_family_device_rules.h"
#include "vud_recovery.h"
#include "vud_reset.h"
#include "vud_tesk_device.h"

namespace {

// clang-format off
const VUD_MAC_TYPE_RULES kMacTypes[] = {
    {KEP_MAC_TYPE_TEST,   VUD_MAC_FACT_OROM_OUTSIDE_IMAGE | VUD_MAC_FACT_VPD_WORD_ALIGNED, VUD_EEPROM_LAYOUT(9)},
    {KEP_MAC_TYPE_TEST_2, VUD_MAC_FACT_VERIFY_BY_MODULE | VUD_MAC_FACT_PRODUCT_VERSION,    VUD_EEPROM_LAYOUT(8)},
};
// clang-format on

const uint64_t kConfigurationMacTypes[] = {KEP_MAC_TYPE_TEST_2, KEP_MAC_TYPE_TEST};

const VUD_HICR_REGISTERS kHicrRegisters[] = {
    {KEP_MAC_TYPE_TEST, 0x10148, 0x15F00, 0},
    {KEP_MAC_TYPE_TEST_2, 0x10148, 0x15F00, 0x15F40},
};

// Its NVM keeps the MAC addresses where the 10-gigabit family's does, so its
// recovery row carries them over with that family's items.
const VUD_RECOVERY_CONFIG_RECORD kRecoveryRows[] = {
    {KEP_MAC_TYPE_TEST_2, VUD_RECOVERY_KIND_IMAGE, VudTeskRecoveryRecords, VudTeskRecoveryRecordCount, nullptr, 0},
};

}  // namespace

const VUD_FAMILY_DEVICE_RULES TestFamilyDeviceRules = {
    KEP_MAC_TYPE_TEST,
    KEP_MAC_TYPE_TEST_2,
    0,
    nullptr,
    0,
    kMacTypes,
    VudCountOf(kMacTypes),
    kConfigurationMacTypes,
    VudCountOf(kConfigurationMacTypes),
    kHicrRegisters,
    VudCountOf(kHicrRegisters),
    kRecoveryRows,
    VudCountOf(kRecoveryRows),
};
