// The 1-gigabit family's device rules: its MAC types and what the generic
// stages take from them, its device configuration records and its HICR
// register sets. The family has no recovery preservation rows.
#include "kepmactypes.h"
#include "vud_family_device_rules.h"
#include "vud_reset.h"
#include "vud_xol_device.h"

namespace {

// clang-format off
const VUD_MAC_TYPE_RULES kMacTypes[] = {
    {KEP_MAC_TYPE_1G_64, VUD_MAC_FACT_OROM_OUTSIDE_IMAGE, VUD_EEPROM_LAYOUT(1)},
    {KEP_MAC_TYPE_1G_66, VUD_MAC_FACT_OROM_OUTSIDE_IMAGE, VUD_EEPROM_LAYOUT(2)},
    {KEP_MAC_TYPE_1G_67, VUD_MAC_FACT_OROM_OUTSIDE_IMAGE, VUD_EEPROM_LAYOUT(3) | VUD_EEPROM_LAYOUT(4)},
    {KEP_MAC_TYPE_1G_69, 0,                               VUD_EEPROM_LAYOUT(3) | VUD_EEPROM_LAYOUT(4)},
    {KEP_MAC_TYPE_1G_70, VUD_MAC_FACT_VERIFY_BY_MODULE,   VUD_EEPROM_LAYOUT(5)},
    {KEP_MAC_TYPE_1G_72, VUD_MAC_FACT_VERIFY_BY_MODULE,   VUD_EEPROM_LAYOUT(6)},
};
// clang-format on

const uint64_t kConfigurationMacTypes[] = {
    KEP_MAC_TYPE_1G_69, KEP_MAC_TYPE_1G_67, KEP_MAC_TYPE_1G_66, KEP_MAC_TYPE_1G_70, KEP_MAC_TYPE_1G_72,
    KEP_MAC_TYPE_1G_64,
};

const VUD_HICR_REGISTERS kHicrRegisters[] = {
    {KEP_MAC_TYPE_1G_64, 0x5B54, 0x8F00, 0},
    {KEP_MAC_TYPE_1G_66, 0x5B54, 0x8F00, 0},
    {KEP_MAC_TYPE_1G_67, 0x5B54, 0x8F00, 0},
    {KEP_MAC_TYPE_1G_69, 0x5B54, 0x8F00, 0},
};

}  // namespace

const VUD_FAMILY_DEVICE_RULES VudXolDeviceRules = {
    KEP_MAC_TYPE_1G_1,
    KEP_MAC_TYPE_1G_72,
    VUD_FAMILY_FACT_BASE_DRIVER_ACCESS_CHECK | VUD_FAMILY_FACT_FLASH_BY_REGISTERS,
    "1GB",
    0,
    kMacTypes,
    VudCountOf(kMacTypes),
    kConfigurationMacTypes,
    VudCountOf(kConfigurationMacTypes),
    kHicrRegisters,
    VudCountOf(kHicrRegisters),
    nullptr,
    0,
};
