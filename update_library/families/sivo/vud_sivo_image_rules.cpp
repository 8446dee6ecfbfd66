// The image rules of the 100-gigabit family: configuration records with
// nothing to preserve (its firmware keeps its settings), its shadow-RAM
// banks, and what its two-bank flows ask of the W26 MAC types: whether one
// in recovery mode takes an option ROM, and that their firmware may decide
// the preservation of the settings.
#include "vud_sivo_image_rules.h"

#include "kepflash.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "sivo_caps.h"
#include "sivo_status.h"
#include "sivo_type.h"
#include "vud_log.h"
#include "vud_preserve_tables.h"

namespace {

const VUD_DEVICE_CONFIG_RECORD kConfigRecords[] = {
    CFG(KEP_MAC_TYPE_100G_W27, 0, NO_RECORDS, NO_RECORDS, NO_AREAS, NO_IDS),
    CFG(KEP_MAC_TYPE_100G_W26, 0, NO_RECORDS, NO_RECORDS, NO_AREAS, NO_IDS),
    CFG(KEP_MAC_TYPE_100G_W26_2, 0, NO_RECORDS, NO_RECORDS, NO_AREAS, NO_IDS),
};

const VUD_SHADOW_RAM_BANKS kBanks[] = {
    {KEP_MAC_TYPE_100G_W26,   0x10000, 0},
    {KEP_MAC_TYPE_100G_W26_2, 0x10000, 0},
    {KEP_MAC_TYPE_100G_W27,   0x10000, 0},
};

bool IsW26(KEP_ADAPTER_HANDLE Adapter)
{
    const uint64_t mac = KepGetMacType(Adapter);
    return mac == KEP_MAC_TYPE_100G_W26 || mac == KEP_MAC_TYPE_100G_W26_2;
}

// These firmwares say in their device capabilities whether they take an
// option ROM while in recovery mode; a discovery that fails answers no.
bool TakesOromInRecovery(KEP_ADAPTER_HANDLE Adapter)
{
    if (!IsW26(Adapter)) {
        return true;
    }
    auto *hw = static_cast<sivo_hw *>(KepGetAdapterInterface(Adapter));
    if (hw == nullptr || sivo_get_caps(hw) != SIVO_SUCCESS) {
        VudDebugPrint("Cannot discover device capabilities.\n");
        return false;
    }
    return hw->dev_caps.common_cap.orom_recovery_update != 0;
}

// The family's record; every field it does not set stays null or 0.
constexpr VUD_FAMILY_IMAGE_RULES Fill()
{
    VUD_FAMILY_IMAGE_RULES rules = {};
    rules.ConfigRecords = kConfigRecords;
    rules.ConfigRecordCount = sizeof(kConfigRecords) / sizeof(kConfigRecords[0]);
    rules.ShadowRamBanks = kBanks;
    rules.ShadowRamBankCount = sizeof(kBanks) / sizeof(kBanks[0]);
    rules.PointersCountSectors = true;
    rules.TakesOromInRecovery = TakesOromInRecovery;
    rules.FirmwareDecidesPreservation = IsW26;
    return rules;
}

}  // namespace

const VUD_FAMILY_IMAGE_RULES VudSivoImageRules = Fill();
