// Register access of the 40-gigabit module: the mapped window, the
// register-less stubs, the firmware-or-register pair for protected
// registers, the CSR-through-PCI-I/O check, the access probe, and the port
// and PF numbers.
#include "devicegen_ops_i.h"
#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_common.h"
#include "dorv_i.h"
#include "dorv_services.h"
#include "device_priv_i.h"
#include "kepbringup.h"
#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keposspec.h"
#include "kepregister.h"

namespace {
// Configuration-space dwords of the CSR window and its enable bit.
constexpr uint32_t kCsrWindowAddressDword = 0x26;
constexpr uint32_t kCsrWindowDataDword = 0x27;
constexpr uint32_t kCsrWindowEnable = 0x80000000u;
constexpr uint32_t kProbeAttempts = 11;
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;
constexpr uint32_t kPortNumberMask = 0x3u;
constexpr uint32_t kPortOfInvalidHandle = 3;

bool OffsetInWindow(uint32_t Offset) { return Offset <= DORV_REGISTER_OFFSET_LAST; }
} // namespace

namespace {
// One firmware debug command with the Tools AQ held around it.
template <typename Command>
KEP_STATUS WithToolsAq(KEP_ADAPTER_HANDLE Handle, Command Send)
{
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Send(_KepDorvHw(Handle)) != DORV_SUCCESS) {
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    (void)_KepDorvReleaseToolsAq(Handle);
    return status;
}
} // namespace

KEP_STATUS _KepDorvDebugReadRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint64_t *Value)
{
    return WithToolsAq(Handle,
                       [&](struct dorv_hw *Hw) { return dorv_aq_debug_read_register(Hw, Offset, Value, nullptr); });
}

bool _KepDorvIsBaseDriverMode(KEP_ADAPTER_HANDLE Handle)
{
    return KepIsDriverlessMode() && _KepDorvAdapter(Handle)->BaseDriverDescriptor >= 0;
}

bool _KepDorvIsRegisterLess(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    return (adapter->InitFlags & DORV_INIT_REGISTER_LESS) != 0 ||
           ((adapter->InitFlags & DORV_INIT_REGISTER_LESS_BASE) != 0 && adapter->BaseDriverConnected != 0);
}

KEP_STATUS _KepDorvReadRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!OffsetInWindow(Offset)) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    *Value = KepReadRegister32Ex(adapter, adapter->MappedRegisterBase + Offset);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvWriteRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    if (!OffsetInWindow(Offset)) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    return KepWriteRegister32Ex(adapter, adapter->MappedRegisterBase + Offset, Value)
               ? KEP_SUCCESS
               : KEP_STATUS_CANNOT_ACCESS_REGISTERS;
}

KEP_STATUS _KepDorvReadRegister32Stub(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    if (!KepIsAdapterHandleValid(Handle) || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!OffsetInWindow(Offset)) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    *Value = 0;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvWriteRegister32Stub(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_INVALID_PARAMETER;
    }
    return OffsetInWindow(Offset) ? KEP_SUCCESS : KEP_STATUS_INVALID_MAC_REGISTER;
}

void *_KepDorvGetRegisterSetAddress(KEP_ADAPTER_HANDLE Handle, uint64_t *PhysicalAddress)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    if (PhysicalAddress != nullptr) {
        *PhysicalAddress = adapter->RegisterPhysicalAddress;
    }
    return adapter->MappedRegisterBase;
}

KEP_STATUS _KepDorvAqReadRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    if (!OffsetInWindow(Offset)) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    if (_KepDorvGetFlashMode(Handle) != DORV_FLASH_MODE_NORMAL) {
        return KepReadMacRegister32(Handle, Offset, Value);
    }
    uint64_t value = 0;
    KEP_STATUS status = _KepDorvDebugReadRegister(Handle, Offset, &value);
    if (status == KEP_SUCCESS) {
        *Value = static_cast<uint32_t>(value);
    }
    return status;
}

KEP_STATUS _KepDorvAqWriteRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    if (!OffsetInWindow(Offset)) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    if (_KepDorvGetFlashMode(Handle) != DORV_FLASH_MODE_NORMAL) {
        return KepWriteMacRegister32(Handle, Offset, Value);
    }
    return WithToolsAq(Handle,
                       [&](struct dorv_hw *Hw) { return dorv_aq_debug_write_register(Hw, Offset, Value, nullptr); });
}

bool _KepDorvIsCsrAccessViaPciIoAllowed(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Checking if the access to CSR via PCI I/O Configuration Space is allowed\n");
    _KepSetConfigSpaceRegisterWindow(Handle, kCsrWindowAddressDword, kCsrWindowDataDword, kCsrWindowEnable);
    uint32_t value = 0;
    KEP_STATUS status = KepReadMacRegister32(Handle, DORV_GL_STATUS_PROBE, &value);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "CSR via PCI I/O: STATUS #%08X\n", value);
    if (status == KEP_SUCCESS && value != 0 && value != kAllOnes) {
        return true;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "CSR via PCI I/O: STATUS RD error (#%08x)\n", value);
    return false;
}

KEP_STATUS _KepDorvTestRegisterAccess(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    uint32_t value = kAllOnes;
    for (uint32_t attempt = 0; attempt < kProbeAttempts; attempt++) {
        KepDelayMilliseconds(attempt * attempt * 10);
        KEP_STATUS status = _KepDorvReadRegister32(Handle, DORV_GLGEN_RSTAT, &value);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (value != kAllOnes) {
            return KEP_SUCCESS;
        }
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Cannot access to registers - the read register value is 0x%X\n", value);
    return KEP_STATUS_CANNOT_ACCESS_REGISTERS;
}

bool _KepDorvAreRegistersAccessible(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_ADAPTER_FUNCTION_TABLE &table = _KepDorvAdapter(Handle)->FunctionTable;
    return table.ReadMacRegister32 != _KepDorvReadRegister32Stub &&
           table.WriteMacRegister32 != _KepDorvWriteRegister32Stub;
}

uint32_t _KepDorvGetPortNumber(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Invalid handle\n");
        return kPortOfInvalidHandle;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    uint32_t offset = DORV_PFGEN_PORTNUM + 4u * hw->pf_id;
    uint32_t value = kAllOnes;
    if ((adapter->InitFlags & DORV_INIT_REGISTER_LESS) == 0 && adapter->BaseDriverConnected == 0 &&
        _KepIsMoxDriverConnected()) {
        (void)KepReadMacRegister32(Handle, offset, &value);
    } else {
        uint64_t wide = 0;
        if (_KepDorvDebugReadRegister(Handle, offset, &wide) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to read Port Number\n");
        } else {
            value = static_cast<uint32_t>(wide);
        }
    }
    return value & kPortNumberMask;
}

uint8_t _KepDorvGetPfId(KEP_ADAPTER_HANDLE Handle) { return _KepDorvHw(Handle)->pf_id; }

uint32_t _KepDorvGetAbsoluteQueueIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    return Queue + _KepDorvHw(Handle)->pf_base_queue;
}
