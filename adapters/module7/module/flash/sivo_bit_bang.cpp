// The bit-banged SPI lines of a 100-gigabit adapter's flash chip: the
// remote data access (RDA) mailbox through which W26-family devices reach
// the bit-bang value, the bit-bang register of W27 devices, byte shifting
// (most significant bit first, the chip sampling on the rising clock) and
// one chip-select transfer. Each SPI bit costs two writes and a read.
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepmactypes.h"
#include "kepregister.h"
#include "sivo_bit_bang.h"
#include "sivo_i.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kRegW27BitBang = 0x83110u;
constexpr uint32_t kRegRdaCommand = 0xB6820u;
constexpr uint32_t kRegRdaStatus = 0xB6824u;
constexpr uint32_t kRegRdaSetup0 = 0xB68F4u;
constexpr uint32_t kRegRdaSetup1 = 0xB68F8u;
constexpr uint32_t kRegRdaSetup2 = 0xB68FCu;
constexpr uint32_t kRegRdaWriteLow = 0xB6900u;
constexpr uint32_t kRegRdaWriteHigh = 0xB6904u;
constexpr uint32_t kRegRdaError = 0xB6AFCu;
constexpr uint32_t kRegRdaReadLow = 0xB6B00u;
constexpr uint32_t kRegRdaReadHigh = 0xB6B04u;

constexpr uint32_t kRdaBusy = 0x80000000u;
constexpr uint32_t kRdaStatusError = 0x80000000u;
constexpr uint32_t kRdaStatusBadLength = 0x40000000u;
constexpr uint32_t kRdaErrorCodeShift = 27;
constexpr uint32_t kRdaErrorCodeMask = 0x7u;
constexpr uint32_t kRdaPolls = 1000000u;
constexpr uint32_t kRdaWriteSetup0 = 0xC0020002u;
constexpr uint32_t kRdaReadSetup0 = 0xC0000002u;
constexpr uint32_t kRdaSetup1 = 0x001C000Fu;
constexpr uint32_t kRdaSetup2 = 0x300u;
constexpr uint32_t kRdaWriteCommand = 0x80000004u;
constexpr uint32_t kRdaReadCommand = 0x80000103u;

// Bit-bang value: enable, chip-enable release, clock, data out, data in.
constexpr uint32_t kLineEnable = 0x1u;
constexpr uint32_t kLineClock = 0x8u;
constexpr uint32_t kLineDataOutShift = 5;
constexpr uint32_t kLineDataIn = 0x80u;
constexpr uint32_t kTransferStart = 0x1u;
constexpr uint32_t kTransferEnd = 0x3u;

void LogEntry(const char *Name) { KepDebugPrint(kSivoModuleLog, "Entering %s\n", Name); }

// The line-level access of one generation: write the value, read it back.
struct BitBangLines {
    KEP_STATUS (*Write)(KEP_ADAPTER_HANDLE Handle, uint32_t Value);
    KEP_STATUS (*Read)(KEP_ADAPTER_HANDLE Handle, uint32_t *Value);
};

KEP_STATUS RdaLinesWrite(KEP_ADAPTER_HANDLE Handle, uint32_t Value)
{
    return _KepSivoWriteBitBangRegister(Handle, Value);
}

KEP_STATUS RdaLinesRead(KEP_ADAPTER_HANDLE Handle, uint32_t *Value)
{
    uint64_t value = 0;
    KEP_STATUS status = _KepSivoReadBitBangRegister(Handle, &value);
    *Value = static_cast<uint32_t>(value);
    return status;
}

KEP_STATUS W27LinesWrite(KEP_ADAPTER_HANDLE Handle, uint32_t Value)
{
    return KepWriteMacRegister32(Handle, kRegW27BitBang, Value);
}

KEP_STATUS W27LinesRead(KEP_ADAPTER_HANDLE Handle, uint32_t *Value)
{
    return KepReadMacRegister32(Handle, kRegW27BitBang, Value);
}

constexpr BitBangLines kRdaLines = {RdaLinesWrite, RdaLinesRead};
constexpr BitBangLines kW27Lines = {W27LinesWrite, W27LinesRead};

KEP_STATUS ShiftByte(KEP_ADAPTER_HANDLE Handle, const BitBangLines &Lines, uint8_t *Byte, bool Send)
{
    if (Byte == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint8_t incoming = 0;
    for (int bit = 7; bit >= 0; bit--) {
        const uint32_t data = Send ? (*Byte >> bit) & 1u : 1u;
        KEP_STATUS status = Lines.Write(Handle, data << kLineDataOutShift | kLineEnable);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR while lowering the clock\n");
            return status;
        }
        status = Lines.Write(Handle, data << kLineDataOutShift | kLineEnable | kLineClock);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR while raising the clock\n");
            return status;
        }
        uint32_t value = 0;
        status = Lines.Read(Handle, &value);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Could not read SI IN\n");
            return status;
        }
        incoming = static_cast<uint8_t>(incoming << 1 | ((value & kLineDataIn) != 0 ? 1 : 0));
    }
    if (!Send) {
        *Byte = incoming;
    }
    return KEP_SUCCESS;
}

bool TransferArgumentsGood(const uint8_t *Send, uint32_t SendCount, const uint8_t *Receive, uint32_t ReceiveLength)
{
    if (SendCount == 0 || Send == nullptr || (ReceiveLength != 0 && Receive == nullptr)) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter\n");
        return false;
    }
    return true;
}

// Shifts the bytes out, then the answer in; the status of the last shift.
KEP_STATUS ShiftAll(KEP_ADAPTER_HANDLE Handle, bool W27, const uint8_t *Send, uint32_t SendCount, uint8_t *Receive,
                    uint32_t ReceiveLength)
{
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t i = 0; i < SendCount; i++) {
        uint8_t byte = Send[i];
        status = W27 ? _KepW27ShiftByte(Handle, &byte, true) : _KepSivoShiftByte(Handle, &byte, true);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Could not push a byte to the flash chip\n");
            return status;
        }
    }
    for (uint32_t i = 0; i < ReceiveLength; i++) {
        status = W27 ? _KepW27ShiftByte(Handle, &Receive[i], false) : _KepSivoShiftByte(Handle, &Receive[i], false);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Could not fetch a byte from the flash chip\n");
            return status;
        }
    }
    return status;
}

} // namespace

KEP_STATUS _KepSivoPollRdaSemaphore(KEP_ADAPTER_HANDLE Handle)
{
    LogEntry("_KepSivoPollRdaSemaphore");
    for (uint32_t poll = 0; poll < kRdaPolls; poll++) {
        uint32_t value = 0;
        if (KepReadMacRegister32(Handle, kRegRdaCommand, &value) == KEP_SUCCESS && (value & kRdaBusy) == 0) {
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(1);
    }
    KepDebugPrint(kSivoModuleLog, "RDA is busy or stuck\n");
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepSivoAccessRda(KEP_ADAPTER_HANDLE Handle, uint64_t *Value, bool Write)
{
    LogEntry("_KepSivoAccessRda");
    if (Value == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepSivoPollRdaSemaphore(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const struct {
        uint32_t Register;
        uint32_t Value;
    } writes[] = {{kRegRdaSetup0, Write ? kRdaWriteSetup0 : kRdaReadSetup0},
                  {kRegRdaSetup1, kRdaSetup1},
                  {kRegRdaSetup2, kRdaSetup2},
                  {kRegRdaWriteLow, static_cast<uint32_t>(*Value)},
                  {kRegRdaWriteHigh, static_cast<uint32_t>(*Value >> 32)},
                  {kRegRdaCommand, Write ? kRdaWriteCommand : kRdaReadCommand}};
    for (const auto &w : writes) {
        const bool data = w.Register == kRegRdaWriteLow || w.Register == kRegRdaWriteHigh;
        if (data && !Write) {
            continue;
        }
        status = KepWriteMacRegister32(Handle, w.Register, w.Value);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    status = _KepSivoPollRdaSemaphore(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t rdaStatus = 0;
    uint32_t error = 0;
    status = KepReadMacRegister32(Handle, kRegRdaStatus, &rdaStatus);
    if (status == KEP_SUCCESS) {
        status = KepReadMacRegister32(Handle, kRegRdaError, &error);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t code = (error >> kRdaErrorCodeShift) & kRdaErrorCodeMask;
    bool failed = false;
    if (code != 0 || (rdaStatus & kRdaStatusError) != 0) {
        KepDebugPrint(kSivoModuleLog, "RDA access failed (error code: %d)\n", static_cast<int>(code));
        failed = true;
    }
    if ((rdaStatus & kRdaStatusBadLength) != 0) {
        KepDebugPrint(kSivoModuleLog, "RDA access failed. Bad length\n");
        failed = true;
    }
    if (failed) {
        return KEP_STATUS_RDA_TRANSACTION_FAILED;
    }
    if (!Write) {
        uint32_t low = 0;
        uint32_t high = 0;
        status = KepReadMacRegister32(Handle, kRegRdaReadLow, &low);
        if (status == KEP_SUCCESS) {
            status = KepReadMacRegister32(Handle, kRegRdaReadHigh, &high);
        }
        *Value = static_cast<uint64_t>(high) << 32 | low;
    }
    return status;
}

KEP_STATUS _KepSivoReadBitBangRegister(KEP_ADAPTER_HANDLE Handle, uint64_t *Value)
{
    LogEntry("_KepSivoReadBitBangRegister");
    if (Value == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoAccessRda(Handle, Value, false);
}

KEP_STATUS _KepSivoWriteBitBangRegister(KEP_ADAPTER_HANDLE Handle, uint64_t Value)
{
    LogEntry("_KepSivoWriteBitBangRegister");
    return _KepSivoAccessRda(Handle, &Value, true);
}

KEP_STATUS _KepSivoShiftByte(KEP_ADAPTER_HANDLE Handle, uint8_t *Byte, bool Send)
{
    LogEntry("_KepSivoShiftByte");
    return ShiftByte(Handle, kRdaLines, Byte, Send);
}

KEP_STATUS _KepW27ShiftByte(KEP_ADAPTER_HANDLE Handle, uint8_t *Byte, bool Send)
{
    LogEntry("_KepW27ShiftByte");
    return ShiftByte(Handle, kW27Lines, Byte, Send);
}

KEP_STATUS _KepSivoGenericBitBang(KEP_ADAPTER_HANDLE Handle, const uint8_t *Send, uint32_t SendCount,
                                  uint8_t *Receive, uint32_t ReceiveLength)
{
    LogEntry("_KepSivoGenericBitBang");
    if (!TransferArgumentsGood(Send, SendCount, Receive, ReceiveLength)) {
        return KEP_INVALID_PARAMETER;
    }
    (void)_KepSivoWriteBitBangRegister(Handle, kTransferStart);
    KEP_STATUS status = ShiftAll(Handle, false, Send, SendCount, Receive, ReceiveLength);
    (void)_KepSivoWriteBitBangRegister(Handle, kTransferEnd);
    return status;
}

KEP_STATUS _KepW27BitBang(KEP_ADAPTER_HANDLE Handle, const uint8_t *Send, uint32_t SendCount, uint8_t *Receive,
                          uint32_t ReceiveLength)
{
    LogEntry("_KepW27BitBang");
    if (!TransferArgumentsGood(Send, SendCount, Receive, ReceiveLength)) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = W27LinesWrite(Handle, kTransferStart);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Cound not enable bit bang\n");
        return status;
    }
    (void)ShiftAll(Handle, true, Send, SendCount, Receive, ReceiveLength);
    status = W27LinesWrite(Handle, kTransferEnd);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Cound not release CE\n");
    }
    return status;
}

KEP_STATUS _KepSivoBitBang(KEP_ADAPTER_HANDLE Handle, const uint8_t *Send, uint32_t SendCount, uint8_t *Receive,
                           uint32_t ReceiveLength)
{
    LogEntry("_KepSivoBitBang");
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return adapter->MacType == KEP_MAC_TYPE_100G_W27 ? _KepW27BitBang(Handle, Send, SendCount, Receive, ReceiveLength)
                                                     : _KepSivoGenericBitBang(Handle, Send, SendCount, Receive,
                                                                              ReceiveLength);
}
