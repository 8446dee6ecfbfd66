// GPIO pins of the link topology's nodes for the 100-gigabit module: the
// controller and pin behind a node's I/O function, and a pin's value.
#include "kepos_debug.h"
#include "sivo_i.h"
#include "sivo_phy.h"
#include "sivo_port_cmds.h"
#include "sivo_svc_i.h"
#include "sivo_type.h"

namespace {

constexpr uint32_t kNodeContextSize = 16;
constexpr uint8_t kIoTypeGpio = 0x60;
constexpr uint8_t kPinMask = 0x1F;
// Firmware return codes that mean the node has no such pin.
constexpr uint32_t kRcNoSuchResource = 6;
constexpr uint32_t kRcOutOfRange = 18;

// Validates the handle and the hardware record as every GPIO operation does.
KEP_STATUS CheckHandle(KEP_ADAPTER_HANDLE Handle, sivo_hw **Hw)
{
    if (_KepSivoGetAdapter(Handle) == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid handle");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    *Hw = _KepSivoGetHw(Handle);
    if (*Hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid Hw pointer");
        return KEP_INVALID_PARAMETER;
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepSivoGetGpioNode(KEP_ADAPTER_HANDLE Handle, uint16_t NodeHandle, uint8_t NodeTypeContext,
                               uint8_t IoFunction, void *ControllerHandle, void *Pin)
{
    sivo_hw *hw = nullptr;
    KEP_STATUS status = CheckHandle(Handle, &hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (ControllerHandle == nullptr || Pin == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter");
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoUnderToolsQueue(Handle, [&] {
        uint8_t ctx[kNodeContextSize] = {};
        ctx[2] = NodeTypeContext;
        ctx[4] = static_cast<uint8_t>(NodeHandle & 0xFF);
        ctx[5] = static_cast<uint8_t>(NodeHandle >> 8);
        ctx[6] = static_cast<uint8_t>(IoFunction | kIoTypeGpio);
        uint16_t controller = 0;
        if (sivo_aq_get_link_topo_handle(hw, ctx, &controller) != SIVO_SUCCESS) {
            const uint32_t rc = hw->adminq.sq_last_status;
            if (rc == kRcNoSuchResource || rc == kRcOutOfRange) {
                KepDebugPrint(kSivoModuleLog, "ERROR: GPIO not found");
                return KEP_STATUS_GPIO_NOT_FOUND;
            }
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get GPIO cotroller node");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        *static_cast<uint16_t *>(ControllerHandle) = controller;
        *static_cast<uint8_t *>(Pin) = static_cast<uint8_t>(ctx[7] & kPinMask);
        KepDebugPrint(kSivoModuleLog, "Releasing Tools Q");
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoGetGpioPinValue(KEP_ADAPTER_HANDLE Handle, uint16_t ControllerHandle, uint8_t Pin, bool *Value)
{
    sivo_hw *hw = nullptr;
    KEP_STATUS status = CheckHandle(Handle, &hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Value == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter");
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoUnderToolsQueue(Handle, [&] {
        KEP_STATUS result = KEP_SUCCESS;
        if (sivo_aq_get_gpio(hw, ControllerHandle, Pin, Value, nullptr) != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get GPIO value");
            result = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        KepDebugPrint(kSivoModuleLog, "Releasing Tools Q");
        return result;
    });
}

KEP_STATUS _KepSivoSetGpioPinValue(KEP_ADAPTER_HANDLE Handle, uint16_t ControllerHandle, uint8_t Pin, uint8_t Value)
{
    sivo_hw *hw = nullptr;
    KEP_STATUS status = CheckHandle(Handle, &hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _KepSivoUnderToolsQueue(Handle, [&] {
        KEP_STATUS result = KEP_SUCCESS;
        if (sivo_aq_set_gpio(hw, ControllerHandle, Pin, Value != 0, nullptr) != SIVO_SUCCESS) {
            result = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        KepDebugPrint(kSivoModuleLog, "Releasing Tools Q");
        return result;
    });
}
