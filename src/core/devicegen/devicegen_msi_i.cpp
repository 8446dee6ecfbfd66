// MSI and MSI-X discovery from the adapter's configuration space, MSI-X
// table access through its mapping, and the PCI Express serial number.
#include <cstring>
#include <vector>

#include "device_priv_i.h"
#include "devicegen_ops_i.h"
#include "kepbytes.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "pci_i.h"
#include "pciexp_i.h"

namespace {

constexpr uint8_t kMsiCapability = 0x05;
constexpr uint8_t kMsixCapability = 0x11;
constexpr uint32_t kFirstBarDword = 4;

// The whole PCI Express space of the adapter and the capability's offset.
KEP_STATUS FindCapability(KEP_ADAPTER_HANDLE Handle, uint8_t Capability, std::vector<uint32_t> *Space,
                          uint32_t *Offset, bool *Found)
{
    Space->assign(KEP_PCI_EX_SPACE_DWORDS, 0);
    KEP_STATUS status = KepReadPciExConfigSpace(_KepGetAdapterStructure(Handle)->DeviceLocation, Space->data(),
                                                KEP_PCI_EX_SPACE_DWORDS);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint8_t bytes[KEP_PCI_EX_SPACE_BYTES];
    for (uint32_t i = 0; i < KEP_PCI_EX_SPACE_DWORDS; i++) {
        KepPutLe32(bytes + 4 * i, (*Space)[i]);
    }
    *Offset = 0;
    *Found = _KepFindPciCapabilityInImage(bytes, sizeof(bytes), Capability, Offset);
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepGenericGetMsiConfiguration(KEP_ADAPTER_HANDLE Handle, uint32_t *CapabilityOffset, bool *Present)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (CapabilityOffset == nullptr || Present == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::vector<uint32_t> space;
    bool found = false;
    KEP_STATUS status = FindCapability(Handle, kMsiCapability, &space, CapabilityOffset, &found);
    if (status != KEP_SUCCESS) {
        return status;
    }
    *Present = found;
    return KEP_SUCCESS;
}

KEP_STATUS _KepGenericGetMsixConfiguration(KEP_ADAPTER_HANDLE Handle, uint32_t *VectorMask, uint64_t *TableBar,
                                           uint32_t *TableOffset, uint32_t *CapabilityOffset, bool *Present)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (VectorMask == nullptr || TableBar == nullptr || TableOffset == nullptr || CapabilityOffset == nullptr ||
        Present == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::vector<uint32_t> space;
    bool found = false;
    KEP_STATUS status = FindCapability(Handle, kMsixCapability, &space, CapabilityOffset, &found);
    if (status != KEP_SUCCESS) {
        return status;
    }
    *VectorMask = 0;
    *TableBar = 0;
    *TableOffset = 0;
    *Present = false;
    if (!found) {
        return KEP_SUCCESS;
    }
    const uint32_t table = space[*CapabilityOffset / 4 + 1];
    const uint32_t barIndex = kFirstBarDword + (table & 0x7);
    *TableOffset = table & ~0x7u;
    uint64_t bar = space[barIndex];
    if ((bar & 0x6) != 0 && barIndex + 1 < KEP_PCI_EX_SPACE_DWORDS) {
        bar |= static_cast<uint64_t>(space[barIndex + 1]) << 32;
    }
    *TableBar = bar;
    *Present = true;
    *VectorMask = KepGetOffloadCapabilityMask(Handle);
    return KEP_SUCCESS;
}

KEP_STATUS _KepGenericReadMsixTable32(KEP_ADAPTER_HANDLE Handle, uint32_t DwordIndex, uint32_t *Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    if (adapter->MsixTableMapping == nullptr) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Value = KepReadRegister32Ex(adapter, static_cast<uint8_t *>(adapter->MsixTableMapping) + 4 * DwordIndex);
    return KEP_SUCCESS;
}

KEP_STATUS _KepGenericWriteMsixTable32(KEP_ADAPTER_HANDLE Handle, uint32_t DwordIndex, uint32_t Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    if (adapter->MsixTableMapping == nullptr) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    (void)KepWriteRegister32Ex(adapter, static_cast<uint8_t *>(adapter->MsixTableMapping) + 4 * DwordIndex, Value);
    return KEP_SUCCESS;
}

KEP_STATUS _KepGenericReadSerialNumber(KEP_ADAPTER_HANDLE Handle, void *SerialNumber)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (SerialNumber == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const KEP_DEVICE_LOCATION location = _KepGetAdapterStructure(Handle)->DeviceLocation;
    uint32_t header = 0;
    uint32_t low = 0;
    uint32_t high = 0;
    if (KepReadPciExConfigDword(location, 80, &header) != KEP_SUCCESS ||
        (header & 0xFFFF) != KEP_PCI_EX_CAPABILITY_SERIAL_NUMBER || KepReadPciExConfigDword(location, 81, &low) != 0 ||
        KepReadPciExConfigDword(location, 82, &high) != KEP_SUCCESS) {
        KepDebugPrint(0x800000, "Incorrect capability ID for Serial Number\n");
        return KEP_STATUS_CAPABILITY_NOT_FOUND;
    }
    const uint64_t serial = (static_cast<uint64_t>(high) << 32) | low;
    std::memcpy(SerialNumber, &serial, sizeof(serial));
    return KEP_SUCCESS;
}
