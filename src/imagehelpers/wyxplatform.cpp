// Adapter checks from a 4-part device ID, answered by the 100-gigabit family
// through the family table.
#include "device_i.h"
#include "kepos_memory.h"
#include "kepfamilies.h"
#include "kepmactypefacts.h"
#include "wyxplatform.h"

static uint64_t WyxGetSivoMacType(const WYX_4PART_DEVICE_ID *DeviceId)
{
    if (DeviceId == nullptr) {
        return 0;
    }
    uint8_t *record = (uint8_t *)KEP_ALLOCATE(WYX_PCI_CONFIG_RECORD_SIZE);
    auto *image = (PCI_DEVICE *)KEP_ALLOCATE(sizeof(PCI_DEVICE));
    uint64_t macType = KEP_MAC_TYPE_NONE;
    if (record != nullptr && image != nullptr) {
        _WyxBuildPciConfigRecord(DeviceId, record);
        // The family reads the record as the configuration-space image it is.
        uint32_t dwords[WYX_PCI_CONFIG_RECORD_SIZE / 4];
        for (uint32_t i = 0; i < WYX_PCI_CONFIG_RECORD_SIZE / 4; i++) {
            dwords[i] = (uint32_t)record[4 * i] | (uint32_t)record[4 * i + 1] << 8 |
                        (uint32_t)record[4 * i + 2] << 16 | (uint32_t)record[4 * i + 3] << 24;
        }
        KepPciDeviceFromDwords(dwords, WYX_PCI_CONFIG_RECORD_SIZE / 4, image);
        macType = KepGetFamilyMacTypeFromPci(KEP_MODULE_ID_100G, image);
    }
    KEP_FREE(image);
    KEP_FREE(record);
    return macType;
}

// The two MAC types are the 100-gigabit family's rows with the fixed
// option-ROM combinations, the first with UEFI AArch64 among them.
bool WyxIsMacType70002(const WYX_4PART_DEVICE_ID *DeviceId)
{
    return KepMacTypeHasTraits(WyxGetSivoMacType(DeviceId), KEP_MAC_TRAIT_FIXED_COMBOS | KEP_MAC_TRAIT_COMBO_AARCH64);
}

bool WyxIsMacType70003(const WYX_4PART_DEVICE_ID *DeviceId)
{
    const uint64_t macType = WyxGetSivoMacType(DeviceId);
    return KepMacTypeHasTraits(macType, KEP_MAC_TRAIT_FIXED_COMBOS) &&
           !KepMacTypeHasTraits(macType, KEP_MAC_TRAIT_COMBO_AARCH64);
}
