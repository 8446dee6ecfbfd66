// Transmit/receive descriptors between descriptor memory and a local buffer,
// the descriptor trace, the firmware-load dispatcher and the configuration
// word backends of the families' shared code.
#include <cstring>

#include "device_priv_i.h"
#include "devicegen_ops_i.h"
#include "kepbytes.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "pciexp_i.h"

namespace {

constexpr uint32_t kDescriptorLog = 0x20;

uint32_t DescriptorLength(uint32_t Type) { return Type < 4 ? 16u : 32u; }

// Direct use of descriptor memory is never allowed on this OS.
bool DirectAccessAllowed(void) { return false; }

} // namespace

void *KepReadDescriptor(void *Descriptor, void *LocalBuffer, uint32_t Type, bool Direct)
{
    if (Direct && DirectAccessAllowed()) {
        return Descriptor;
    }
    if (Descriptor == nullptr || LocalBuffer == nullptr) {
        return nullptr;
    }
    return KepKtoUMemcpy(LocalBuffer, Descriptor, DescriptorLength(Type)) != nullptr ? LocalBuffer : nullptr;
}

KEP_STATUS KepWriteDescriptor(void *Descriptor, void *LocalBuffer, uint32_t Type, bool Direct)
{
    if (Direct && DirectAccessAllowed()) {
        return KEP_SUCCESS;
    }
    if (Descriptor == nullptr || LocalBuffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return KepUtoKMemcpy(Descriptor, LocalBuffer, DescriptorLength(Type)) != nullptr ? KEP_SUCCESS
                                                                                    : KEP_STATUS_NOT_IMPLEMENTED;
}

void *KepConvertDescriptorByteOrder(void *Buffer, uint32_t)
{
    // This build is little-endian, as the descriptors are.
    return Buffer;
}

void KepPrintDescriptor(const void *Descriptor, uint32_t Type)
{
    if (Descriptor == nullptr) {
        return;
    }
    const auto *bytes = static_cast<const uint8_t *>(Descriptor);
    auto word = [bytes](uint32_t i) { return KepGetLe32(bytes + 4 * i); };
    if (DescriptorLength(Type) == 32) {
        KepDebugPrint(kDescriptorLog, " PartOne.LowDword:\t%08X LowPart.HighDword:\t%08X\n", word(0), word(1));
        KepDebugPrint(kDescriptorLog, " PartTwo.LowDword:\t%08X HighPart.HighDword:\t%08X\n", word(2), word(3));
        KepDebugPrint(kDescriptorLog, " PartThree.LowDword:\t%08X PartThree.HighDword:\t%08X\n", word(4), word(5));
        KepDebugPrint(kDescriptorLog, " PartFour.LowDword:\t%08X PartFour.HighDword:\t%08X\n", word(6), word(7));
        return;
    }
    KepDebugPrint(kDescriptorLog, " LowPart.LowDword:\t%08X LowPart.HighDword:\t%08X\n", word(0), word(1));
    KepDebugPrint(kDescriptorLog, " HighPart.LowDword:\t%08X HighPart.HighDword:\t%08X\n", word(2), word(3));
}

KEP_STATUS KepLoadFirmware(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t A1, uint32_t A2, uint32_t A3,
                           uint32_t A4, uint32_t A5)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Image == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status =
        _KepCallFamilySlot<&KEP_ADAPTER_FUNCTION_TABLE::ManageabilityRequest>(table, Handle, Image, A1, A2, A3, A4, A5);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(0x10000, "Firmware loaded successfully.");
    } else {
        KepDebugPrint(0x810000, "Firmware load failed with status code %d: %s", status, KepGetStatusCodeText(status));
    }
    return status;
}

uint16_t KepReadPciExConfigWord(KEP_ADAPTER_HANDLE Handle, uint32_t ByteOffset)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return 0;
    }
    uint32_t dword = 0;
    if (KepReadPciExConfigDword(_KepGetAdapterStructure(Handle)->DeviceLocation, ByteOffset / 4, &dword) !=
        KEP_SUCCESS) {
        return 0;
    }
    return static_cast<uint16_t>(dword >> (8 * (ByteOffset & 2)));
}

KEP_STATUS KepWritePciExConfigWord(KEP_ADAPTER_HANDLE Handle, uint32_t ByteOffset, uint16_t Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return KepWritePciExConfigWordAt(_KepGetAdapterStructure(Handle)->DeviceLocation, ByteOffset, Value);
}
