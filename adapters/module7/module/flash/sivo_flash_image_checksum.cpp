// The checksum word of an NVM image's shadow RAM after changes made to it
// in the buffer (MAC addresses carried over from the device): the data
// word of the PFA's checksum TLV, 0xBABA minus the sum of the other PFA
// words.
#include <vector>

#include "kepos_debug.h"
#include "sivo_eeprom.h"
#include "sivo_flash.h"
#include "sivo_svc_i.h"

namespace {
constexpr uint16_t kChecksumTlv = 0x3F;
constexpr uint16_t kChecksumTarget = 0xBABA;
} // namespace

KEP_STATUS _KepSivoUpdateChecksumInBuffer(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize)
{
    void *start = nullptr;
    uint32_t size = 0;
    KEP_STATUS status = _KepSivoGetModuleFromComboImage(Handle, SIVO_FLASH_MODULE_SHADOW_RAM, Image, ImageSize,
                                                        &start, &size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get active ShadowRam");
        return status;
    }
    auto *sr = static_cast<uint16_t *>(start);
    const uint32_t words = size / 2;
    uint16_t length = 0;
    status = _KepSivoReadPfa(Handle, sr, words, &length, nullptr);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get PFA size");
        return status;
    }
    std::vector<uint16_t> pfa(length);
    status = _KepSivoReadPfa(Handle, sr, words, &length, pfa.data());
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read PFA module");
        return status;
    }
    if (SIVO_SR_WORD_PFA_POINTER >= words) {
        KepDebugPrint(kSivoModuleLog, "Can't read PFA offset");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    const uint16_t pointer = sr[SIVO_SR_WORD_PFA_POINTER];
    if (pointer == 0 || pointer == 0xFFFF) {
        KepDebugPrint(kSivoModuleLog, "ERROR: PFA pointer is not set");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    uint32_t at = 0;
    status = _KepSivoFindPfaSubmoduleOffsetInBuffer(Handle, kChecksumTlv, pfa.data(), length, &at);
    if (status != KEP_SUCCESS || pointer + at >= words) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get Checksum offset");
        return status != KEP_SUCCESS ? status : KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    uint16_t sum = 0;
    for (uint32_t i = 0; i < length; i++) {
        if (i != at) {
            sum = static_cast<uint16_t>(sum + pfa[i]);
        }
    }
    const uint16_t checksum = static_cast<uint16_t>(kChecksumTarget - sum);
    sr[pointer + at] = checksum;
    KepDebugPrint(kSivoModuleLog, "Calculated checksum 0x%X ", checksum);
    return KEP_SUCCESS;
}
