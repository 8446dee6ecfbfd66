// The one-line operations of the 100-gigabit module and its register
// access.
#include <cstring>

#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepmemoryaccess.h"
#include "kepmactypes.h"
#include "sivo_i.h"

namespace {
constexpr uint32_t kAltRamSize = 2048;
constexpr uint32_t kOffloadCapabilities = 0x0BF33FFF;
constexpr uint32_t kBadRegisterValue = 0xDEADBEEF;
// Boards with a configurable clock generation unit.
constexpr uint16_t kCguDevice1593 = 0x1593;
constexpr uint16_t kCguDevice1592 = 0x1592;
} // namespace

uint32_t _KepSivoGetAdapterModuleId(KEP_ADAPTER_HANDLE) { return KEP_MODULE_ID_100G; }

KEP_STATUS _KepSivoGetFirmwareStatus(KEP_ADAPTER_HANDLE Handle, void *Status)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr || Status == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t value = hw->ctrlq_started == 0 ? 1u : (hw->adminq_running != 0 ? 0u : 1u);
    std::memcpy(Status, &value, sizeof(value));
    return KEP_SUCCESS;
}

bool _KepSivoIsFpgaDevice(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    return hw != nullptr && hw->fpga_device != 0;
}

void *_KepSivoGetRegisterSetAddress(KEP_ADAPTER_HANDLE Handle, uint64_t *Physical)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return nullptr;
    }
    if (Physical != nullptr) {
        *Physical = hw->registers_pa;
    }
    return adapter->MappedRegisterBase;
}

KEP_STATUS _KepSivoGetAltRamSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Size = kAltRamSize;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoIsCguConfigSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr || Supported == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint16_t sub = adapter->SubsystemId;
    *Supported = (adapter->DeviceId == kCguDevice1593 && sub >= 0x0E && sub <= 0x10) ||
                 (adapter->DeviceId == kCguDevice1592 && sub >= 0x0F && sub <= 0x10);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoInitOffloadCapabilities(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    adapter->ApiState.SupportedOffloads = kOffloadCapabilities;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGetLinkSettings(KEP_ADAPTER_HANDLE Handle, void *Settings)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Settings == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memcpy(Settings, &adapter->LinkSettings, sizeof(KEP_LINK_SETTINGS));
    return KEP_SUCCESS;
}

namespace {
// A MAC register read refused (an offset out of the window) or answered
// with the bad-register value: its log lines, out of line.
[[gnu::cold, gnu::noinline]] KEP_STATUS MacReadRefused(uint32_t Offset, bool OutOfRange)
{
    if (OutOfRange) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Register offset 0x%08X is out of the range\n", Offset);
    } else {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Register at offset 0x%08X returned 0xDEADBEEF value\n", Offset);
    }
    const KEP_STATUS status = KEP_STATUS_INVALID_MAC_REGISTER;
    KepDebugPrint(KEP_DEBUG_ENTRY, "Cannot read register at offset 0x%08X - operation status 0x%08X\n", Offset, status);
    return status;
}
} // namespace

KEP_STATUS _KepSivoReadMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Offset >= SIVO_REGISTER_WINDOW_SIZE) {
        return MacReadRefused(Offset, true);
    }
    *Value = KepReadRegister32Ex(adapter, adapter->MappedRegisterBase + Offset);
    if (*Value == kBadRegisterValue) {
        return MacReadRefused(Offset, false);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoWriteMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Offset >= SIVO_REGISTER_WINDOW_SIZE) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    (void)KepWriteRegister32Ex(adapter, adapter->MappedRegisterBase + Offset, Value);
    return KEP_SUCCESS;
}
