// NVM requests through the base drivers: the transaction bits of the
// configuration word, the request record, callback 19 in 4096-byte chunks
// with the post-reset reconfiguration wait, the legacy ethtool ioctl, and
// the thin read, write, erase and admin-queue forms built on them.
#include <cerrno>
#include <cstring>
#include <vector>

#include "esxinbasedriver_i.h"
#include "esxinbasedriverrecord_i.h"
#include "kep_platform.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"

namespace {

constexpr uint32_t kDebugNvm = KEP_DEBUG_OS | KEP_DEBUG_FLASH;

// NVM request record (the ethtool EEPROM request layout).
constexpr uint32_t kRequestCommandOffset = 0;
constexpr uint32_t kRequestConfigurationOffset = 4;
constexpr uint32_t kRequestOffsetOffset = 8;
constexpr uint32_t kRequestLengthOffset = 12;
constexpr uint32_t kRequestDataOffset = 16;

// Callback 19 record.
constexpr uint32_t kRecordCommandOffset = 4;
constexpr uint32_t kRecordConfigurationOffset = 8;
constexpr uint32_t kRecordOffsetOffset = 12;
constexpr uint32_t kRecordLengthOffset = 16;
constexpr uint32_t kRecordDataOffset = 20;

// Legacy interface request: data pointer at bytes 16-23.
constexpr uint32_t kIfreqDataOffset = 16;

// Transaction types of the forms of this file.
constexpr uint32_t kTypeStandAlone = 3;
constexpr uint32_t kTypeErase = 5;
constexpr uint32_t kTypeAqEvent = 6;
constexpr uint32_t kTypeAqCommand = 7;

constexpr uint32_t kCodeOpen = 0x100;
constexpr uint32_t kCodeClose = 0x200;

uint8_t g_readOpen = 0;
uint8_t g_writeOpen = 0;

uint32_t ConfigurationWord(const KEP_ADAPTER_STRUCTURE *adapter, uint32_t flags, uint32_t code, uint32_t module)
{
    return (static_cast<uint32_t>(adapter->DeviceId) << 16) | ((flags & 0x3u) << 12) | (code & 0xF00u) |
           (module & 0xFFu);
}

// Hands the whole request to a legacy driver through the ethtool ioctl.
KEP_STATUS SendLegacyRequest(const KEP_ADAPTER_STRUCTURE *adapter, uint8_t *request, KEP_STATUS failure)
{
    uint8_t ifreq[KEP_BD_LEGACY_IFREQ_SIZE] = {};
    KepPutLe64(ifreq + kIfreqDataOffset, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(request)));
    errno = 0;
    if (KepPlatDeviceIoctl(adapter->BaseDriverDescriptor, KEP_BD_LEGACY_NVM_IOCTL, ifreq) < 0) {
        return _KepOsSpecMapErrnoToStatus(errno, failure);
    }
    return KEP_SUCCESS;
}

// One NVM request in either direction; Data is read into (read) or taken
// from (write, may be null).
KEP_STATUS NvmRequest(KEP_ADAPTER_STRUCTURE *adapter, bool write, uint32_t type, uint32_t flags, uint32_t module,
                      uint32_t offset, uint8_t *readData, const uint8_t *writeData, uint32_t length)
{
    if (!KEP_IS_ADAPTER_VALID(adapter)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (adapter->BaseDriverDescriptor < 0) {
        KepDebugPrint(kDebugNvm, "Error: Invalid driver file descriptor.\n");
        return KEP_STATUS_INVALID_DRIVER_HANDLE;
    }
    if (length > 0xFFFFFFFFu - KEP_BD_NVM_REQUEST_HEADER_SIZE) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t *request = static_cast<uint8_t *>(KEP_ALLOCATE(length + KEP_BD_NVM_REQUEST_HEADER_SIZE));
    if (request == nullptr) {
        KepDebugPrint(kDebugNvm, "Error: Can not allocate memory for IOCTL call structure.\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    uint8_t *openFlag = write ? &g_writeOpen : &g_readOpen;
    const uint32_t code = _KepGetNvmTransactionCommandBits(type, openFlag);
    if (code == KEP_NVM_TRANSACTION_REFUSED) {
        KepDebugPrint(kDebugNvm, "Error: Wrong IOCTL transaction type for current state.\n");
        KEP_FREE(request);
        return KEP_INVALID_PARAMETER;
    }
    KepPutLe32(request + kRequestCommandOffset, write ? KEP_BD_NVM_COMMAND_WRITE : KEP_BD_NVM_COMMAND_READ);
    KepPutLe32(request + kRequestConfigurationOffset, ConfigurationWord(adapter, write ? flags : 0, code, module));
    KepPutLe32(request + kRequestOffsetOffset, offset);
    KepPutLe32(request + kRequestLengthOffset, length);
    if (write && writeData != nullptr && type != kTypeErase) {
        std::memcpy(request + kRequestDataOffset, writeData, length);
    }

    KEP_STATUS status;
    errno = 0;
    if (KepLocationIsNative(&adapter->DeviceLocation)) {
        KEP_OS_CONTEXT *context = adapter->OsContext;
        status = _KepOsSpecInvokeNvmAccessBaseDriverMethod(context == nullptr ? nullptr : context->BaseDriverInterface,
                                                          context == nullptr ? 0 : context->NativeDeviceHandle,
                                                          request);
    } else {
        status =
            SendLegacyRequest(adapter, request, write ? KEP_STATUS_FLASH_WRITE_FAILED : KEP_STATUS_FLASH_READ_FAILED);
    }

    if (status == KEP_SUCCESS) {
        if (!write && readData != nullptr) {
            std::memcpy(readData, request + kRequestDataOffset, length);
        }
        KEP_FREE(request);
        return KEP_SUCCESS;
    }
    if (write) {
        KepDebugPrint(kDebugNvm, "Error %d: Cannot write NVM via Base Driver, module %d, offset 0x%X, data length %d.\n",
                      errno, module, offset, length);
    } else {
        KepDebugPrint(kDebugNvm,
                      "Error %d: Cannot read from NVM via Base Driver, module %d, offset 0x%X, data length %d.\n",
                      errno, module, offset, length);
    }
    if (code == kCodeOpen) {
        *openFlag = 0;
    }
    if (write && code == kCodeClose && status == KEP_STATUS_FLASH_BUSY) {
        // Repeating the call sends the last block again inside the open transaction.
        *openFlag = 1;
    }
    KEP_FREE(request);
    return status;
}

void LogInvokeError(int result, const uint8_t *record, int32_t requestStatus, KEP_STATUS status)
{
    KepDebugPrint(kDebugNvm,
                  "Error while invoking NVM access method: Result = %d, Command = %u, Configuration = 0x%X, Offset = "
                  "0x%X, Length = %u, Status = %d (%s)\n",
                  result, KepGetLe32(record + kRecordCommandOffset), KepGetLe32(record + kRecordConfigurationOffset),
                  KepGetLe32(record + kRecordOffsetOffset), KepGetLe32(record + kRecordLengthOffset), requestStatus,
                  KepGetStatusCodeTextOrEmpty(status));
}

} // namespace

uint8_t *_KepOsSpecGetNvmOpenFlag(bool Write) { return Write ? &g_writeOpen : &g_readOpen; }

uint32_t _KepGetNvmTransactionCommandBits(uint32_t Type, uint8_t *OpenFlag)
{
    switch (Type) {
    case 0:
    case 1:
        if (OpenFlag == nullptr) {
            return KEP_NVM_TRANSACTION_REFUSED;
        }
        if (*OpenFlag != 0) {
            return 0x000;
        }
        *OpenFlag = 1;
        return 0x100;
    case 2:
        if (OpenFlag == nullptr) {
            return KEP_NVM_TRANSACTION_REFUSED;
        }
        {
            const uint32_t code = *OpenFlag != 0 ? 0x200 : 0x300;
            *OpenFlag = 0;
            return code;
        }
    case 3:
    case 5:
        if (OpenFlag == nullptr || *OpenFlag != 0) {
            return KEP_NVM_TRANSACTION_REFUSED;
        }
        return Type == 3 ? 0x300 : 0x400;
    case 4:
        if (OpenFlag == nullptr) {
            return KEP_NVM_TRANSACTION_REFUSED;
        }
        *OpenFlag = 0;
        return 0xA00;
    case 6:
        return 0xE00;
    case 7:
    case 8:
        return 0xF00;
    case 9:
        return 0x100;
    default:
        return KEP_NVM_TRANSACTION_REFUSED;
    }
}

KEP_STATUS _KepOsSpecMapErrnoToStatus(int Errno, KEP_STATUS Default)
{
    switch (Errno) {
    case EPERM:
    case EACCES:
        return KEP_STATUS_FLASH_REGION_PROTECTED;
    case ESRCH:
        return KEP_STATUS_NOT_IMPLEMENTED;
    case EBADF:
    case ENOTTY:
        return KEP_STATUS_INVALID_DRIVER_HANDLE;
    case EAGAIN:
    case EBUSY:
        return KEP_STATUS_FLASH_BUSY;
    case ENOMEM:
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    case EFAULT:
        return Default;
    case EINVAL:
        return KEP_INVALID_PARAMETER;
    default:
        return KEP_STATUS_IO_DRIVER_CALL_FAILED;
    }
}

KEP_STATUS _KepOsSpecInvokeNvmAccessBaseDriverMethod(KEP_BASE_DRIVER_INTERFACE *Interface, uint64_t DeviceHandle,
                                                     uint8_t *Request)
{
    if (Interface == nullptr) {
        KepDebugPrint(kDebugNvm,
                      "_KepOsSpecInvokeNvmAccessBaseDriverMethod: Interface is NULL (probably it wasn't opened)\n");
        return KEP_STATUS_BASE_DRIVER_NOT_CONNECTED;
    }
    if (Interface->Handle == 0) {
        KepDebugPrint(kDebugNvm, "_KepOsSpecInvokeNvmAccessBaseDriverMethod: Interface->Handle is NULL (probably it "
                                 "wasn't opened)\n");
        return KEP_STATUS_BASE_DRIVER_NOT_CONNECTED;
    }
    if (Request == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t requestOffset = KepGetLe32(Request + kRequestOffsetOffset);
    const uint32_t requestLength = KepGetLe32(Request + kRequestLengthOffset);
    uint8_t *data = Request + kRequestDataOffset;

    std::vector<uint8_t> record(KEP_BD_NVM_RECORD_SIZE, 0);
    KepPutLe32(record.data() + kRecordCommandOffset, KepGetLe32(Request + kRequestCommandOffset));
    KepPutLe32(record.data() + kRecordConfigurationOffset, KepGetLe32(Request + kRequestConfigurationOffset));

    uint32_t done = 0;
    while (done < requestLength) {
        const uint32_t left = requestLength - done;
        const uint32_t chunk = left < KEP_BD_NVM_CHUNK_SIZE ? left : KEP_BD_NVM_CHUNK_SIZE;
        uint32_t handled = 0;
        for (uint32_t attempt = 1;; attempt++) {
            KepPutLe32(record.data() + kRecordOffsetOffset, requestOffset + done);
            KepPutLe32(record.data() + kRecordLengthOffset, chunk);
            std::memcpy(record.data() + kRecordDataOffset, data + done, chunk);
            int32_t requestStatus = 0;
            int result = _KepOsSpecInvokeBaseDriverCallback(Interface, DeviceHandle, KEP_BD_CALLBACK_NVM,
                                                            record.data(), KEP_BD_NVM_RECORD_SIZE, &requestStatus);
            handled = KepGetLe32(record.data() + kRecordLengthOffset);
            // A driver that claims more than the chunk would run the transfer
            // past the request; it is treated like one that handled nothing.
            if (result != 0 || handled == 0 || handled > chunk) {
                LogInvokeError(result, record.data(), requestStatus, KEP_STATUS_IOCTL_FAILED);
                return KEP_STATUS_IOCTL_FAILED;
            }
            if (requestStatus == 0) {
                std::memcpy(data + done, record.data() + kRecordDataOffset, chunk);
                break;
            }
            if (requestStatus == KEP_BD_NVM_STATUS_RECONFIGURING) {
                if (attempt >= KEP_BD_NVM_RECONFIGURATION_ATTEMPTS) {
                    KepDebugPrint(kDebugNvm, "OS driver has not completed post-reset reconfiguration process\n");
                    return KEP_STATUS_POST_RESET_RECONFIGURATION;
                }
                KepDelayMilliseconds(KEP_BD_NVM_RECONFIGURATION_WAIT_MS);
                KepDebugPrint(kDebugNvm, "OS driver post-reset reconfiguration is in progress\n");
                continue;
            }
            KEP_STATUS status = _KepOsSpecMapErrnoToStatus(-requestStatus, KEP_STATUS_IOCTL_FAILED);
            LogInvokeError(result, record.data(), requestStatus, status);
            return status;
        }
        done += handled;
    }
    return KEP_SUCCESS;
}

// ---- Requests and thin forms ----------------------------------------------------

KEP_STATUS _KepOsSpecReadNvmViaBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Type, uint32_t Module,
                                          uint32_t Offset, void *Data, uint32_t Length)
{
    return NvmRequest(Adapter, false, Type, 0, Module, Offset, static_cast<uint8_t *>(Data), nullptr, Length);
}

KEP_STATUS _KepOsSpecWriteNvmViaBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Type, uint32_t Flags,
                                           uint32_t Module, uint32_t Offset, const void *Data, uint32_t Length)
{
    return NvmRequest(Adapter, true, Type, Flags, Module, Offset, nullptr, static_cast<const uint8_t *>(Data),
                      Length);
}

KEP_STATUS _KepBaseDriverReadNvm(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Module, uint32_t Offset, void *Data,
                                 uint32_t Length)
{
    return _KepOsSpecReadNvmViaBaseDriver(Adapter, kTypeStandAlone, Module, Offset, Data, Length);
}

KEP_STATUS _KepBaseDriverReadEeprom16(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Word, uint16_t *Data)
{
    if (Data == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t bytes[2] = {};
    KEP_STATUS status = _KepOsSpecReadNvmViaBaseDriver(Adapter, kTypeStandAlone, 0, Word * 2, bytes, 2);
    if (status == KEP_SUCCESS) {
        *Data = KepGetLe16(bytes);
    }
    return status;
}

KEP_STATUS _KepBaseDriverReadAqDescriptor(KEP_ADAPTER_STRUCTURE *Adapter, uint16_t Opcode, void *Data,
                                          uint32_t Length)
{
    return _KepOsSpecReadNvmViaBaseDriver(Adapter, Opcode == 0 ? kTypeAqCommand : kTypeAqEvent, 0, Opcode, Data,
                                          Length);
}

KEP_STATUS _KepBaseDriverSendAqCommand(KEP_ADAPTER_STRUCTURE *Adapter, uint16_t Opcode, const void *Data,
                                       uint32_t Length)
{
    return _KepOsSpecWriteNvmViaBaseDriver(Adapter, kTypeAqCommand, 0, 0, Opcode, Data, Length);
}

KEP_STATUS _KepBaseDriverWriteEeprom16(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Type, uint32_t Word,
                                       const uint16_t *Data)
{
    uint8_t bytes[2] = {};
    if (Data != nullptr) {
        KepPutLe16(bytes, *Data);
    }
    return _KepOsSpecWriteNvmViaBaseDriver(Adapter, Type, 0, 0, Word * 2, Data == nullptr ? nullptr : bytes,
                                           Data == nullptr ? 1 : 2);
}

KEP_STATUS _KepBaseDriverEraseNvmModule(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Module, uint32_t Length)
{
    return _KepOsSpecWriteNvmViaBaseDriver(Adapter, kTypeErase, 0, Module, 0, nullptr, Length);
}
