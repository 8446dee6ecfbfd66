// Names of the option-ROM image types and the configured component version
// of each type.
#include <cstddef>

#include "vud_orom.h"

namespace {

// Indexed by image type; 18 has no name of its own.
const char *const kImageTypeNames[] = {
    "NONE",
    "PXE",
    "SMCLP",
    "ISCSI",
    "ISCSI_SETUP",
    "FCOE",
    "EFI",
    "EFI",
    "EFI_AARCH64",
    "CIVD",
    "COMBO_RULES",
    "OCD",
    "NVM",
    "CLP_LOADER",
    "IMAGE_SHARED_40G",
    "IMAGE_SHARED_10G",
    "IMAGE_SHARED_1G",
    "EFI_FCOE",
    nullptr,
    "FCODE",
};

const char kUnknownImageType[] = "Unknown image type";

struct ConfigVersionRow {
    uint32_t Type;
    uint32_t FlbIndex;
    uint32_t EntryIndex;  // VUD_CONFIG_OROM_*
};

// Searched in order; the CLP loader shares the SMCLP version of the entry.
const ConfigVersionRow kConfigVersionRows[] = {
    {WYX_IMAGE_TYPE_PXE, 3, VUD_CONFIG_OROM_PXE},
    {WYX_IMAGE_TYPE_UEFIX64, 5, VUD_CONFIG_OROM_EFI},
    {WYX_IMAGE_TYPE_UEFIAARCH64, 12, VUD_CONFIG_OROM_EFI_AARCH64},
    {WYX_IMAGE_TYPE_ISCSI, 6, VUD_CONFIG_OROM_ISCSI},
    {WYX_IMAGE_TYPE_FCOE, 7, VUD_CONFIG_OROM_FCOE},
    {WYX_IMAGE_TYPE_OCD, 14, VUD_CONFIG_OROM_OCD},
    {WYX_IMAGE_TYPE_UEFI_FCOE, 23, VUD_CONFIG_OROM_EFI_FCOE},
    {WYX_IMAGE_TYPE_FCODE, 9, VUD_CONFIG_OROM_FCODE},
    {WYX_IMAGE_TYPE_SETUP, 8, VUD_CONFIG_OROM_SMCLP},
    {WYX_IMAGE_TYPE_CLP_LOADER, 18, VUD_CONFIG_OROM_SMCLP},
};

}  // namespace

const char *_VudGetImageTypeName(uint32_t Type)
{
    if (Type >= sizeof(kImageTypeNames) / sizeof(kImageTypeNames[0]) || kImageTypeNames[Type] == nullptr) {
        return kUnknownImageType;
    }
    return kImageTypeNames[Type];
}

uint32_t _VudGetOromConfigVersion(VUD_CONFIG_DEVICE *Entry, uint32_t Type, uint8_t **Version, uint32_t *FlbIndex)
{
    if (Entry == nullptr || Version == nullptr || FlbIndex == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (const ConfigVersionRow &row : kConfigVersionRows) {
        if (row.Type == Type) {
            *Version = Entry->OromVersions[row.EntryIndex];
            *FlbIndex = row.FlbIndex;
            return VUD_SUCCESS;
        }
    }
    return VUD_INVALID_PARAMETER;
}

void _VudPackFlbComponentVersion(uint16_t Major, uint16_t Minor, uint16_t Build, uint8_t *Version)
{
    Version[0] = static_cast<uint8_t>(Major & 0xFF);
    Version[1] = static_cast<uint8_t>(Minor & 0xFF);
    Version[2] = static_cast<uint8_t>(Build & 0xFF);
    Version[3] = static_cast<uint8_t>(Build >> 8);
}
