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

// The adapter record of an access through the CSR window, or the status
// that refuses it.
KEP_STATUS CsrTarget(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, KEP_ADAPTER_STRUCTURE **Adapter)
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
    *Adapter = adapter;
    return KEP_SUCCESS;
}

// The I/O port an access through the I/O ports starts at, with the register
// offset already written to it, or the status that refuses the access.
KEP_STATUS SelectIoRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Port)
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
    *Port = static_cast<uint32_t>(adapter->IoBase);
    KepWritePort32(*Port, Offset);
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepTeskReadMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    KEP_STATUS status = CsrTarget(Handle, Offset, &adapter);
    if (status != KEP_SUCCESS) {
        return status;
    }
    *Value = KepReadRegister32Ex(adapter, adapter->MappedRegisterBase + Offset);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskWriteMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    KEP_STATUS status = CsrTarget(Handle, Offset, &adapter);
    if (status != KEP_SUCCESS) {
        return status;
    }
    (void)KepWriteRegister32Ex(adapter, adapter->MappedRegisterBase + Offset, Value);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskReadIoRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t port = 0;
    KEP_STATUS status = SelectIoRegister(Handle, Offset, &port);
    if (status != KEP_SUCCESS) {
        return status;
    }
    *Value = KepReadPort32(port + kIoDataOffset);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskWriteIoRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    uint32_t port = 0;
    KEP_STATUS status = SelectIoRegister(Handle, Offset, &port);
    if (status != KEP_SUCCESS) {
        return status;
    }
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

uint32_t _KepTeskGetOffloadCapabilityMask(KEP_ADAPTER_HANDLE) { return TESK_MSIX_CAUSE_MASK; }

uint32_t _KepTeskGetAdapterModuleId(KEP_ADAPTER_HANDLE) { return KEP_MODULE_ID_10G; }
