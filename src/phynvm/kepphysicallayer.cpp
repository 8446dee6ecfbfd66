// Physical-layer names: the port's physical-layer mask named by exact value.
#include <cstring>

#include "kepbranding.h"
#include "device_priv_i.h"

const KEP_PHYSICAL_LAYER_NAME _KepPhysicalLayerNames[] = {
    {0x0, "Unknown"},
    {0x1, "10GBase-T"},
    {0x2, "1000Base-T"},
    {0x3, "10GBase-T / 1000Base-T"},
    {0x4, "100Base-TX"},
    {0x7, "10GBase-T / 1000Base-T / 100Base-TX"},
    {0x8, "SFP Plus CU"},
    {0x10, "10GBase-LR"},
    {0x20, "10GBase-LRM"},
    {0x40, "10GBase-SR"},
    {0x80, "10GBase-KX4"},
    {0x100, "10GBase-CX4"},
    {0x200, "1000Base-KX"},
    {0x280, "10GBase-KX4 / 1000Base-KX"},
    {0x400, "1000Base-BX"},
    {0x800, "10GBase-KR"},
    {0x880, "10GBase-KR / 10GBase-KX4"},
    {0xA80, "10GBase-KR / 10GBase-KX4 / 1000Base-KX"},
    {0x1000, "10GBase-XAUI"},
    {0x2000, "SFP Plus Active DA"},
    {0x4000, "40GBase-KR4"},
    {0x8000, "40GBase-CR4"},
    {0x10000, "10GBase-CR1"},
    {0x20000, "40GBase-SR4"},
    {0x40000, "40GBase-LR4"},
    {0x80000, "20GBase-KR2"},
    {0x100000, "1GBase-SGMII"},
    {0x200000, "10GBase-XFI"},
    {0x400000, "10GBase-SFI"},
    {0x800000, "40GBase-XLAUI"},
    {0x1000000, "40GBase-XLPPI"},
    {0x2000000, "25GBase-KR"},
    {0x4000000, "25GBase-CR"},
    {0x8000000, "25GBase-SR"},
    {0x10000000, "25GBase-LR"},
    {0x20000000, "10Base-T"},
    {0x40000000, "2.5GBASE-KX"},
    {0x80000000, "1000Base-SX"},
    {0x100000000, "2.5GBase-T"},
    {0x200000000, "5GBase-T"},
};

const uint32_t _KepPhysicalLayerNameCount = sizeof(_KepPhysicalLayerNames) / sizeof(_KepPhysicalLayerNames[0]);

namespace {
// Slot GetSupportedPhysicalLayer (198) of the operation table.

uint64_t ReadPhysicalLayerMask(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return 0;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    auto slot = adapter->FunctionTable.GetSupportedPhysicalLayer;
    uint64_t mask = 0;
    if (slot == nullptr || slot(Handle, &mask) != KEP_SUCCESS) {
        return 0;
    }
    return mask;
}
} // namespace

const char *_KepGetPhysicalLayerName(uint64_t Mask)
{
    for (uint32_t i = 0; i < _KepPhysicalLayerNameCount; i++) {
        if (_KepPhysicalLayerNames[i].Mask == Mask) {
            return _KepPhysicalLayerNames[i].Name;
        }
    }
    return "None";
}

KEP_STATUS KepGetPhysicalLayerString(KEP_ADAPTER_HANDLE Handle, char *Buffer, uint32_t *Length)
{
    if (Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const char *name = _KepGetPhysicalLayerName(ReadPhysicalLayerMask(Handle));
    const uint32_t nameLength = static_cast<uint32_t>(std::strlen(name));
    if (Buffer != nullptr) {
        std::memcpy(Buffer, name, nameLength < *Length ? nameLength : *Length);
    }
    *Length = nameLength;
    return KEP_INVALID_PARAMETER;
}
