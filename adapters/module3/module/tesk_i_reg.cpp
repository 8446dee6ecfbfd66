// Register access of the 10-gigabit physical functions: through the mapped
// CSR window or through the I/O ports (address to the I/O base, data at
// the I/O base + 4), each bounded by the window of the generation; the
// choice between the two pairs; and the window facts the access layer asks
// for.
#include "kepmemoryaccess.h"
#include "kepos_io.h"
#include "kepmoduleglue.h"
#include "kepregister.h"
#include "tesk_i.h"

namespace {
constexpr uint32_t kIoDataOffset = 4;
constexpr uint32_t kSelectIoPorts = 1;
constexpr uint32_t kSelectRefused = 1;

bool InWindow(const KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset)
{
    return Offset < _KepTeskGetCsrWindowSize(Adapter->MacType);
}
} // namespace

KEP_STATUS _KepTeskReadMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!InWindow(adapter, Offset)) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    if (adapter->MappedRegisterBase == nullptr) {
        return KEP_STATUS_IO_FAILURE;
    }
    *Value = KepReadRegister32Ex(adapter, adapter->MappedRegisterBase + Offset);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskWriteMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!InWindow(adapter, Offset)) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    if (adapter->MappedRegisterBase == nullptr) {
        return KEP_STATUS_IO_FAILURE;
    }
    (void)KepWriteRegister32Ex(adapter, adapter->MappedRegisterBase + Offset, Value);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskReadIoRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (adapter->IoBase == 0) {
        return KEP_STATUS_IO_FAILURE;
    }
    if (!InWindow(adapter, Offset)) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    const auto port = static_cast<uint32_t>(adapter->IoBase);
    KepWritePort32(port, Offset);
    *Value = KepReadPort32(port + kIoDataOffset);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskWriteIoRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (adapter->IoBase == 0) {
        return KEP_STATUS_IO_FAILURE;
    }
    if (!InWindow(adapter, Offset)) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    const auto port = static_cast<uint32_t>(adapter->IoBase);
    KepWritePort32(port, Offset);
    KepWritePort32(port + kIoDataOffset, Value);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSelectRegisterAccess(KEP_ADAPTER_HANDLE Handle, uint32_t Mode, uint32_t Flag)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Mode == kSelectIoPorts) {
        adapter->FunctionTable.ReadMacRegister32 = _KepTeskReadIoRegister32;
        adapter->FunctionTable.WriteMacRegister32 = _KepTeskWriteIoRegister32;
    } else {
        adapter->FunctionTable.ReadMacRegister32 = _KepTeskReadMacRegister32;
        adapter->FunctionTable.WriteMacRegister32 = _KepTeskWriteMacRegister32;
    }
    return Flag == kSelectRefused ? KEP_STATUS_NOT_IMPLEMENTED : KEP_SUCCESS;
}

void *_KepTeskGetRegisterSetAddress(KEP_ADAPTER_HANDLE Handle, uint64_t *PhysicalAddress)
{
    return _KepModuleRegisterSetAddress(_KepTeskGetAdapter(Handle), PhysicalAddress);
}

uint16_t _KepTeskGetIoPortAddress(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    return adapter != nullptr ? static_cast<uint16_t>(adapter->IoBase) : 0;
}

uint32_t _KepTeskGetMsixTableSize(KEP_ADAPTER_HANDLE) { return TESK_MSIX_WINDOW_SIZE; }

uint32_t _KepTeskGetAdapterModuleId(KEP_ADAPTER_HANDLE) { return KEP_MODULE_ID_10G; }
