// The SPI flash commands sent over the bit-banged lines of a 100-gigabit
// adapter (read, write enable, page program, subsector and bulk erase,
// status), the wait for a program or erase to finish, and erase, program
// and read of flash ranges: each logs its entry and runs the shared step of
// the bit-banged road (kepspibitbang.h) over this family's road.
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepspibitbang.h"
#include "sivo_bit_bang.h"
#include "sivo_i.h"
#include "sivo_svc_i.h"

namespace {

void LogEntry(const char *Name) { KepDebugPrint(kSivoModuleLog, "Entering %s\n", Name); }

bool SivoInGlobalBlankMode(KEP_ADAPTER_HANDLE Handle)
{
    return KepGetFlashMode(Handle) == SIVO_FLASH_MODE_GLOBAL_BLANK;
}

} // namespace

// The 100-gigabit bit-banged road: its transaction picks the lines of the
// adapter's generation; its whole-flash lines end without a line feed.
const KEP_SPI_BIT_BANG_ROAD kSivoBitBangRoad = {
    _KepSivoBitBang,
    _KepSivoBitBangSendCommandRead,
    _KepSivoBitBangSendCommandReadStatusRegister,
    _KepSivoBitBangSendCommandWriteEnable,
    _KepSivoBitBangSendCommandPageProgram,
    _KepSivoBitBangSendCommandSubsectorErase,
    _KepSivoBitBangSendCommandBulkErase,
    _KepSivoBitBangWaitWriteInProgress,
    _KepSivoBitBangRead,
    _KepSivoBitBangProgramBuffer,
    _KepSivoBitBangProgramBlank,
    _KepSivoBitBangErase,
    SivoInGlobalBlankMode,
    kSivoModuleLog,
    "",
};

KEP_STATUS _KepSivoBitBangSendCommandRead(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t *Buffer,
                                          uint32_t Length)
{
    LogEntry(__func__);
    return KepSpiBitBangSendCommandRead(&kSivoBitBangRoad, Handle, Address, Buffer, Length);
}

KEP_STATUS _KepSivoBitBangSendCommandWriteEnable(KEP_ADAPTER_HANDLE Handle)
{
    LogEntry(__func__);
    return KepSpiBitBangSendCommandWriteEnable(&kSivoBitBangRoad, Handle);
}

KEP_STATUS _KepSivoBitBangSendCommandPageProgram(KEP_ADAPTER_HANDLE Handle, uint32_t Address, const uint8_t *Data,
                                                 uint32_t Length)
{
    LogEntry(__func__);
    return KepSpiBitBangSendCommandPageProgram(&kSivoBitBangRoad, Handle, Address, Data, Length);
}

KEP_STATUS _KepSivoBitBangSendCommandSubsectorErase(KEP_ADAPTER_HANDLE Handle, uint32_t Address)
{
    LogEntry(__func__);
    return KepSpiBitBangSendCommandSubsectorErase(&kSivoBitBangRoad, Handle, Address);
}

KEP_STATUS _KepSivoBitBangSendCommandBulkErase(KEP_ADAPTER_HANDLE Handle)
{
    LogEntry(__func__);
    return KepSpiBitBangSendCommandBulkErase(&kSivoBitBangRoad, Handle);
}

KEP_STATUS _KepSivoBitBangSendCommandReadStatusRegister(KEP_ADAPTER_HANDLE Handle, uint8_t *Status)
{
    LogEntry(__func__);
    return KepSpiBitBangSendCommandReadStatusRegister(&kSivoBitBangRoad, Handle, Status);
}

KEP_STATUS _KepSivoBitBangWaitWriteInProgress(KEP_ADAPTER_HANDLE Handle)
{
    LogEntry(__func__);
    return KepSpiBitBangWaitWriteInProgress(&kSivoBitBangRoad, Handle);
}

KEP_STATUS _KepSivoBitBangErase(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Size)
{
    LogEntry(__func__);
    return KepSpiBitBangErase(&kSivoBitBangRoad, Handle, Address, Size);
}

KEP_STATUS _KepSivoBitBangProgramBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Address, const uint8_t *Data,
                                        uint32_t Length)
{
    LogEntry(__func__);
    return KepSpiBitBangProgramBuffer(&kSivoBitBangRoad, Handle, Address, Data, Length);
}

KEP_STATUS _KepSivoBitBangProgramBlank(KEP_ADAPTER_HANDLE Handle, uint32_t Address, const uint8_t *Data,
                                       uint32_t Length)
{
    LogEntry(__func__);
    return KepSpiBitBangProgramBlank(&kSivoBitBangRoad, Handle, Address, Data, Length);
}

KEP_STATUS _KepSivoBitBangRead(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t *Buffer, uint32_t Length)
{
    LogEntry(__func__);
    return KepSpiBitBangRead(&kSivoBitBangRoad, Handle, Address, Buffer, Length);
}
