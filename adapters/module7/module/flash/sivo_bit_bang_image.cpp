// The whole-flash operations of a 100-gigabit adapter in global blank-flash
// mode, on the bit-banged SPI road (kepspibitbang.h): write (an image that
// fits the flash; erase, then 32-byte pages with their erased bytes left
// alone), read, erase, verify and the shared write.
#include "kepflash.h"
#include "kepos_debug.h"
#include "sivo_bit_bang.h"
#include "sivo_i.h"
#include "sivo_svc_i.h"

KEP_STATUS _KepSivoBitBangWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                          KEP_PROGRESS_CALLBACK Progress)
{
    return KepSpiBitBangWriteFlashImage(&kSivoBitBangRoad, Handle, Image, Length, Progress);
}

KEP_STATUS _KepSivoBitBangReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                         KEP_PROGRESS_CALLBACK Progress)
{
    return KepSpiBitBangReadFlashImage(&kSivoBitBangRoad, Handle, Buffer, Length, Progress);
}

KEP_STATUS _KepSivoBitBangEraseFlashImage(KEP_ADAPTER_HANDLE Handle)
{
    return KepSpiBitBangEraseFlashImage(&kSivoBitBangRoad, Handle);
}

KEP_STATUS _KepSivoBitBangVerifyFlash(KEP_ADAPTER_HANDLE Handle, uint32_t StartOffset, void *Image, uint32_t Length,
                                      uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress)
{
    (void)StartOffset;
    if (_KepSivoGetAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return KepSpiBitBangVerifyFlash(&kSivoBitBangRoad, Handle, Image, Length, MismatchOffset, Progress);
}

KEP_STATUS _KepSivoBitBangWriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                  uint32_t Flags, KEP_PROGRESS_CALLBACK Progress)
{
    (void)Flags;
    if (KepGetFlashMode(Handle) != SIVO_FLASH_MODE_GLOBAL_BLANK) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Not in global blank flash mode.");
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    if (Image == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter");
        return KEP_INVALID_PARAMETER;
    }
    return KepWriteFlashImage(Handle, Image, Size, Progress);
}
