// External PHY ownership of the 40-gigabit module: the NVM resource plus the
// firmware's PHY debug mode (link management off) taken together, the
// PHY interface, the external PHY type and MDIO addresses, and the
// external-PHY facts filled at initialization.
#include "device_priv_i.h"
#include "dorv_common.h"
#include "dorv_i.h"
#include "dorv_i_phy.h"
#include "dorv_module_aq.h"
#include "dorv_phy.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepphyflash.h"
#include "kepregister.h"

namespace {
constexpr uint8_t kDebugEnable = 0x10;
constexpr uint8_t kDebugEnableAllLinks = 0x30;
constexpr uint8_t kDebugDisable = 0x00;
constexpr uint32_t kPorts = 4;
constexpr uint32_t kAddressBits = 0x1Fu;
constexpr uint32_t kI2cParameter = 0x881ACu;
constexpr uint32_t kI2cReadTime = 0xE0u; // bits 7..5
constexpr uint32_t kMdioPortModeI2c = 2;

struct PhyTypeRow {
    uint16_t DeviceId;
    uint32_t Type;
};
const PhyTypeRow kPhyTypes[] = {
    {0x1586, DORV_EXTERNAL_PHY_COPPER}, {0x1589, DORV_EXTERNAL_PHY_COPPER},
    {0x37D2, DORV_EXTERNAL_PHY_COPPER}, {0x37D1, DORV_EXTERNAL_PHY_NONE_37D1},
    {0x37D3, DORV_EXTERNAL_PHY_CORTINA}, {0x158A, DORV_EXTERNAL_PHY_QEB},
    {0x158B, DORV_EXTERNAL_PHY_QEB},     {0x15FF, DORV_EXTERNAL_PHY_COPPER},
    {0x0DD2, DORV_EXTERNAL_PHY_COPPER},  {0x101F, DORV_EXTERNAL_PHY_BROADCOM_101F},
};

bool DebugModeForAllLinks(uint16_t DeviceId)
{
    return DeviceId == 0x1586 || DeviceId == 0x1589 || DeviceId == 0x37D1 || DeviceId == 0x37D2 || DeviceId == 0x37D3;
}

KEP_STATUS ReadRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return _KepDorvIsRegisterLess(Handle) ? _KepDorvAqReadRegister32(Handle, Offset, Value)
                                          : KepReadMacRegister32(Handle, Offset, Value);
}
} // namespace

KEP_STATUS _KepDorvAcquirePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to get NVM ownership (to arbitrate PHY flash access).\n");
        return status;
    }
    status = KepAcquirePhyInterface(Handle);
    if (status != KEP_SUCCESS) {
        (void)KepReleaseFlashOwnership(Handle);
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to turn off FW link management.\n");
        return status;
    }
    _KepDorvAdapter(Handle)->ApiState.PhyFlashOwned = 1;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvReleasePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = KepReleasePhyInterface(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to turn on FW link management.\n");
        return status;
    }
    status = KepReleaseFlashOwnership(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to release NVM ownership (to arbitrate PHY flash access).\n");
        return status;
    }
    _KepDorvAdapter(Handle)->ApiState.PhyFlashOwned = 0;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvAqantiaAcquirePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = _KepDorvAcquirePhyFlashOwnership(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _KepAquantiaPreparePhyFlash(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't prepare PHY flash.\n");
    }
    return status;
}

KEP_STATUS _KepDorvAqantiaReleasePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepAquantiaReleasePhyFlash(Handle) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Releasing PHY flash failed.\n");
    }
    return _KepDorvReleasePhyFlashOwnership(Handle);
}

KEP_STATUS _KepDorvSetPhyDebugMode(KEP_ADAPTER_HANDLE Handle, bool Enable, bool AllLinks)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s PHY Debug mode.\n", Enable ? "Enabling" : "Disabling");
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint8_t flags = !Enable ? kDebugDisable : (AllLinks ? kDebugEnableAllLinks : kDebugEnable);
    if (dorv_aq_set_phy_debug(_KepDorvHw(Handle), flags, nullptr) != DORV_SUCCESS) {
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    (void)_KepDorvReleaseToolsAq(Handle);
    return status;
}

KEP_STATUS _KepDorvAcquirePhyInterface(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (_KepDorvHw(Handle)->use_tools_aq) {
        return KEP_SUCCESS;
    }
    return _KepDorvSetPhyDebugMode(Handle, true, DebugModeForAllLinks(_KepDorvAdapter(Handle)->DeviceId));
}

KEP_STATUS _KepDorvReleasePhyInterface(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (_KepDorvHw(Handle)->use_tools_aq) {
        return KEP_SUCCESS;
    }
    return _KepDorvSetPhyDebugMode(Handle, false, false);
}

KEP_STATUS _KepDorvGetExternalPhyAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Port, uint32_t Index, uint32_t *Address)
{
    if (Port >= kPorts || Index >= kPorts || Address == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t value = 0;
    KEP_STATUS status = ReadRegister(Handle, DORV_MDIO_ADDRESS_SELECT(Port), &value);
    if (status == KEP_SUCCESS) {
        *Address = (value >> (5u * Index + 5u)) & kAddressBits;
    }
    return status;
}

KEP_STATUS _KepDorvGetExternalPhyType(KEP_ADAPTER_HANDLE Handle, uint32_t *Type)
{
    uint16_t device = _KepDorvAdapter(Handle)->DeviceId;
    for (const PhyTypeRow &row : kPhyTypes) {
        if (row.DeviceId == device) {
            *Type = row.Type;
            return KEP_SUCCESS;
        }
    }
    return KEP_INVALID_PARAMETER;
}

KEP_STATUS _KepDorvFillExternalPhyInfo(KEP_ADAPTER_HANDLE Handle)
{
    KEP_EXTERNAL_PHY_STATE &phy = _KepDorvAdapter(Handle)->ApiState.ExternalPhy;
    phy.InfoValid = 0;
    if (_KepDorvHw(Handle)->func_caps.mdio_port_mode == kMdioPortModeI2c) {
        for (uint32_t p = 0; p < kPorts; p++) {
            uint32_t value = 0;
            if (KepReadMacRegister32(Handle, kI2cParameter + 4u * p, &value) == KEP_SUCCESS) {
                (void)KepWriteMacRegister32(Handle, kI2cParameter + 4u * p, value | kI2cReadTime);
            }
        }
    }
    KEP_STATUS status = _KepDorvGetExternalPhyType(Handle, &phy.ExternalPhyType);
    if (status != KEP_SUCCESS) {
        return status;
    }
    phy.PortNumber = static_cast<uint8_t>(KepGetPortNumber(Handle));
    phy.InfoValid = 1;
    phy.PhyId = KEP_PHY_ID_NOT_READ;
    return KEP_SUCCESS;
}
