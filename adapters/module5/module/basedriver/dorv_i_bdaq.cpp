// One admin command through the host's base driver (driverless mode): the
// descriptor and its data go to the driver as one block, and the write-back
// or, for an NVM write, the completion event comes back the same way.
#include <cstring>

#include "dorv_basedriver.h"
#include "dorv_i.h"
#include "kepadapter.h"
#include "kepbytes.h"
#include "kepdrivers.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_memory.h"

namespace {
// The base driver's own busy answers on the admin channel: 4000 waits of 5 ms.
constexpr uint32_t kAqBusyRetries = 4000;
constexpr uint32_t kAqBusyWaitMs = 5;
constexpr uint32_t kReadyBeforeMs = 4000;
constexpr uint32_t kReadyBeforeStepUs = 20000;
constexpr uint32_t kReadyAfterWriteMs = 180000;
constexpr uint32_t kReadyAfterWriteStepUs = 100000;

template <typename Request> KEP_STATUS RetryAqBusy(Request &&Send)
{
    return _KepDorvBaseDriverRetryBusyEvery(kAqBusyRetries, kAqBusyWaitMs * 1000u, Send);
}

KEP_STATUS ReadDescriptor(KEP_ADAPTER_STRUCTURE *adapter, uint16_t opcode, uint8_t *block, uint32_t length)
{
    return RetryAqBusy([&] { return _KepBaseDriverReadAqDescriptor(adapter, opcode, block, length); });
}
} // namespace

KEP_STATUS _KepDorvBaseDriverGetDescriptor(KEP_ADAPTER_HANDLE Handle, uint16_t Opcode, uint32_t Kind, uint8_t *Block,
                                           uint32_t *Length)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (Block == nullptr || Length == nullptr || *Length < KEP_ADMINQ_DESCRIPTOR_SIZE) {
        return KEP_INVALID_PARAMETER;
    }
    auto *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(Handle);
    const uint16_t readOpcode = Kind == DORV_BD_DESCRIPTOR_EVENT ? Opcode : 0;
    KEP_STATUS status = ReadDescriptor(adapter, readOpcode, Block, KEP_ADMINQ_DESCRIPTOR_SIZE);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error - Can't read write-back AQ descriptor via Base Driver.\n");
        return status;
    }
    const auto *descriptor = reinterpret_cast<const KEP_ADMINQ_DESCRIPTOR *>(Block);
    if (KepAdminQGetOpcode(descriptor) != Opcode) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "Error - received opcode with descriptor doesn't mach sent AQ command opcode.\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    const uint32_t dataLength = KepAdminQGetDataLength(descriptor);
    if (dataLength == 0) {
        *Length = KEP_ADMINQ_DESCRIPTOR_SIZE;
        return KEP_SUCCESS;
    }
    const uint32_t needed = dataLength + KEP_ADMINQ_DESCRIPTOR_SIZE;
    if (*Length < needed) {
        *Length = needed;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                  "Get AQ command 0x%04X writeback or event descriptor via Base Driver, data length: 0x%d.\n", Opcode,
                  dataLength);
    status = ReadDescriptor(adapter, readOpcode, Block, needed);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error - Can't read write-back AQ descriptor with data via Base Driver.\n");
        return status;
    }
    *Length = needed;
    return KepAdminQGetReturnValue(descriptor) != 0 ? KEP_STATUS_ADMINQ_COMMAND_FAILED : KEP_SUCCESS;
}

KEP_STATUS _KepDorvBaseDriverExecuteAqCommand(KEP_ADAPTER_HANDLE Handle, KEP_ADMINQ_DESCRIPTOR *Descriptor,
                                              void *Buffer, uint32_t *Length, bool IsNvmWrite)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    const uint32_t dataLength = Length == nullptr ? 0 : *Length;
    if (Descriptor == nullptr || (dataLength != 0 && Buffer == nullptr) ||
        dataLength > KEP_ADMINQ_MAX_BUFFER_SIZE) {
        return KEP_INVALID_PARAMETER;
    }
    auto *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(Handle);
    KepAdminQSetDataLength(Descriptor, static_cast<uint16_t>(dataLength));
    const uint32_t blockLength = KEP_ADMINQ_DESCRIPTOR_SIZE + dataLength;
    auto *block = static_cast<uint8_t *>(KEP_ALLOCATE(blockLength));
    if (block == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error - Can't allocate memory for AQ descriptor buffer for communication "
                                         "with Base Driver.\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    std::memcpy(block, Descriptor->Bytes, KEP_ADMINQ_DESCRIPTOR_SIZE);
    if (dataLength != 0) {
        std::memcpy(block + KEP_ADMINQ_DESCRIPTOR_SIZE, Buffer, dataLength);
    }
    KEP_STATUS status = _KepDorvBaseDriverWaitForDriverReadiness(Handle, kReadyBeforeMs, kReadyBeforeStepUs);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error - previous operation was not completed.\n");
        KEP_FREE(block);
        return status;
    }
    const uint16_t opcode = KepAdminQGetOpcode(Descriptor);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Send AQ command 0x%04X via Base Driver, data length: 0x%d.\n", opcode,
                  dataLength);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "        params  [0,1]    0x%08X  0x%08X\n",
                  KepAdminQGetParameter32(Descriptor, 0), KepAdminQGetParameter32(Descriptor, 4));
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "        address [l,h]    0x%08X  0x%08X\n",
                  KepAdminQGetParameter32(Descriptor, 12), KepAdminQGetParameter32(Descriptor, 8));
    const KEP_STATUS sendStatus = RetryAqBusy(
        [&] { return _KepBaseDriverSendAqCommand(adapter, IsNvmWrite ? opcode : 0, block, blockLength); });
    if (sendStatus != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error - Can't execute AQ command via Base Driver.\n");
    }
    uint32_t readLength = blockLength;
    KEP_STATUS readStatus;
    if (IsNvmWrite && sendStatus == KEP_SUCCESS) {
        readStatus = _KepDorvBaseDriverWaitForDriverReadiness(Handle, kReadyAfterWriteMs, kReadyAfterWriteStepUs);
        if (readStatus != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error - previous operation was not completed.\n");
        } else {
            readStatus = _KepDorvBaseDriverGetDescriptor(Handle, opcode, DORV_BD_DESCRIPTOR_EVENT, block, &readLength);
        }
    } else {
        readStatus = _KepDorvBaseDriverGetDescriptor(Handle, opcode, DORV_BD_DESCRIPTOR_WRITE_BACK, block, &readLength);
    }
    if (readStatus == KEP_SUCCESS || readStatus == KEP_STATUS_ADMINQ_COMMAND_FAILED) {
        const uint32_t returned = readLength - KEP_ADMINQ_DESCRIPTOR_SIZE;
        std::memcpy(Descriptor->Bytes, block, KEP_ADMINQ_DESCRIPTOR_SIZE);
        if (Length != nullptr) {
            *Length = returned;
        }
        if (returned != 0 && Buffer != nullptr) {
            std::memcpy(Buffer, block + KEP_ADMINQ_DESCRIPTOR_SIZE, returned < dataLength ? returned : dataLength);
        }
    }
    KEP_FREE(block);
    return sendStatus != KEP_SUCCESS ? sendStatus : readStatus;
}
