// The J63 firmware's event queue: one raw event for the caller, and the
// drains that tell whether the link changed or the PHY overheated.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "kepadminq.h"
#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kephandle.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "tesk_i.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_link.h"
#include "tesk_j63_services.h"

namespace {

constexpr uint32_t kThermalSensorEnabled = 0x1u;

struct EventBuffer {
    std::unique_ptr<uint8_t[]> bytes{new (std::nothrow) uint8_t[TESK_FW_EVENT_BUFFER_BYTES]};
    bool Ok() const { return bytes != nullptr; }
};

// Fetches events while more are pending and tells whether one of them had
// the opcode.
bool DrainFor(tesk_hw *Hw, EventBuffer *Buffer, uint16_t Opcode)
{
    bool seen = false;
    bool pending = true;
    while (pending) {
        tesk_aci_event event = {};
        event.msg_buf = Buffer->bytes.get();
        event.buf_len = TESK_FW_EVENT_BUFFER_BYTES;
        if (tesk_aci_get_event(Hw, &event, &pending) != TESK_SUCCESS) {
            break;
        }
        seen = seen || KepAdminQGetOpcode(&event.desc) == Opcode;
    }
    return seen;
}

} // namespace

KEP_STATUS _KepJ63ReceiveFwEvent(KEP_ADAPTER_HANDLE Handle, void *Descriptor, uint32_t DescriptorSize, void *Data,
                                 uint32_t DataSize, void *Pending)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (Descriptor == nullptr || DescriptorSize != TESK_FW_EVENT_DESCRIPTOR_BYTES || hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    if (hw->tools_aci_mode) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: FW events are not supported in Tools ACI\n");
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    EventBuffer buffer;
    if (!buffer.Ok()) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to allocate event buffer\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    tesk_aci_event event = {};
    event.msg_buf = buffer.bytes.get();
    event.buf_len = TESK_FW_EVENT_BUFFER_BYTES;
    bool pending = false;
    const int32_t result = tesk_aci_get_event(hw, &event, &pending);
    if (result == TESK_ERR_ACI_NO_EVENTS) {
        return KEP_STATUS_NO_RECEIVE_PENDING;
    }
    if (result != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to obtain FW event\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    std::memcpy(Descriptor, &event.desc, TESK_FW_EVENT_DESCRIPTOR_BYTES);
    if (Data != nullptr && DataSize != 0) {
        const uint32_t count = std::min<uint32_t>({DataSize, TESK_FW_EVENT_BUFFER_BYTES, event.msg_len});
        std::memcpy(Data, buffer.bytes.get(), count);
    }
    if (Pending != nullptr) {
        *static_cast<uint32_t *>(Pending) = pending ? 1u : 0u;
    }
    return KEP_SUCCESS;
}

bool _KepJ63HasLinkChanged(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return false;
    }
    if (hw->tools_aci_mode) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Tool ACI is used: link status events are not available\n");
        return false;
    }
    if (hw->mac.fpga_platform) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Adapter is an FPGA device: link status events are not available\n");
        return false;
    }
    EventBuffer buffer;
    if (!buffer.Ok()) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to allocate event buffer\n");
        return false;
    }
    return DrainFor(hw, &buffer, TESK_ACI_OPC_GET_LINK_INFO);
}

KEP_STATUS _KepJ63CheckOverheating(KEP_ADAPTER_HANDLE Handle, bool *Overheated)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Overheated == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid hardware pointer\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t fwsm = 0;
    (void)KepReadMacRegister32(Handle, hw->reg_values->fwsm, &fwsm);
    if ((fwsm & kThermalSensorEnabled) == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Thermal Sensor not enabled\n");
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    if (hw->tools_aci_mode) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Cannot acquire FW events via Tools ACI\n");
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    *Overheated = false;
    EventBuffer buffer;
    if (!buffer.Ok()) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to allocate event buffer\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    *Overheated = DrainFor(hw, &buffer, TESK_ACI_OPC_OVERHEAT_EVENT);
    return KEP_SUCCESS;
}
