// The iNVM of the flashless integrated-NVM MAC: 64 one-time-programmable
// dwords holding records (word autoloads, register autoloads, RSA keys).
// NVM words come from the word-autoload records or from the built-in
// defaults; the iNVM version and image type are decoded from the records at
// the top of the array.
#include "fumo_q70.h"

#include "fumo_api.h"
#include "fumo_q70_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

uint32_t InvmDword(fumo_hw *hw, uint32_t index) { return fumo_read_reg(hw, FUMO_INVM_DATA + 4 * index); }

// NVM words of a flashless part, and the built-in defaults of those the iNVM
// does not hold.
constexpr uint16_t kWordMacAddressLast = 0x02;
constexpr uint16_t kWordLedDefault = 0x04;
constexpr uint16_t kWordSubsystemDeviceId = 0x0B;
constexpr uint16_t kWordSubsystemVendorId = 0x0C;
constexpr uint16_t kWordDeviceId = 0x0D;
constexpr uint16_t kWordVendorId = 0x0E;

struct InvmDefault {
    uint16_t Word;
    uint16_t Value;
};
constexpr InvmDefault kInvmDefaults[] = {
    {kWordLedDefault, FUMO_Q7X_NVM_WORD_ERASED},
    {0x0F, 0x7243},
    {0x13, 0x00C1},
    {0x1C, 0x0184},
    {0x1F, 0x200C},
};

// ---- Version decoding --------------------------------------------------------------------------
// Dword 61 holds the first version and image-type fields; later versions sit
// in the records below it, each found by the walk from the top down.
constexpr uint32_t kVersionDword = 61;
constexpr uint32_t kWalkFirst = 2;
constexpr uint32_t kWalkLast = 61;
constexpr uint32_t kVerFieldOne = 0x00001FF8u;
constexpr uint32_t kVerFieldTen = 0x007FE000u;
constexpr uint32_t kVerEmptyRecordMask = 0x00001FFBu;
constexpr uint32_t kVerRecordOneMask = 0x007FE003u;
constexpr uint32_t kRecordTypeBits = 0x00000003u;
constexpr uint32_t kImgTypeField = 0x1F800000u;
constexpr uint32_t kImgTypeRecordMask = 0x1F800003u;
constexpr uint32_t kFieldOneMajorShift = 7;   // bits 12-7
constexpr uint32_t kFieldOneMinorShift = 3;   // bits 6-3
constexpr uint32_t kFieldTenMajorShift = 17;  // bits 22-17
constexpr uint32_t kFieldTenMinorShift = 13;  // bits 16-13
constexpr uint32_t kImgTypeShift = 23;        // bits 28-23
constexpr uint32_t kMajorMask = 0x3F;
constexpr uint32_t kMinorMask = 0x0F;
constexpr uint32_t kImgTypeMask = 0x3F;

} // namespace

int32_t fumo_read_invm_word_q70(fumo_hw *hw, uint8_t address, uint16_t *data)
{
    Trace(__func__);
    for (uint32_t i = 0; i < FUMO_INVM_SIZE; i++) {
        const uint32_t dword = InvmDword(hw, i);
        const uint32_t type = dword & FUMO_INVM_RECORD_TYPE_MASK;
        if (type == FUMO_INVM_RECORD_END) {
            break;
        }
        if (type == FUMO_INVM_RECORD_WORD_AUTOLOAD) {
            const uint32_t word = (dword >> FUMO_INVM_WORD_ADDRESS_SHIFT) & FUMO_INVM_WORD_ADDRESS_MASK;
            if (word == address) {
                *data = static_cast<uint16_t>(dword >> FUMO_INVM_WORD_DATA_SHIFT);
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Read INVM Word 0x%02x = %x", __func__, static_cast<unsigned>(address),
                              static_cast<unsigned>(*data));
                return FUMO_SUCCESS;
            }
        } else if (type == FUMO_INVM_RECORD_CSR_AUTOLOAD) {
            i += FUMO_INVM_CSR_AUTOLOAD_DWORDS;
        } else if (type == FUMO_INVM_RECORD_RSA_KEY) {
            i += FUMO_INVM_RSA_KEY_DWORDS;
        }
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Requested word 0x%02x not found in OTP\n", __func__,
                  static_cast<unsigned>(address));
    return FUMO_ERR_INVM_VALUE_NOT_FOUND;
}

int32_t fumo_read_invm_q70(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    Trace(__func__);
    if (words != 0 && data == nullptr) {
        return FUMO_ERR_PARAM;
    }
    for (uint32_t i = 0; i < words; i++) {
        const uint32_t word = static_cast<uint32_t>(offset) + i;
        uint16_t *out = &data[i];
        if (word <= kWordMacAddressLast) {
            const int32_t status = fumo_read_invm_word_q70(hw, static_cast<uint8_t>(word), out);
            if (status != FUMO_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: MAC Addr not found in iNVM\n", __func__);
                return status;
            }
            continue;
        }
        // The PCI identity always comes from the record, whatever the iNVM holds.
        if (word == kWordSubsystemDeviceId) {
            *out = hw->subsystem_device_id;
            continue;
        }
        if (word == kWordSubsystemVendorId) {
            *out = hw->subsystem_vendor_id;
            continue;
        }
        if (word == kWordDeviceId) {
            *out = hw->device_id;
            continue;
        }
        if (word == kWordVendorId) {
            *out = hw->vendor_id;
            continue;
        }
        bool mapped = false;
        for (const InvmDefault &row : kInvmDefaults) {
            if (row.Word == word) {
                mapped = true;
                if (fumo_read_invm_word_q70(hw, static_cast<uint8_t>(word), out) != FUMO_SUCCESS) {
                    *out = row.Value;
                }
                break;
            }
        }
        if (!mapped) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM word 0x%02x is not mapped.\n", __func__, static_cast<unsigned>(word));
            *out = FUMO_Q7X_NVM_WORD_ERASED;
        }
    }
    return FUMO_SUCCESS;
}

int32_t fumo_read_invm_version(fumo_hw *hw, fumo_fw_version *invm_ver)
{
    Trace(__func__);
    if (invm_ver == nullptr) {
        return FUMO_ERR_PARAM;
    }
    uint32_t d[FUMO_INVM_SIZE];
    for (uint32_t i = 0; i < FUMO_INVM_SIZE; i++) {
        d[i] = InvmDword(hw, i);
    }
    int32_t status = FUMO_ERR_INVM_VALUE_NOT_FOUND;
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t imageType = 0;
    const uint32_t top = d[kVersionDword];

    if ((top & kVerFieldOne) == 0) {
        major = 0;
        minor = 0;
    } else if ((top & kVerFieldTen) == 0) {
        major = (top >> kFieldOneMajorShift) & kMajorMask;
        minor = (top >> kFieldOneMinorShift) & kMinorMask;
    } else {
        for (uint32_t i = kWalkFirst; i <= kWalkLast; i++) {
            const uint32_t record = d[62 - i];
            const uint32_t next = d[63 - i];
            if ((record & kVerEmptyRecordMask) == 0 || (record & kRecordTypeBits) != 0) {
                major = (next >> kFieldTenMajorShift) & kMajorMask;
                minor = (next >> kFieldTenMinorShift) & kMinorMask;
                break;
            }
            if ((record & kVerRecordOneMask) == 0) {
                major = (record >> kFieldOneMajorShift) & kMajorMask;
                minor = (record >> kFieldOneMinorShift) & kMinorMask;
                break;
            }
        }
    }

    if ((top & kImgTypeField) == 0) {
        imageType = 0;
        status = FUMO_SUCCESS;
    } else {
        for (uint32_t i = kWalkFirst; i <= kWalkLast; i++) {
            const uint32_t record = d[62 - i];
            const uint32_t next = d[63 - i];
            if ((record & kImgTypeRecordMask) == 0 || (record & kRecordTypeBits) != 0) {
                imageType = (next >> kImgTypeShift) & kImgTypeMask;
                status = FUMO_SUCCESS;
                break;
            }
        }
    }
    invm_ver->invm_major = static_cast<uint8_t>(major);
    invm_ver->invm_minor = static_cast<uint8_t>(minor);
    invm_ver->invm_img_type = static_cast<uint8_t>(imageType);
    return status;
}
