// MAC register access through a window in configuration space: the
// register number (with the enable bit) goes to the address register, the
// value through the data register, and the enable bit is cleared again.
#include "device_priv_i.h"
#include "devicegen_ops_i.h"
#include "kepos_debug.h"
#include "kepos_thread.h"
#include "pciexp_i.h"

namespace {

constexpr uint32_t kReadLog = 0x2;
constexpr uint32_t kWriteLog = 0x4;

KEP_STATUS WindowAccess(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t *Value, bool Write)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    const uint32_t log = Write ? kWriteLog : kReadLog;
    KEP_STATUS status = KepAcquireMutex(&adapter->ConfigWindowMutex);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t addressIndex = adapter->ConfigWindowAddressIndex;
    const uint32_t dataIndex = adapter->ConfigWindowDataIndex;
    const uint32_t enable = adapter->ConfigWindowEnableBit;
    const KEP_DEVICE_LOCATION location = adapter->DeviceLocation;
    if (addressIndex == 0 || dataIndex == 0 || enable == 0) {
        KepDebugPrint(log, "Improper PCI I/O registers configuration\n");
        KepReleaseMutex(&adapter->ConfigWindowMutex);
        return KEP_INVALID_PARAMETER;
    }
    status = KepWritePciExConfigDword(location, addressIndex, Register | enable);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(log, "Setting address for the CSR register #%08X failed (#%08X)\n", Register, status);
    } else {
        status = Write ? KepWritePciExConfigDword(location, dataIndex, *Value)
                       : KepReadPciExConfigDword(location, dataIndex, Value);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(log,
                          Write ? "Setting new value for the CSR register #%08X failed (#%08X)\n"
                                : "Reading the CSR register #%08X value failed (#%08X)\n",
                          Register, status);
        }
        KEP_STATUS closing = KepWritePciExConfigDword(location, addressIndex, (Register | enable) & ~enable);
        if (closing != KEP_SUCCESS) {
            KepDebugPrint(log,
                          Write ? "Clearing PCI I/O enable flag flaied (#%08X)\n"
                                : "Clearing PCI I/O enable flag failed (#%08X)\n",
                          closing);
            if (status == KEP_SUCCESS) {
                status = closing;
            }
        }
    }
    KepReleaseMutex(&adapter->ConfigWindowMutex);
    return status;
}

} // namespace

void _KepSetConfigSpaceRegisterWindow(KEP_ADAPTER_HANDLE Handle, uint32_t AddressIndex, uint32_t DataIndex,
                                      uint32_t EnableBit)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    KepInitializeMutex(&adapter->ConfigWindowMutex);
    adapter->ConfigWindowAddressIndex = AddressIndex;
    adapter->ConfigWindowDataIndex = DataIndex;
    adapter->ConfigWindowEnableBit = EnableBit;
}

KEP_STATUS _KepReadMacRegister32ThroughConfigSpace(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t *Value)
{
    return WindowAccess(Handle, Register, Value, false);
}

KEP_STATUS _KepWriteMacRegister32ThroughConfigSpace(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t Value)
{
    return WindowAccess(Handle, Register, &Value, true);
}
