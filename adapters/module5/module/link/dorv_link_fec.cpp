// FEC capabilities, the FEC mode in use and a new FEC request, from and to
// the FEC byte of the port's PHY abilities and configuration.
#include "dorv_i.h"
#include "dorv_link_ops.h"
#include "dorv_module_aq.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {
// The current PHY abilities with the Tools AQ held.
KEP_STATUS CurrentAbilities(KEP_ADAPTER_HANDLE Handle, struct dorv_phy_capabilities *Abilities)
{
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    dorv_status shared = dorv_aq_get_phy_capabilities(_KepDorvHw(Handle), false, false, Abilities, nullptr);
    (void)_KepDorvReleaseToolsAq(Handle);
    return shared == DORV_SUCCESS ? KEP_SUCCESS : KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

// The FEC code of the request bits.
uint32_t FecCodeOf(uint8_t Fec)
{
    if ((Fec & DORV_PHY_FEC_REQUEST_AUTO) != 0) {
        return DORV_FEC_MODE_AUTO;
    }
    if ((Fec & DORV_PHY_FEC_REQUEST_KR) != 0) {
        return DORV_FEC_MODE_KR;
    }
    return (Fec & DORV_PHY_FEC_REQUEST_RS) != 0 ? DORV_FEC_MODE_RS : DORV_FEC_MODE_NONE;
}
} // namespace

KEP_STATUS _KepDorvGetFecCapabilities(KEP_ADAPTER_HANDLE Handle, void *Mask)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s.\n", __func__);
    if (Mask == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    struct dorv_phy_capabilities abilities = {};
    KEP_STATUS status = CurrentAbilities(Handle, &abilities);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: ERROR: Failed to get PHY capabilities\n", __func__);
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else {
        uint32_t mask = DORV_FEC_MODE_NONE;
        mask |= (abilities.fec_cfg & DORV_PHY_FEC_ABILITY_KR) != 0 ? DORV_FEC_MODE_KR : 0u;
        mask |= (abilities.fec_cfg & DORV_PHY_FEC_ABILITY_RS) != 0 ? DORV_FEC_MODE_RS : 0u;
        *static_cast<uint32_t *>(Mask) = mask;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Leaving %s with status 0x%X.\n", __func__, status);
    return status;
}

KEP_STATUS _KepDorvGetFecMode(KEP_ADAPTER_HANDLE Handle, void *Code)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s.\n", __func__);
    if (Code == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    struct dorv_phy_capabilities abilities = {};
    KEP_STATUS status = CurrentAbilities(Handle, &abilities);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: ERROR: Failed to get PHY capabilities\n", __func__);
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else {
        *static_cast<uint32_t *>(Code) = FecCodeOf(abilities.fec_cfg);
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Leaving %s with status 0x%X.\n", __func__, status);
    return status;
}

KEP_STATUS _KepDorvSetFecMode(KEP_ADAPTER_HANDLE Handle, uint32_t Code)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s.\n", __func__);
    struct dorv_phy_capabilities abilities = {};
    if (CurrentAbilities(Handle, &abilities) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: AQ ERROR: Failed to get PHY capabilities\n", __func__);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    struct dorv_phy_config config = {};
    config.phy_type = abilities.phy_type;
    config.link_speed = abilities.link_speed;
    config.eee_capability = abilities.eee_capability;
    config.eeer = abilities.eeer_val;
    config.low_power_ctrl = abilities.d3_lpan;
    config.phy_type_ext = abilities.phy_type_ext;
    config.abilities = abilities.abilities;
    if (_KepDorvIsNewFirmwareGeneration1(Handle, _KepDorvRunningFirmwareVersion(Handle))) {
        config.abilities = static_cast<uint8_t>(config.abilities & ~DORV_PHY_ABILITY_LOW_POWER);
    }
    config.fec_config = _KepDorvFecRequestByte(abilities.fec_cfg, Code);
    _KepDorvAdapter(Handle)->LinkSettings.FecMode = Code;
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status == KEP_SUCCESS) {
        status = dorv_aq_set_phy_config(_KepDorvHw(Handle), &config, nullptr) == DORV_SUCCESS
                     ? KEP_SUCCESS
                     : KEP_STATUS_ADMINQ_COMMAND_FAILED;
        (void)_KepDorvReleaseToolsAq(Handle);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: AQ ERROR: Can't set FEC setiings.\n", __func__);
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Leaving %s with status 0x%X.\n", __func__, status);
    return status;
}
