// The J63 bit-banged road: the SPI flash commands, the write-in-progress
// wait, the flash ranges and the whole-flash operations of global
// blank-flash mode. Each routine logs its entry and runs the shared step
// of the same name (kepspibitbang.h) over the J63 road below, whose
// transaction is _KepJ63BitBang.
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "tesk_j63_bitbang.h"
#include "tesk_j63_flash.h"

namespace {


void LogEntry(const char *Name) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Name); }

bool J63InGlobalBlankMode(KEP_ADAPTER_HANDLE Handle)
{
    return _KepJ63GetFlashMode(Handle) == TESK_J63_FLASH_MODE_GLOBAL_BLANK;
}

} // namespace

const KEP_SPI_BIT_BANG_ROAD kTeskJ63BitBangRoad = {
    _KepJ63BitBang,
    _KepJ63BitBangSendCommandRead,
    _KepJ63BitBangSendCommandReadStatusRegister,
    _KepJ63BitBangSendCommandWriteEnable,
    _KepJ63BitBangSendCommandPageProgram,
    _KepJ63BitBangSendCommandSubsectorErase,
    _KepJ63BitBangSendCommandBulkErase,
    _KepJ63BitBangWaitWriteInProgress,
    _KepJ63BitBangRead,
    _KepJ63BitBangProgramBuffer,
    _KepJ63BitBangProgramBlank,
    _KepJ63BitBangErase,
    J63InGlobalBlankMode,
    KEP_DEBUG_FLASH,
    "\n",
};

// ---- SPI flash commands -----------------------------------------------------------------

KEP_STATUS _KepJ63BitBangSendCommandRead(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t *Buffer,
                                         uint32_t Length)
{
    LogEntry(__func__);
    return KepSpiBitBangSendCommandRead(&kTeskJ63BitBangRoad, Handle, Address, Buffer, Length);
}

KEP_STATUS _KepJ63BitBangSendCommandReadStatusRegister(KEP_ADAPTER_HANDLE Handle, uint8_t *Status)
{
    LogEntry(__func__);
    return KepSpiBitBangSendCommandReadStatusRegister(&kTeskJ63BitBangRoad, Handle, Status);
}

KEP_STATUS _KepJ63BitBangSendCommandWriteEnable(KEP_ADAPTER_HANDLE Handle)
{
    LogEntry(__func__);
    return KepSpiBitBangSendCommandWriteEnable(&kTeskJ63BitBangRoad, Handle);
}

KEP_STATUS _KepJ63BitBangSendCommandPageProgram(KEP_ADAPTER_HANDLE Handle, uint32_t Address, const uint8_t *Data,
                                                uint32_t Length)
{
    LogEntry(__func__);
    return KepSpiBitBangSendCommandPageProgram(&kTeskJ63BitBangRoad, Handle, Address, Data, Length);
}

KEP_STATUS _KepJ63BitBangSendCommandSubsectorErase(KEP_ADAPTER_HANDLE Handle, uint32_t Address)
{
    LogEntry(__func__);
    return KepSpiBitBangSendCommandSubsectorErase(&kTeskJ63BitBangRoad, Handle, Address);
}

KEP_STATUS _KepJ63BitBangSendCommandBulkErase(KEP_ADAPTER_HANDLE Handle)
{
    LogEntry(__func__);
    return KepSpiBitBangSendCommandBulkErase(&kTeskJ63BitBangRoad, Handle);
}

KEP_STATUS _KepJ63BitBangWaitWriteInProgress(KEP_ADAPTER_HANDLE Handle)
{
    LogEntry(__func__);
    return KepSpiBitBangWaitWriteInProgress(&kTeskJ63BitBangRoad, Handle);
}

// ---- Flash ranges -----------------------------------------------------------------------

KEP_STATUS _KepJ63BitBangRead(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t *Buffer, uint32_t Length)
{
    LogEntry(__func__);
    return KepSpiBitBangRead(&kTeskJ63BitBangRoad, Handle, Address, Buffer, Length);
}

KEP_STATUS _KepJ63BitBangErase(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Size)
{
    LogEntry(__func__);
    return KepSpiBitBangErase(&kTeskJ63BitBangRoad, Handle, Address, Size);
}

KEP_STATUS _KepJ63BitBangProgramBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Address, const uint8_t *Data,
                                       uint32_t Length)
{
    LogEntry(__func__);
    return KepSpiBitBangProgramBuffer(&kTeskJ63BitBangRoad, Handle, Address, Data, Length);
}

KEP_STATUS _KepJ63BitBangProgramBlank(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, const uint8_t *Data,
                                      uint32_t Length)
{
    LogEntry(__func__);
    return KepSpiBitBangProgramBlank(&kTeskJ63BitBangRoad, Handle, Offset, Data, Length);
}

// ---- Whole-flash operations -------------------------------------------------------------

KEP_STATUS _KepJ63BitBangReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                        KEP_PROGRESS_CALLBACK Progress)
{
    LogEntry(__func__);
    return KepSpiBitBangReadFlashImage(&kTeskJ63BitBangRoad, Handle, Buffer, Length, Progress);
}

KEP_STATUS _KepJ63BitBangVerifyFlash(KEP_ADAPTER_HANDLE Handle, uint32_t StartOffset, void *Image, uint32_t Length,
                                     uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress)
{
    (void)StartOffset;
    LogEntry(__func__);
    if (Length == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameters\n");
        return KEP_INVALID_PARAMETER;
    }
    return KepSpiBitBangVerifyFlash(&kTeskJ63BitBangRoad, Handle, Image, Length, MismatchOffset, Progress);
}

KEP_STATUS _KepJ63BitBangEraseFlashImage(KEP_ADAPTER_HANDLE Handle)
{
    LogEntry(__func__);
    return KepSpiBitBangEraseFlashImage(&kTeskJ63BitBangRoad, Handle);
}

KEP_STATUS _KepJ63BitBangWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                         KEP_PROGRESS_CALLBACK Progress)
{
    LogEntry(__func__);
    if (Length == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    return KepSpiBitBangWriteFlashImage(&kTeskJ63BitBangRoad, Handle, Image, Length, Progress);
}
