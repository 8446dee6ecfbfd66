// Immediate fields of a 40-gigabit NVM: id/value pairs in the NVM's own
// module (device or image), and the firmware's NVM configuration commands
// that read and write them on a flat NVM.
#include "dorv_aq_cmds.h"
#include "dorv_i.h"
#include "dorv_nvm_fields.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepos_debug.h"

namespace {
constexpr uint16_t kImagePortMacStep = 16;  // image fields base, base + 16, base + 32
constexpr uint8_t kNvmConfigFlags = 2;
constexpr uint16_t kElementSize = 6;        // {field id, 16-bit zero, value}

KEP_STATUS BaseOf(uint32_t Kind, uint32_t *Base)
{
    if (Kind == DORV_MAC_KIND_PORT) {
        *Base = DORV_IMMEDIATE_PORT_MAC_BASE;
    } else if (Kind == DORV_MAC_KIND_PCIE_SERIAL) {
        *Base = DORV_IMMEDIATE_SERIAL_MAC_BASE;
    } else {
        return KEP_INVALID_PARAMETER;
    }
    return KEP_SUCCESS;
}

KEP_STATUS MapCommandStatus(dorv_status status)
{
    if (status == DORV_SUCCESS) {
        return KEP_SUCCESS;
    }
    return status == DORV_ERR_ADMIN_QUEUE_CRITICAL_ERROR ? KEP_STATUS_ADMINQ_CRITICAL_ERROR
                                                        : KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

// Both directions of the firmware road: Words in for writes, out for reads.
KEP_STATUS FirmwareFields(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint32_t Index, uint16_t *Words, bool Write)
{
    uint32_t base = 0;
    KEP_STATUS status = BaseOf(Kind, &base);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = KepAcquireFlashOwnership(Handle, Write);
    if (status == KEP_SUCCESS) {
        struct dorv_hw *hw = _KepDorvHw(Handle);
        for (uint32_t k = 0; k < DORV_MAC_WORDS && status == KEP_SUCCESS; k++) {
            uint16_t id = _KepDorvImmediateMacFieldId(base, Index, k);
            uint8_t element[kElementSize] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 0, 0, 0, 0};
            dorv_status result;
            if (Write) {
                element[4] = static_cast<uint8_t>(Words[k]);
                element[5] = static_cast<uint8_t>(Words[k] >> 8);
                result = dorv_aq_write_nvm_config(hw, kNvmConfigFlags, element, kElementSize, 1, nullptr);
            } else {
                uint16_t count = 0;
                result = dorv_aq_read_nvm_config(hw, kNvmConfigFlags, id, element, kElementSize, &count, nullptr);
                Words[k] = static_cast<uint16_t>(element[4] | element[5] << 8);
            }
            status = MapCommandStatus(result);
        }
        (void)KepReleaseFlashOwnership(Handle);
    }
    (void)_KepDorvReleaseToolsAq(Handle);
    return status;
}
} // namespace

uint16_t _KepDorvImmediateMacFieldId(uint32_t Base, uint32_t N, uint32_t K)
{
    return static_cast<uint16_t>(((N * 10u + 2u - K) << 8) | Base);
}

KEP_STATUS _KepDorvWriteImmediateField(KEP_ADAPTER_HANDLE Handle, uint16_t FieldId, uint16_t Value,
                                       uint16_t *ImageWords, uint32_t WordCount)
{
    uint16_t structure = 0;
    KEP_STATUS status = _KepDorvGetNvmMapVersion(Handle, nullptr, &structure, ImageWords, WordCount);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (structure <= DORV_STRUCTURE_IMMEDIATE_FIELDS ||
        _KepDorvAdapter(Handle)->MacType != KEP_MAC_TYPE_40G_GENERATION_2) {
        return KEP_SUCCESS;
    }
    uint16_t pointer = 0;
    status = _KepDorvReadNvmWord(Handle, DORV_SR_IMMEDIATE_FIELDS_POINTER, &pointer, ImageWords, WordCount);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((pointer & DORV_POINTER_NOT_SET) == DORV_POINTER_NOT_SET) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid Immediate Field module pointer\n");
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    uint32_t start = (pointer & DORV_POINTER_IN_4K_UNITS) != 0
                         ? static_cast<uint32_t>(pointer & DORV_POINTER_NOT_SET) * DORV_POINTER_4K_WORDS
                         : pointer;
    uint16_t length = 0;
    status = _KepDorvReadNvmWord(Handle, start, &length, ImageWords, WordCount);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (ImageWords != nullptr && length > WordCount) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Incorrect Module size: 0x%X, Image size is 0x%x\n", length,
                      WordCount);
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    for (uint32_t pair = start + 1u; pair + 1u <= start + length; pair += 2) {
        uint16_t id = 0;
        status = _KepDorvReadNvmWord(Handle, pair, &id, ImageWords, WordCount);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (id == FieldId) {
            if (ImageWords != nullptr) {
                if (pair + 1u >= WordCount) {
                    return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
                }
                ImageWords[pair + 1u] = Value;
                return KEP_SUCCESS;
            }
            return KepWriteEeprom16(Handle, pair + 1u, Value);
        }
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Did not found requested Immediate Field ID (0x%X)\n", FieldId);
    return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
}

KEP_STATUS _KepDorvWriteMacAddressToImmediateField(KEP_ADAPTER_HANDLE Handle, uint32_t Kind,
                                                   const uint8_t *MacAddress, uint16_t *ImageWords,
                                                   uint32_t WordCount)
{
    uint32_t base = 0;
    KEP_STATUS status = BaseOf(Kind, &base);
    for (uint32_t k = 0; k < DORV_MAC_WORDS && status == KEP_SUCCESS; k++) {
        uint16_t value = static_cast<uint16_t>(MacAddress[2 * k] | MacAddress[2 * k + 1] << 8);
        status = _KepDorvWriteImmediateField(Handle, static_cast<uint16_t>(base + k * kImagePortMacStep), value,
                                             ImageWords, WordCount);
    }
    return status;
}

KEP_STATUS _KepDorvReadMacAddressFromImmediateFields(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t *MacAddress,
                                                     uint32_t Index)
{
    uint16_t words[DORV_MAC_WORDS] = {};
    KEP_STATUS status = FirmwareFields(Handle, Kind, Index, words, false);
    if (status == KEP_SUCCESS) {
        for (uint32_t k = 0; k < DORV_MAC_WORDS; k++) {
            MacAddress[2 * k] = static_cast<uint8_t>(words[k]);
            MacAddress[2 * k + 1] = static_cast<uint8_t>(words[k] >> 8);
        }
    }
    return status;
}

KEP_STATUS _KepDorvWriteMacAddressToImmediateFields(KEP_ADAPTER_HANDLE Handle, uint32_t Kind,
                                                    const uint8_t *MacAddress, uint32_t Index)
{
    uint16_t words[DORV_MAC_WORDS];
    for (uint32_t k = 0; k < DORV_MAC_WORDS; k++) {
        words[k] = static_cast<uint16_t>(MacAddress[2 * k] | MacAddress[2 * k + 1] << 8);
    }
    return FirmwareFields(Handle, Kind, Index, words, true);
}
