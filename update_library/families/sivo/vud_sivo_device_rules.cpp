// The 100-gigabit family's device rules: its MAC types and what the generic
// stages take from them, and its device configuration records. The family
// has no HICR register sets and no recovery preservation rows.
#include "kepmactypes.h"
#include "vud_family_device_rules.h"
#include "vud_sivo_device.h"

namespace {

const VUD_MAC_TYPE_RULES kMacTypes[] = {
    {KEP_MAC_TYPE_100G_W26, 0, 0},
    {KEP_MAC_TYPE_100G_W26_2, 0, 0},
    {KEP_MAC_TYPE_100G_W27, VUD_MAC_FACT_KEY_REVOCATION, 0},
};

const uint64_t kConfigurationMacTypes[] = {
    KEP_MAC_TYPE_100G_W27,
    KEP_MAC_TYPE_100G_W26,
    KEP_MAC_TYPE_100G_W26_2,
};

}  // namespace

const VUD_FAMILY_DEVICE_RULES VudSivoDeviceRules = {
    KEP_MAC_TYPE_100G_W26,
    KEP_MAC_TYPE_100G_W27,
    VUD_FAMILY_FACT_RECOVERY_HOLDS_BUS | VUD_FAMILY_FACT_BASE_DRIVER_FIRST,
    "100GB",
    0,
    kMacTypes,
    VudCountOf(kMacTypes),
    kConfigurationMacTypes,
    VudCountOf(kConfigurationMacTypes),
    nullptr,
    0,
    nullptr,
    0,
};
