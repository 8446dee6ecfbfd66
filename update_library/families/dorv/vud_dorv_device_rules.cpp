// The 40-gigabit family's device rules: its MAC types and what the generic
// stages take from them, its device configuration records, and its
// recovery preservation rows (where each item of manufacturing data lies on
// a damaged device, where it goes in the new image, and the areas whose
// CRCs the new image gets recomputed).
#include "kepmactypes.h"
#include "vud_dorv_device.h"
#include "vud_dorv_recovery.h"
#include "vud_family_device_rules.h"
#include "vud_nvm_location.h"
#include "vud_recovery.h"

namespace {

constexpr uint32_t kDorvFacts = VUD_MAC_FACT_DORV_CONTROLLER | VUD_MAC_FACT_VERIFY_BY_MODULE |
                                VUD_MAC_FACT_PRODUCT_VERSION;

const VUD_MAC_TYPE_RULES kMacTypes[] = {
    {KEP_MAC_TYPE_40G_GENERATION_1, kDorvFacts | VUD_MAC_FACT_DOUBLE_REBOOT | VUD_MAC_FACT_INHERITS_LISTING,
     VUD_EEPROM_LAYOUT(10)},
    {KEP_MAC_TYPE_40G_GENERATION_2, kDorvFacts, 0},
};

// A device ID of the family the library does not list.
constexpr uint16_t kUnlistedDeviceId = 0x37CC;

// Several records share a MAC type.
const uint64_t kConfigurationMacTypes[] = {
    KEP_MAC_TYPE_40G_GENERATION_2, KEP_MAC_TYPE_40G_GENERATION_2, KEP_MAC_TYPE_40G_GENERATION_2,
    KEP_MAC_TYPE_40G_GENERATION_2,
    KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_1,
    KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_1,
    KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_1,
    KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_1,
    KEP_MAC_TYPE_40G_GENERATION_1,
};

// Preserve ids of the items.
constexpr uint32_t kIdSubsystemVendor = 201;
constexpr uint32_t kIdSubsystem = 202;
constexpr uint32_t kIdPba = 11;
constexpr uint32_t kIdManageabilityMac = 111;
constexpr uint32_t kIdLanMac = 112;

// First generation: where the items lie on the device, then where they go
// in the image.
VUD_PRESERVE_RECORD g_firstGenerationDevice[] = {
    VudRecoveryRecord(VUD_LOCATION_POINTER, 0x5A, 9, 0, 4, kIdSubsystemVendor, nullptr),
    VudRecoveryRecord(VUD_LOCATION_POINTER, 0x5A, 0xD, 0, 4, kIdSubsystem, nullptr),
    VudRecoveryRecord(VUD_LOCATION_POINTER, 0x59, 4, 0, 5, kIdPba, nullptr),
    VudRecoveryRecord(VUD_LOCATION_POINTER, 0x59, 9, 0, 1, kIdManageabilityMac, nullptr),
    VudRecoveryRecord(VUD_LOCATION_POINTER, 0x59, 9, 0, 1, kIdLanMac, nullptr),
};
VUD_PRESERVE_RECORD g_firstGenerationImage[] = {
    VudRecoveryRecord(VUD_LOCATION_PAIR_SUM_HEADER, 7, 0x25, 0, 4, kIdSubsystemVendor, _VudDorvRecoverySubIds),
    VudRecoveryRecord(VUD_LOCATION_PAIR_SUM_HEADER, 7, 0x27, 0, 4, kIdSubsystem, _VudDorvRecoverySubIds),
    VudRecoveryRecord(VUD_LOCATION_WORD, 0x15, 0, 0, 5, kIdPba, _VudDorvRecoveryPba),
    VudRecoveryRecord(VUD_LOCATION_SUBMODULE, 0x48, 0x17, 1, 1, kIdManageabilityMac, _VudDorvRecoveryMngMacAddresses),
    VudRecoveryRecord(VUD_LOCATION_SUBMODULE, 0x48, 0x18, 0, 1, kIdLanMac, _VudDorvRecoveryMacAddresses),
};
VUD_NVM_LOCATION g_firstGenerationCrc[] = {
    {VUD_LOCATION_POINTER, 9, 0, 0, 0},
    {VUD_LOCATION_POINTER, 0xE, 0, 0, 0},
    {VUD_LOCATION_SUBMODULE, 0xE, 7, 0, 0},
    {VUD_LOCATION_SUBMODULE, 0xF, 6, 0, 0},
};

// Second generation: no manageability MAC address.
VUD_PRESERVE_RECORD g_secondGenerationDevice[] = {
    VudRecoveryRecord(VUD_LOCATION_POINTER, 0x5A, 9, 0, 4, kIdSubsystemVendor, nullptr),
    VudRecoveryRecord(VUD_LOCATION_POINTER, 0x5A, 0xD, 0, 4, kIdSubsystem, nullptr),
    VudRecoveryRecord(VUD_LOCATION_POINTER, 0x59, 4, 0, 5, kIdPba, nullptr),
    VudRecoveryRecord(VUD_LOCATION_POINTER, 0x59, 9, 0, 1, kIdLanMac, nullptr),
};
VUD_PRESERVE_RECORD g_secondGenerationImage[] = {
    VudRecoveryRecord(VUD_LOCATION_PAIR_SUM_HEADER, 7, 0x25, 0, 4, kIdSubsystemVendor, _VudDorvRecoverySubIds),
    VudRecoveryRecord(VUD_LOCATION_PAIR_SUM_HEADER, 7, 0x27, 0, 4, kIdSubsystem, _VudDorvRecoverySubIds),
    VudRecoveryRecord(VUD_LOCATION_WORD, 0x15, 0, 0, 5, kIdPba, _VudDorvRecoveryPba),
    VudRecoveryRecord(VUD_LOCATION_SUBMODULE, 0x48, 0x18, 0, 1, kIdLanMac, _VudDorvRecoveryMacAddresses),
};
VUD_NVM_LOCATION g_secondGenerationCrc[] = {
    {VUD_LOCATION_POINTER, 9, 0, 0, 0},
    {VUD_LOCATION_SUBMODULE, 0xE, 7, 0, 0},
    {VUD_LOCATION_SUBMODULE, 0xE, 8, 0, 0},
    {VUD_LOCATION_SUBMODULE, 0xF, 6, 0, 0},
};

const VUD_RECOVERY_CONFIG_RECORD kRecoveryRows[] = {
    {KEP_MAC_TYPE_40G_GENERATION_2, VUD_RECOVERY_KIND_DEVICE, g_secondGenerationDevice, VudCountOf(g_secondGenerationDevice), g_secondGenerationCrc, VudCountOf(g_secondGenerationCrc)},
    {KEP_MAC_TYPE_40G_GENERATION_2, VUD_RECOVERY_KIND_IMAGE, g_secondGenerationImage, VudCountOf(g_secondGenerationImage), g_secondGenerationCrc, VudCountOf(g_secondGenerationCrc)},
    {KEP_MAC_TYPE_40G_GENERATION_1, VUD_RECOVERY_KIND_DEVICE, g_firstGenerationDevice, VudCountOf(g_firstGenerationDevice), g_firstGenerationCrc, VudCountOf(g_firstGenerationCrc)},
    {KEP_MAC_TYPE_40G_GENERATION_1, VUD_RECOVERY_KIND_IMAGE, g_firstGenerationImage, VudCountOf(g_firstGenerationImage), g_firstGenerationCrc, VudCountOf(g_firstGenerationCrc)},
};

}  // namespace

const VUD_FAMILY_DEVICE_RULES VudDorvDeviceRules = {
    KEP_MAC_TYPE_40G_RANGE_FIRST,
    KEP_MAC_TYPE_40G_RANGE_LAST,
    VUD_FAMILY_FACT_SLOW_BASE_DRIVER | VUD_FAMILY_FACT_RECOVERY_HOLDS_BUS,
    "40GB",
    kUnlistedDeviceId,
    kMacTypes,
    VudCountOf(kMacTypes),
    kConfigurationMacTypes,
    VudCountOf(kConfigurationMacTypes),
    nullptr,
    0,
    kRecoveryRows,
    VudCountOf(kRecoveryRows),
};
