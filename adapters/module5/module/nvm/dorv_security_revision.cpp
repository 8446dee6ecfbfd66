// Security revisions of a 40-gigabit NVM: the minimal revision of a module
// kept in the Shadow RAM, the opt-in feature, its raise through the firmware,
// and the firmware's own check.
#include "dorv_aq_cmds.h"
#include "dorv_i.h"
#include "dorv_nvm_update.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepos_debug.h"

namespace {
// Module, high word, low word of its minimal security revision.
struct RevisionWords {
    uint32_t module;
    uint16_t high;
    uint16_t low;
};
constexpr RevisionWords kRevisionWords[] = {
    {1, 0x61, 0x60},  {2, 0x63, 0x62},  {7, 0x65, 0x64},  {8, 0x63, 0x62},  {16, 0x69, 0x68},
    {17, 0x6B, 0x6A}, {18, 0x6D, 0x6C}, {19, 0x6F, 0x6E}, {21, 0x67, 0x66},
};

constexpr uint32_t kApiGeneration1OptIn = 0x10009;
constexpr uint32_t kApiGeneration2OptIn = 0x1000A;

uint32_t ApiVersion(const struct dorv_hw *hw)
{
    return static_cast<uint32_t>(hw->aq.api_maj_ver) << 16 | hw->aq.api_min_ver;
}

KEP_STATUS Fail(KEP_STATUS Status)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s return error: %s \n", "_KepDorvUpdateMinimalSecurityRevision",
                  KepGetStatusCodeText(Status));
    return Status;
}
} // namespace

KEP_STATUS _KepDorvGetMinimalSecurityRevision(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Revision)
{
    const RevisionWords *row = nullptr;
    for (const RevisionWords &words : kRevisionWords) {
        row = words.module == Module ? &words : row;
    }
    if (!KepIsFlashModuleSupported(Handle, Module) || !KepIsFlashModuleSigned(Handle, Module) || row == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to get minimal valid revision, wrong module.\n");
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to get minimal rollback version \n");
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    uint16_t high = 0;
    uint16_t low = 0;
    if (KepReadEeprom16(Handle, row->high, &high) != KEP_SUCCESS ||
        KepReadEeprom16(Handle, row->low, &low) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to get minimal rollback version \n");
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    *Revision = static_cast<uint32_t>(high) << 16 | low;
    return KEP_SUCCESS;
}

bool _KepDorvIsOptInSupported(KEP_ADAPTER_HANDLE Handle)
{
    uint64_t macType = _KepDorvAdapter(Handle)->MacType;
    uint32_t api = ApiVersion(_KepDorvHw(Handle));
    bool supported = (macType == KEP_MAC_TYPE_40G_GENERATION_1 && api > kApiGeneration1OptIn) ||
                     (macType == KEP_MAC_TYPE_40G_GENERATION_2 && api > kApiGeneration2OptIn);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s return %s \n", __func__, supported ? "TRUE" : "FALSE");
    return supported;
}

KEP_STATUS _KepDorvUpdateMinimalSecurityRevision(KEP_ADAPTER_HANDLE Handle, void *Mask)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    uint64_t macType = _KepDorvAdapter(Handle)->MacType;
    uint32_t set = 0;
    if (macType == KEP_MAC_TYPE_40G_GENERATION_1) {
        set = DORV_SREV_SET_GENERATION_1;
    } else if (macType == KEP_MAC_TYPE_40G_GENERATION_2) {
        set = DORV_SREV_SET_GENERATION_2;
    } else {
        return Fail(KEP_STATUS_NOT_SUPPORTED_IN_MODE);
    }
    if (Mask == nullptr) {
        return Fail(KEP_INVALID_PARAMETER);
    }
    uint32_t mask = *static_cast<const uint32_t *>(Mask);
    if ((mask & ~set) != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Modules passed to function as an argument are not supported \n");
        return Fail(KEP_INVALID_PARAMETER);
    }
    if (mask != set) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "No all supported Modules are selected. Single module update not implemented.\n");
        return Fail(KEP_STATUS_NOT_IMPLEMENTED);
    }
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to acquire flash ownership\n");
        return Fail(status);
    }
    struct dorv_hw *hw = _KepDorvHw(Handle);
    dorv_status result = dorv_aq_min_rollback_rev_update(hw, 0, 0, 0, nullptr);
    if (result != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Admin Queue command failed: %s (0x%x)\n",
                      _KepDorvGetSharedCodeStatusText(result), hw->aq.asq_last_status);
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else {
        status = KepUpdateEepromChecksum(Handle);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to update checksum \n");
        }
    }
    (void)KepReleaseFlashOwnership(Handle);
    return status == KEP_SUCCESS ? status : Fail(status);
}

KEP_STATUS _KepDorvIsSecurityCheckDisabled(KEP_ADAPTER_HANDLE Handle, bool *Disabled)
{
    if (Disabled == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Releasing FLASH ownership\n");
    (void)KepReleaseFlashOwnership(Handle);
    if (!_KepDorvIsFwInRecoveryMode(Handle)) {
        KEP_STATUS status = _KepDorvDiscoverCapabilities(Handle, false);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Cannot discover device capabilities\n");
            return status;
        }
    }
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to acquire flash ownership\n");
        return status;
    }
    *Disabled = _KepDorvHw(Handle)->dev_caps.sec_rev_disabled;
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, *Disabled ? "Security check disabled\n" : "Security check enabled\n");
    return KEP_SUCCESS;
}
