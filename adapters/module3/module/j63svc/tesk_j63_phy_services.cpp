// The J63 PHY services through the firmware: the identification LED, PHY
// registers over the firmware's MDIO commands, and the MAC address
// operations of the blank-flash mode.
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "device_priv_i.h"
#include "kephandle.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "tesk_i.h"
#include "tesk_j63_phy_ctrl.h"
#include "tesk_j63_services.h"
#include "tesk_tools_aci.h"

namespace {

constexpr uint32_t kMsPerSecond = 1000u;
// The plain register forms address MDIO device 0.
constexpr uint32_t kPlainDevice = 0;

// The port's own PHY in the link topology.
tesk_aci_link_topo_addr PortPhy(const tesk_hw *Hw)
{
    tesk_aci_link_topo_addr addr = {};
    addr.node_type_ctx = TESK_TOPO_CTX_PORT_PHY;
    addr.index = static_cast<uint8_t>(Hw->bus.func);
    return addr;
}

// One MDIO transaction under the tools' window and the PHY interface.
KEP_STATUS Mdio(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t *Value, bool Write)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (Value == nullptr || hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    TeskToolsAciHold tools(Handle);
    if (!tools.Ok()) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not acquire Tools ACI\n");
        return tools.Status();
    }
    KEP_STATUS status = KepAcquirePhyInterface(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not acquire PHY ownership\n");
        return status;
    }
    const tesk_aci_link_topo_addr addr = PortPhy(hw);
    const uint8_t device = static_cast<uint8_t>(Device);
    const uint16_t reg = static_cast<uint16_t>(Register);
    if (Write) {
        if (tesk_aci_write_mdio(hw, &addr, device, true, reg, *Value) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to write to MDIO register\n");
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
    } else if (tesk_aci_read_mdio(hw, &addr, device, true, reg, Value) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read MDIO register\n");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    (void)KepReleasePhyInterface(Handle);
    KepDebugPrint(KEP_DEBUG_FLASH, "Releasing Tools ACI\n");
    return status;
}

} // namespace

KEP_STATUS _KepJ63BlinkAdapterLed(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    TeskToolsAciHold tools(Handle);
    if (!tools.Ok()) {
        return tools.Status();
    }
    if (tesk_aci_set_port_id_led(hw, false) != TESK_SUCCESS) {
        return KEP_STATUS_ADMINQ_SEND_FAILED;
    }
    KepDelayMilliseconds(Seconds * kMsPerSecond);
    if (tesk_aci_set_port_id_led(hw, true) != TESK_SUCCESS) {
        return KEP_STATUS_ADMINQ_SEND_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63ReadPhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value)
{
    return Mdio(Handle, kPlainDevice, Register, Value, false);
}

KEP_STATUS _KepJ63ReadPhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t *Value)
{
    return Mdio(Handle, Device, Register, Value, false);
}

KEP_STATUS _KepJ63WritePhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value)
{
    return Mdio(Handle, kPlainDevice, Register, &Value, true);
}

KEP_STATUS _KepJ63WritePhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t Value)
{
    return Mdio(Handle, Device, Register, &Value, true);
}

KEP_STATUS _KepJ63ReadAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *MacAddress)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    return KepReadMacAddressFromEeprom(Handle, 0, MacAddress);
}

KEP_STATUS _KepJ63SetAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint32_t, uint8_t *MacAddress)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    return KepWriteMacAddressToEeprom(Handle, 0, MacAddress);
}
