// The test family's device rules: its two MAC types and what the generic
// stages take from them, their device configuration records, their HICR
// register sets and the recovery preservation rows of the second one. The
// first MAC type is served like a plain flat-NVM controller, the second one
// like a controller whose verification goes module by module and that has
// a recovery record (the items lie on a damaged device where they go in the
// new image).
#include "kepmactypes.h"
#include "test_family.h"
#include "vud_family_device_rules.h"
#include "vud_nvm_location.h"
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

// Preserve ids of the items.
constexpr uint32_t kIdSanMacs = 7;
constexpr uint32_t kIdFirstMac = 2;
constexpr uint32_t kIdSecondMac = 3;

// The MAC addresses are carried over with the 10-gigabit family's handlers:
// the family's NVM keeps them where that family does.
VUD_PRESERVE_RECORD g_recovery[] = {
    VudRecoveryRecord(VUD_LOCATION_POINTER, 0x28, 0, 0, 6, kIdSanMacs, VudTeskRecoverySanMacAddresses),
    VudRecoveryRecord(VUD_LOCATION_POINTER, 9, 1, 0, 3, kIdFirstMac, VudTeskRecoveryMacAddress),
    VudRecoveryRecord(VUD_LOCATION_POINTER, 0xA, 1, 0, 3, kIdSecondMac, VudTeskRecoveryMacAddress),
};

const VUD_RECOVERY_CONFIG_RECORD kRecoveryRows[] = {
    {KEP_MAC_TYPE_TEST_2, VUD_RECOVERY_KIND_IMAGE, g_recovery, VudCountOf(g_recovery), nullptr, 0},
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
