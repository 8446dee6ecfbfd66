// Mirroring an image written into the OTP into the Shadow RAM, one word at
// a time through the Shadow RAM word-write register.
#include "kepos_time.h"
#include "kepregister.h"
#include "olvi_otp.h"

KEP_STATUS _KepOlviWriteShadowWordByRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t Value)
{
    const uint32_t command = static_cast<uint32_t>(Value) << 16 | Word << 2 | OLVI_SHADOW_WORD_WRITE_START;
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_SHADOW_WORD_WRITE, command);
    for (uint32_t poll = 0; poll < OLVI_SHADOW_WORD_WRITE_POLLS; poll++) {
        uint32_t value = 0;
        if (KepReadMacRegister32(Handle, OLVI_REGISTER_SHADOW_WORD_WRITE, &value) == KEP_SUCCESS &&
            (value & OLVI_SHADOW_WORD_WRITE_DONE) != 0) {
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(OLVI_SHADOW_WORD_WRITE_STEP_US);
    }
    return KEP_STATUS_ADAPTER_HANDLE_INVALID;
}

KEP_STATUS _KepOlviMirrorOtpImageToShadowRam(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length)
{
    if (Length > OLVI_OTP_MIRROR_MAX_BYTES || (Image == nullptr && Length >= 2)) {
        return KEP_INVALID_PARAMETER;
    }
    for (uint32_t word = 0; word < OLVI_SHADOW_RAM_MIRROR_WORDS; word++) {
        const KEP_STATUS status = _KepOlviWriteShadowWordByRegister(Handle, word, 0);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(Image);
    for (uint32_t word = 0; word < Length / 2; word++) {
        const uint16_t value = static_cast<uint16_t>(bytes[2 * word] | bytes[2 * word + 1] << 8);
        const KEP_STATUS status = _KepOlviWriteShadowWordByRegister(Handle, word, value);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}
