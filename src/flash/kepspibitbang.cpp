// The SPI flash commands of the bit-banged road (each one transaction of
// the family's), the wait for a program or erase to finish, and erase,
// program and read of flash ranges with their 24-bit address and page rules.
#include <cstring>

#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "kepspibitbang.h"

namespace {

constexpr uint32_t kCommandBytes = 4;
// A 0xFF byte ends an open run once the run holds more than this many bytes.
constexpr uint32_t kRunGap = 5u;
constexpr uint8_t kErased = 0xFF;

void PutCommand(uint8_t *Bytes, uint8_t Opcode, uint32_t Address)
{
    Bytes[0] = Opcode;
    Bytes[1] = static_cast<uint8_t>(Address >> 16);
    Bytes[2] = static_cast<uint8_t>(Address >> 8);
    Bytes[3] = static_cast<uint8_t>(Address);
}

KEP_STATUS Sent(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_STATUS Status, const char *Name)
{
    if (Status != KEP_SUCCESS) {
        KepDebugPrint(Road->ErrorCategory, "ERROR: Could not send command: %s\n", Name);
    }
    return Status;
}

bool AddressGood(const KEP_SPI_BIT_BANG_ROAD *Road, uint32_t Address)
{
    if (Address >= KEP_SPI_BIT_BANG_ADDRESS_LIMIT) {
        KepDebugPrint(Road->ErrorCategory, "ERROR: Invalid parameter (24-bit address expected)\n");
        return false;
    }
    return true;
}

KEP_STATUS InvalidParameter(const KEP_SPI_BIT_BANG_ROAD *Road)
{
    KepDebugPrint(Road->ErrorCategory, "ERROR: Invalid parameter\n");
    return KEP_INVALID_PARAMETER;
}

} // namespace

KEP_STATUS KepSpiBitBangSendCommandRead(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle,
                                        uint32_t Address, uint8_t *Buffer, uint32_t Length)
{
    if (Buffer == nullptr) {
        return InvalidParameter(Road);
    }
    uint8_t bytes[kCommandBytes];
    PutCommand(bytes, KEP_SPI_BIT_BANG_OP_READ, Address);
    return Sent(Road, Road->BitBang(Handle, bytes, kCommandBytes, Buffer, Length), "Read");
}

KEP_STATUS KepSpiBitBangSendCommandReadStatusRegister(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle,
                                                      uint8_t *Status)
{
    if (Status == nullptr) {
        return InvalidParameter(Road);
    }
    const uint8_t opcode = KEP_SPI_BIT_BANG_OP_READ_STATUS;
    return Sent(Road, Road->BitBang(Handle, &opcode, 1, Status, 1), "Status Register");
}

KEP_STATUS KepSpiBitBangSendCommandWriteEnable(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle)
{
    const uint8_t opcode = KEP_SPI_BIT_BANG_OP_WRITE_ENABLE;
    return Sent(Road, Road->BitBang(Handle, &opcode, 1, nullptr, 0), "Write Enable");
}

KEP_STATUS KepSpiBitBangSendCommandPageProgram(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle,
                                               uint32_t Address, const uint8_t *Data, uint32_t Length)
{
    if (Data == nullptr || Length == 0) {
        KepDebugPrint(Road->ErrorCategory, "ERROR: Invalid parameters\n");
        return KEP_INVALID_PARAMETER;
    }
    auto *bytes = static_cast<uint8_t *>(KEP_ALLOCATE(Length + kCommandBytes));
    if (bytes == nullptr) {
        KepDebugPrint(Road->ErrorCategory, "ERROR: Memory allocation failed\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    PutCommand(bytes, KEP_SPI_BIT_BANG_OP_PAGE_PROGRAM, Address);
    std::memcpy(bytes + kCommandBytes, Data, Length);
    KEP_STATUS status = Sent(Road, Road->BitBang(Handle, bytes, Length + kCommandBytes, nullptr, 0), "Page program");
    KEP_FREE(bytes);
    return status;
}

KEP_STATUS KepSpiBitBangSendCommandSubsectorErase(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle,
                                                  uint32_t Address)
{
    uint8_t bytes[kCommandBytes];
    PutCommand(bytes, KEP_SPI_BIT_BANG_OP_SUBSECTOR_ERASE, Address);
    return Sent(Road, Road->BitBang(Handle, bytes, kCommandBytes, nullptr, 0), "Subsector erase");
}

KEP_STATUS KepSpiBitBangSendCommandBulkErase(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle)
{
    const uint8_t opcode = KEP_SPI_BIT_BANG_OP_BULK_ERASE;
    return Sent(Road, Road->BitBang(Handle, &opcode, 1, nullptr, 0), "Bulk Erase");
}

KEP_STATUS KepSpiBitBangWaitWriteInProgress(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle)
{
    for (uint32_t poll = 0; poll < KEP_SPI_BIT_BANG_STATUS_POLLS; poll++) {
        uint8_t value = 0;
        KEP_STATUS status = Road->SendCommandReadStatusRegister(Handle, &value);
        if (status != KEP_SUCCESS || (value & KEP_SPI_BIT_BANG_STATUS_WIP) == 0) {
            return status;
        }
        KepDelayMicroseconds(KEP_SPI_BIT_BANG_STATUS_POLL_US);
    }
    KepDebugPrint(Road->ErrorCategory, "ERROR: Timeout\n");
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS KepSpiBitBangErase(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle, uint32_t Address,
                              uint32_t Size)
{
    if (!AddressGood(Road, Address)) {
        return KEP_INVALID_PARAMETER;
    }
    if (Address % KEP_SPI_BIT_BANG_SUBSECTOR_SIZE != 0) {
        KepDebugPrint(Road->ErrorCategory, "ERROR: Invalid parameter (address must be aligned to 4KB)\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(Road->ErrorCategory, "ERROR: Failed to getting Flash Size\n");
        return status;
    }
    if (Size <= KEP_SPI_BIT_BANG_SUBSECTOR_SIZE) {
        status = Road->SendCommandWriteEnable(Handle);
        if (status == KEP_SUCCESS) {
            status = Road->SendCommandSubsectorErase(Handle, Address);
        }
    } else if (Size == flashSize) {
        status = Road->SendCommandWriteEnable(Handle);
        if (status == KEP_SUCCESS) {
            status = Road->SendCommandBulkErase(Handle);
        }
    } else {
        KepDebugPrint(Road->ErrorCategory,
                      "ERROR: Only size lesser than a page or equals to Flash size is supported\n");
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    return Road->WaitWriteInProgress(Handle);
}

KEP_STATUS KepSpiBitBangProgramBuffer(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle, uint32_t Address,
                                      const uint8_t *Data, uint32_t Length)
{
    if (Data == nullptr) {
        return InvalidParameter(Road);
    }
    KEP_STATUS status = Road->SendCommandWriteEnable(Handle);
    if (status == KEP_SUCCESS) {
        status = Road->SendCommandPageProgram(Handle, Address, Data, Length);
    }
    if (status == KEP_SUCCESS) {
        status = Road->WaitWriteInProgress(Handle);
    }
    return status;
}

KEP_STATUS KepSpiBitBangProgramBlank(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle, uint32_t Address,
                                     const uint8_t *Data, uint32_t Length)
{
    if (Data == nullptr || Length == 0 || Length > KEP_SPI_BIT_BANG_PAGE_SIZE) {
        return InvalidParameter(Road);
    }
    if (!AddressGood(Road, Address)) {
        return KEP_INVALID_PARAMETER;
    }
    if (Address / KEP_SPI_BIT_BANG_PAGE_SIZE != (Address + Length - 1) / KEP_SPI_BIT_BANG_PAGE_SIZE) {
        KepDebugPrint(Road->ErrorCategory, "ERROR: Invalid parameter (range crosses page bundaries)\n");
        return KEP_INVALID_PARAMETER;
    }
    bool open = false;
    uint32_t start = 0;
    for (uint32_t i = 0; i < Length; i++) {
        if (!open) {
            open = Data[i] != kErased;
            start = i;
            continue;
        }
        if (Data[i] == kErased && i - start > kRunGap) {
            KEP_STATUS status = Road->ProgramBuffer(Handle, Address + start, Data + start, i - start);
            if (status != KEP_SUCCESS) {
                return status;
            }
            open = false;
        }
    }
    if (open) {
        return Road->ProgramBuffer(Handle, Address + start, Data + start, Length - start);
    }
    return KEP_SUCCESS;
}

KEP_STATUS KepSpiBitBangRead(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle, uint32_t Address,
                             uint8_t *Buffer, uint32_t Length)
{
    if (Buffer == nullptr) {
        return InvalidParameter(Road);
    }
    if (!AddressGood(Road, Address)) {
        return KEP_INVALID_PARAMETER;
    }
    return Road->SendCommandRead(Handle, Address, Buffer, Length);
}
