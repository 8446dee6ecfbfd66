// The device capability lookup, the SPDM certificate distribution-point URL
// and the SPDM certificate slots of a 100-gigabit adapter, and the slots of
// the module's security operations.
#include "kepmactypes.h"
#include <initializer_list>

#include "kepos_debug.h"
#include "kepos_memory.h"
#include "sivo_caps.h"
#include "sivo_i.h"
#include "sivo_nvm.h"
#include "sivo_srev.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kCapsBufferSize = 4096;
constexpr uint32_t kCapsElements = 128;

uint16_t Le16(const uint8_t *Bytes) { return static_cast<uint16_t>(Bytes[0] | Bytes[1] << 8); }

// Lists one set of capabilities into Buffer and copies the element with the
// ID into Element; Found tells whether there was one.
KEP_STATUS SearchList(sivo_hw *hw, uint16_t Opcode, uint16_t Id, uint8_t *Buffer, uint8_t *Element, bool *Found)
{
    uint32_t count = 0;
    if (sivo_aq_list_caps(hw, Buffer, kCapsElements * kSivoCapabilityElementSize, &count, Opcode, nullptr) !=
        SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get capabilities\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    for (uint32_t i = 0; i < count && i < kCapsElements; i++) {
        const uint8_t *element = Buffer + i * kSivoCapabilityElementSize;
        if (Le16(element) == Id) {
            KepDebugPrint(kSivoModuleLog, "Found capability with ID %X\n", Id);
            for (uint32_t b = 0; b < kSivoCapabilityElementSize; b++) {
                Element[b] = element[b];
            }
            *Found = true;
            return KEP_SUCCESS;
        }
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepSivoGetDeviceCapability(KEP_ADAPTER_HANDLE Handle, uint16_t Id, void *Element, uint8_t ElementSize)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid hardware pointer\n");
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", "_KepSivoGetDeviceCapability");
    if (Element == nullptr || ElementSize != kSivoCapabilityElementSize) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint8_t *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(kCapsBufferSize));
    if (buffer == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to allocate memory for buffer storing capabilities\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q\n");
        KEP_FREE(buffer);
        return status;
    }
    bool found = false;
    for (uint16_t opcode : {SIVO_AQC_OPC_LIST_DEV_CAPS, SIVO_AQC_OPC_LIST_FUNC_CAPS}) {
        if (status == KEP_SUCCESS && !found) {
            status = SearchList(hw, opcode, Id, buffer, static_cast<uint8_t *>(Element), &found);
        }
    }
    if (status == KEP_SUCCESS && !found) {
        KepDebugPrint(kSivoModuleLog, "Did not find capability with ID %X\n", Id);
        status = KEP_STATUS_NOT_SET;
    }
    KepDebugPrint(kSivoModuleLog, "Releasing Tools Q\n");
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    KEP_FREE(buffer);
    return status;
}

KEP_STATUS _KepSivoGetSpdmUrl(KEP_ADAPTER_HANDLE Handle, void *Buffer, void *Length)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid hardware pointer\n");
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", "_KepSivoGetSpdmUrl");
    uint16_t *length = static_cast<uint16_t *>(Length);
    if (Buffer == nullptr || length == nullptr || *length == 0) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q\n");
        return status;
    }
    uint16_t returned = 0;
    if (sivo_get_distribution_point_url(hw, static_cast<char *>(Buffer), *length, &returned) != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not get distribution point URL.\n");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else {
        *length = returned;
    }
    KepDebugPrint(kSivoModuleLog, "Releasing Tools Q\n");
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return status;
}

KEP_STATUS _KepSivoProgramSpdmCert(KEP_ADAPTER_HANDLE Handle, void *Certificate, uint32_t Size, uint8_t Slot)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", "_KepSivoProgramSpdmCert");
    if (Slot >= kSivoSpdmCertSlots || Size == 0 || Certificate == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Size > kSivoSpdmCertMaxSize) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Cert file is to big.\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q\n");
        return status;
    }
    bool taken = false;
    if (_KepSivoTakeFlashOwnership(Handle, true, &taken) != KEP_SUCCESS) {
        status = KEP_STATUS_RESOURCE_UNAVAILABLE;
    } else {
        if (sivo_program_spdm_cert_slot(hw, Slot, static_cast<uint8_t *>(Certificate), static_cast<uint16_t>(Size)) !=
            SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Could not program SPDM cert.\n");
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        _KepSivoGiveFlashOwnership(Handle, taken);
    }
    KepDebugPrint(kSivoModuleLog, "Releasing Tools Q\n");
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return status;
}
