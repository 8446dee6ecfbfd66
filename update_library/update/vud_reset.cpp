// Reset-flag words and the reset-type check of configuration entries.
#include "vud_reset.h"

#include "kepmactypes.h"
#include "vud_device_facts.h"
#include "vud_log.h"

const VUD_HICR_REGISTERS VudHicrRegisters[VUD_HICR_MAC_TYPES] = {
    {KEP_MAC_TYPE_1G_64, 0x5B54, 0x8F00, 0},
    {KEP_MAC_TYPE_1G_66, 0x5B54, 0x8F00, 0},
    {KEP_MAC_TYPE_1G_67, 0x5B54, 0x8F00, 0},
    {KEP_MAC_TYPE_1G_69, 0x5B54, 0x8F00, 0},
    {KEP_MAC_TYPE_10G_J23, 0x10148, 0x15F00, 0},
    {KEP_MAC_TYPE_10G_J46, 0x10148, 0x15F00, 0},
    {KEP_MAC_TYPE_10G_J47, 0x10148, 0x15F00, 0x15F40},
};

const VUD_HICR_REGISTERS *_VudGetHicrRegisters(uint64_t MacType)
{
    for (const VUD_HICR_REGISTERS &row : VudHicrRegisters) {
        if (row.MacType == MacType) {
            return &row;
        }
    }
    return nullptr;
}

void VudSetResetFlag(uint32_t *Word, uint32_t Bits)
{
    if (Word == nullptr) {
        VudDebugPrint("VudSetResetFlag error\n");
        return;
    }
    *Word |= Bits;
}

void VudUnsetResetFlag(uint32_t *Word, uint32_t Bits)
{
    if (Word == nullptr) {
        VudDebugPrint("VudUnsetResetFlag error\n");
        return;
    }
    *Word &= ~Bits;
}

bool VudIsResetFlagSet(uint32_t Word, uint32_t Bits) { return (Word & Bits) != 0; }

uint32_t _VudValidateResetType(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry)
{
    if (Device == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (!VudIsResetFlagSet(Entry->ResetType, VUD_RESET_FLAG_HICR) ||
        _VudGetHicrRegisters(_VudDeviceMacType(Device)) != nullptr) {
        return VUD_SUCCESS;
    }
    char branding[256] = "";
    _VudDeviceBrandingName(Device, nullptr, branding, sizeof(branding));
    VudLogMessage(VUD_LOG_ERROR, "HICR reset not supported for the adapter '%s'.\n", branding);
    return VUD_CONFIG_FILE_ERROR;
}
