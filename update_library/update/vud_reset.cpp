// The look-up of a MAC type's HICR registers in its family's device rules,
// and the reset-type check of configuration entries.
#include "vud_reset.h"

#include "vud_device_facts.h"
#include "vud_family_device_rules.h"
#include "vud_log.h"

const VUD_HICR_REGISTERS *_VudGetHicrRegisters(uint64_t MacType)
{
    const VUD_FAMILY_DEVICE_RULES *rules = _VudFindDeviceRulesOfMacType(MacType);
    for (uint32_t i = 0; rules != nullptr && i < rules->HicrRegisterCount; i++) {
        if (rules->HicrRegisters[i].MacType == MacType) {
            return &rules->HicrRegisters[i];
        }
    }
    return nullptr;
}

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
