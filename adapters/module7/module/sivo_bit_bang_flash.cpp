// The SPI flash commands sent over the bit-banged lines of a 100-gigabit
// adapter (read, write enable, page program, subsector and bulk erase,
// status), the wait for a program or erase to finish, and erase, program
// and read of flash ranges with their 24-bit address and page rules.
#include <cstring>

#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "sivo_bit_bang.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint8_t kOpRead = 0x03;
constexpr uint8_t kOpWriteEnable = 0x06;
constexpr uint8_t kOpPageProgram = 0x02;
constexpr uint8_t kOpSubsectorErase = 0x20;
constexpr uint8_t kOpBulkErase = 0x60;
constexpr uint8_t kOpReadStatus = 0x05;
constexpr uint8_t kStatusWriteInProgress = 0x01;
constexpr uint32_t kCommandBytes = 4;
constexpr uint32_t kStatusPolls = 12666667u;
constexpr uint32_t kStatusPollDelayUs = 18u;
// A run of 0xFF bytes inside a span shorter than this stays in the span.
constexpr uint32_t kSpanGap = 5u;

void LogEntry(const char *Name) { KepDebugPrint(kSivoModuleLog, "Entering %s\n", Name); }

void PutCommand(uint8_t *Bytes, uint8_t Opcode, uint32_t Address)
{
    Bytes[0] = Opcode;
    Bytes[1] = static_cast<uint8_t>(Address >> 16);
    Bytes[2] = static_cast<uint8_t>(Address >> 8);
    Bytes[3] = static_cast<uint8_t>(Address);
}

KEP_STATUS Sent(KEP_STATUS Status, const char *Name)
{
    if (Status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not send command: %s\n", Name);
    }
    return Status;
}

bool AddressGood(uint32_t Address)
{
    if (Address >= SIVO_BIT_BANG_ADDRESS_LIMIT) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter (24-bit address expected)\n");
        return false;
    }
    return true;
}

} // namespace

KEP_STATUS _KepSivoBitBangSendCommandRead(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t *Buffer,
                                          uint32_t Length)
{
    LogEntry("_KepSivoBitBangSendCommandRead");
    uint8_t bytes[kCommandBytes];
    PutCommand(bytes, kOpRead, Address);
    return Sent(_KepSivoBitBang(Handle, bytes, kCommandBytes, Buffer, Length), "Read");
}

KEP_STATUS _KepSivoBitBangSendCommandWriteEnable(KEP_ADAPTER_HANDLE Handle)
{
    LogEntry("_KepSivoBitBangSendCommandWriteEnable");
    const uint8_t opcode = kOpWriteEnable;
    return Sent(_KepSivoBitBang(Handle, &opcode, 1, nullptr, 0), "Write Enable");
}

KEP_STATUS _KepSivoBitBangSendCommandPageProgram(KEP_ADAPTER_HANDLE Handle, uint32_t Address, const uint8_t *Data,
                                                 uint32_t Length)
{
    LogEntry("_KepSivoBitBangSendCommandPageProgram");
    if (Data == nullptr || Length == 0) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameters\n");
        return KEP_INVALID_PARAMETER;
    }
    auto *bytes = static_cast<uint8_t *>(KEP_ALLOCATE(Length + kCommandBytes));
    if (bytes == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Memory allocation failed\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    PutCommand(bytes, kOpPageProgram, Address);
    std::memcpy(bytes + kCommandBytes, Data, Length);
    KEP_STATUS status = Sent(_KepSivoBitBang(Handle, bytes, Length + kCommandBytes, nullptr, 0), "Page program");
    KEP_FREE(bytes);
    return status;
}

KEP_STATUS _KepSivoBitBangSendCommandSubsectorErase(KEP_ADAPTER_HANDLE Handle, uint32_t Address)
{
    LogEntry("_KepSivoBitBangSendCommandSubsectorErase");
    uint8_t bytes[kCommandBytes];
    PutCommand(bytes, kOpSubsectorErase, Address);
    return Sent(_KepSivoBitBang(Handle, bytes, kCommandBytes, nullptr, 0), "Subsector erase");
}

KEP_STATUS _KepSivoBitBangSendCommandBulkErase(KEP_ADAPTER_HANDLE Handle)
{
    LogEntry("_KepSivoBitBangSendCommandBulkErase");
    const uint8_t opcode = kOpBulkErase;
    return Sent(_KepSivoBitBang(Handle, &opcode, 1, nullptr, 0), "Bulk Erase");
}

KEP_STATUS _KepSivoBitBangSendCommandReadStatusRegister(KEP_ADAPTER_HANDLE Handle, uint8_t *Status)
{
    LogEntry("_KepSivoBitBangSendCommandReadStatusRegister");
    const uint8_t opcode = kOpReadStatus;
    return Sent(_KepSivoBitBang(Handle, &opcode, 1, Status, 1), "Status Register");
}

KEP_STATUS _KepSivoBitBangWaitWriteInProgress(KEP_ADAPTER_HANDLE Handle)
{
    LogEntry("_KepSivoBitBangWaitWriteInProgress");
    for (uint32_t poll = 0; poll < kStatusPolls; poll++) {
        uint8_t value = 0;
        KEP_STATUS status = _KepSivoBitBangSendCommandReadStatusRegister(Handle, &value);
        if (status != KEP_SUCCESS || (value & kStatusWriteInProgress) == 0) {
            return status;
        }
        KepDelayMicroseconds(kStatusPollDelayUs);
    }
    KepDebugPrint(kSivoModuleLog, "ERROR: Timeout\n");
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepSivoBitBangErase(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Size)
{
    LogEntry("_KepSivoBitBangErase");
    if (!AddressGood(Address)) {
        return KEP_INVALID_PARAMETER;
    }
    if (Address % SIVO_BIT_BANG_SUBSECTOR_SIZE != 0) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter (address must be aligned to 4KB)\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to getting Flash Size\n");
        return status;
    }
    if (Size <= SIVO_BIT_BANG_SUBSECTOR_SIZE) {
        status = _KepSivoBitBangSendCommandWriteEnable(Handle);
        if (status == KEP_SUCCESS) {
            status = _KepSivoBitBangSendCommandSubsectorErase(Handle, Address);
        }
    } else if (Size == flashSize) {
        status = _KepSivoBitBangSendCommandWriteEnable(Handle);
        if (status == KEP_SUCCESS) {
            status = _KepSivoBitBangSendCommandBulkErase(Handle);
        }
    } else {
        KepDebugPrint(kSivoModuleLog, "ERROR: Only size lesser than a page or equals to Flash size is supported\n");
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _KepSivoBitBangWaitWriteInProgress(Handle);
}

KEP_STATUS _KepSivoBitBangProgramBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Address, const uint8_t *Data,
                                        uint32_t Length)
{
    LogEntry("_KepSivoBitBangProgramBuffer");
    if (Data == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepSivoBitBangSendCommandWriteEnable(Handle);
    if (status == KEP_SUCCESS) {
        status = _KepSivoBitBangSendCommandPageProgram(Handle, Address, Data, Length);
    }
    if (status == KEP_SUCCESS) {
        status = _KepSivoBitBangWaitWriteInProgress(Handle);
    }
    return status;
}

KEP_STATUS _KepSivoBitBangProgramBlank(KEP_ADAPTER_HANDLE Handle, uint32_t Address, const uint8_t *Data,
                                       uint32_t Length)
{
    LogEntry("_KepSivoBitBangProgramBlank");
    if (Data == nullptr || Length == 0 || Length > SIVO_BIT_BANG_PAGE_SIZE) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    if (!AddressGood(Address)) {
        return KEP_INVALID_PARAMETER;
    }
    if (Address / SIVO_BIT_BANG_PAGE_SIZE != (Address + Length - 1) / SIVO_BIT_BANG_PAGE_SIZE) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter (range crosses page bundaries)\n");
        return KEP_INVALID_PARAMETER;
    }
    bool open = false;
    uint32_t start = 0;
    for (uint32_t i = 0; i < Length; i++) {
        if (!open) {
            open = Data[i] != 0xFF;
            start = i;
            continue;
        }
        if (Data[i] == 0xFF && i - start > kSpanGap) {
            KEP_STATUS status = _KepSivoBitBangProgramBuffer(Handle, Address + start, Data + start, i - start);
            if (status != KEP_SUCCESS) {
                return status;
            }
            open = false;
        }
    }
    if (open) {
        return _KepSivoBitBangProgramBuffer(Handle, Address + start, Data + start, Length - start);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoBitBangRead(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t *Buffer, uint32_t Length)
{
    LogEntry("_KepSivoBitBangRead");
    if (Buffer == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    if (!AddressGood(Address)) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoBitBangSendCommandRead(Handle, Address, Buffer, Length);
}
