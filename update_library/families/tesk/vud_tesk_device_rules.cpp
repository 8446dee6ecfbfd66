// The 10-gigabit family's device rules: its MAC types and what the generic
// stages take from them, its device configuration records, its HICR
// register sets and its recovery preservation rows (the items lie on a
// damaged device where they go in the new image).
#include "kepmactypes.h"
#include "vud_family_device_rules.h"
#include "vud_nvm_location.h"
#include "vud_recovery.h"
#include "vud_reset.h"
#include "vud_tesk_device.h"

namespace {
// Preserve ids of the items.
constexpr uint32_t kIdSanMacs = 7;
constexpr uint32_t kIdFirstMac = 2;
constexpr uint32_t kIdSecondMac = 3;
}  // namespace

VUD_PRESERVE_RECORD VudTeskRecoveryRecords[] = {
    VudRecoveryRecord(VUD_LOCATION_POINTER, 0x28, 0, 0, 6, kIdSanMacs, VudTeskRecoverySanMacAddresses),
    VudRecoveryRecord(VUD_LOCATION_POINTER, 9, 1, 0, 3, kIdFirstMac, VudTeskRecoveryMacAddress),
    VudRecoveryRecord(VUD_LOCATION_POINTER, 0xA, 1, 0, 3, kIdSecondMac, VudTeskRecoveryMacAddress),
};
const uint32_t VudTeskRecoveryRecordCount = VudCountOf(VudTeskRecoveryRecords);

namespace {

// clang-format off
const VUD_MAC_TYPE_RULES kMacTypes[] = {
    {KEP_MAC_TYPE_10G_J23,     VUD_MAC_FACT_OROM_OUTSIDE_IMAGE | VUD_MAC_FACT_VPD_WORD_ALIGNED, VUD_EEPROM_LAYOUT(9)},
    {KEP_MAC_TYPE_10G_J46,     VUD_MAC_FACT_VERIFY_BY_MODULE | VUD_MAC_FACT_VPD_WORD_ALIGNED,   VUD_EEPROM_LAYOUT(7)},
    {KEP_MAC_TYPE_10G_J47,     VUD_MAC_FACT_VERIFY_BY_MODULE | VUD_MAC_FACT_PRODUCT_VERSION,    VUD_EEPROM_LAYOUT(8)},
    {KEP_MAC_TYPE_10G_J47EM_X, VUD_MAC_FACT_VERIFY_BY_MODULE | VUD_MAC_FACT_PRODUCT_VERSION,    VUD_EEPROM_LAYOUT(8)},
    {KEP_MAC_TYPE_10G_J47EM_A, VUD_MAC_FACT_VERIFY_BY_MODULE | VUD_MAC_FACT_PRODUCT_VERSION |
                                   VUD_MAC_FACT_NO_PARALLEL_UPDATE,                             VUD_EEPROM_LAYOUT(8)},
    {KEP_MAC_TYPE_10G_J63,     0,                                                               0},
};
// clang-format on

const uint64_t kConfigurationMacTypes[] = {
    KEP_MAC_TYPE_10G_J63, KEP_MAC_TYPE_10G_J47EM_X, KEP_MAC_TYPE_10G_J47EM_A, KEP_MAC_TYPE_10G_J47,
    KEP_MAC_TYPE_10G_J46, KEP_MAC_TYPE_10G_J23,
};

const VUD_HICR_REGISTERS kHicrRegisters[] = {
    {KEP_MAC_TYPE_10G_J23, 0x10148, 0x15F00, 0},
    {KEP_MAC_TYPE_10G_J46, 0x10148, 0x15F00, 0},
    {KEP_MAC_TYPE_10G_J47, 0x10148, 0x15F00, 0x15F40},
};

// clang-format off
const VUD_RECOVERY_CONFIG_RECORD kRecoveryRows[] = {
    {KEP_MAC_TYPE_10G_J47EM_X, VUD_RECOVERY_KIND_IMAGE, VudTeskRecoveryRecords, VudTeskRecoveryRecordCount, nullptr, 0},
    {KEP_MAC_TYPE_10G_J47EM_A, VUD_RECOVERY_KIND_IMAGE, VudTeskRecoveryRecords, VudTeskRecoveryRecordCount, nullptr, 0},
    {KEP_MAC_TYPE_10G_J47,     VUD_RECOVERY_KIND_IMAGE, VudTeskRecoveryRecords, VudTeskRecoveryRecordCount, nullptr, 0},
};
// clang-format on

}  // namespace

const VUD_FAMILY_DEVICE_RULES VudTeskDeviceRules = {
    KEP_MAC_TYPE_10G_J21,
    KEP_MAC_TYPE_10G_VF,
    VUD_FAMILY_FACT_BASE_DRIVER_ACCESS_CHECK | VUD_FAMILY_FACT_FLASH_BY_REGISTERS,
    "10GB",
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
