// The base driver's own answers in driverless mode: its status byte, the
// wait until it is ready for the next NVM request, and its feature block.
#include <cstring>

#include "dorv_basedriver.h"
#include "dorv_i.h"
#include "kepadapter.h"
#include "kepdrivers.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
// The driver's status byte.
constexpr uint8_t kDriverReady = 0;
constexpr uint8_t kDriverReadActive = 1;
constexpr uint8_t kDriverWriteActive = 2;
constexpr uint8_t kDriverBusyLast = 4;
constexpr uint8_t kDriverError = 5;

KEP_STATUS QueryDriver(KEP_ADAPTER_HANDLE Handle, uint16_t Query, void *Data, uint32_t Length)
{
    auto *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(Handle);
    return _KepDorvBaseDriverRetryBusy([&] {
        return _KepOsSpecReadNvmViaBaseDriver(adapter, DORV_BD_TRANSACTION_QUERY, 0, Query, Data, Length);
    });
}
} // namespace

KEP_STATUS _KepDorvBaseDriverGetDriverStatus(KEP_ADAPTER_HANDLE Handle)
{
    if (!KEP_IS_ADAPTER_VALID(static_cast<KEP_ADAPTER_STRUCTURE *>(Handle))) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint8_t byte = 0;
    KEP_STATUS status = QueryDriver(Handle, DORV_BD_QUERY_STATUS, &byte, sizeof byte);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Reading driver status failed with error 0x%X.\n", status);
        return KEP_STATUS_IO_FAILURE;
    }
    switch (byte) {
    case kDriverReady:
        return KEP_SUCCESS;
    case kDriverReadActive:
        return KEP_STATUS_FLASH_READ_ACTIVE;
    case kDriverWriteActive:
        return KEP_STATUS_FLASH_WRITE_ACTIVE;
    case kDriverError:
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Read/write flash via Base Driver error reported by driver.\n");
        return KEP_STATUS_FLASH_AUTHENTICATION_FAILED;
    default:
        if (byte <= kDriverBusyLast) {
            return KEP_STATUS_FLASH_BUSY;
        }
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Unexpected status returned from driver.\n");
        return KEP_STATUS_IOCTL_FAILED;
    }
}

KEP_STATUS _KepDorvBaseDriverWaitForDriverReadiness(KEP_ADAPTER_HANDLE Handle, uint32_t TotalMs, uint32_t StepUs)
{
    if (!KEP_IS_ADAPTER_VALID(static_cast<KEP_ADAPTER_STRUCTURE *>(Handle))) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid adapter handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint64_t totalUs = static_cast<uint64_t>(TotalMs) * 1000u;
    if (TotalMs == 0 || StepUs == 0 || StepUs > totalUs) {
        return KEP_SUCCESS;
    }
    for (uint64_t waited = 0; waited < totalUs; waited += StepUs) {
        KEP_STATUS status = _KepDorvBaseDriverGetDriverStatus(Handle);
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Returned status from driver 0x%X.\n", status);
        if (status == KEP_SUCCESS || status == KEP_STATUS_FLASH_READ_ACTIVE ||
            status == KEP_STATUS_FLASH_WRITE_ACTIVE) {
            return KEP_SUCCESS;
        }
        if (status != KEP_STATUS_FLASH_BUSY) {
            return status;
        }
        KepDelayMicroseconds(StepUs);
    }
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepDorvBaseDriverGetDriverFeatures(KEP_ADAPTER_HANDLE Handle, void *Features, void *Size)
{
    if (!KEP_IS_ADAPTER_VALID(static_cast<KEP_ADAPTER_STRUCTURE *>(Handle))) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    auto *size = static_cast<uint32_t *>(Size);
    if (Features == nullptr || size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (*size < DORV_BD_FEATURES_SIZE) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid buffer size.\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = QueryDriver(Handle, DORV_BD_QUERY_FEATURES, Features, DORV_BD_FEATURES_SIZE);
    *size = DORV_BD_FEATURES_SIZE;
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Reading driver status failed with error 0x%X.\n", status);
        return KEP_STATUS_IO_FAILURE;
    }
    return KEP_SUCCESS;
}
