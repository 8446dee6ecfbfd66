// 32-bit register access behind the controller's on-chip sideband bus
// (second generation): a command/status register and a data register.
#include "dorv_i.h"
#include "dorv_i_i2c.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kCommand = 0xBE708u;
constexpr uint32_t kData = 0xBE70Cu;
constexpr uint32_t kBusy = 1u << 31;
constexpr uint32_t kErrors = 0x3u << 18;
constexpr uint32_t kPortShift = 16;
constexpr uint32_t kDestinationShift = 28;
constexpr uint32_t kMaxDestination = 7;
constexpr uint32_t kMaxOffset = 0xFFFF;
constexpr uint32_t kPolls = 1000;
constexpr uint32_t kPollUs = 10;

KEP_STATUS WaitIdle(KEP_ADAPTER_HANDLE Handle, uint32_t *Last)
{
    for (uint32_t i = 0; i < kPolls; i++) {
        uint32_t value = 0;
        if (KepReadMacRegister32(Handle, kCommand, &value) == KEP_SUCCESS && (value & kBusy) == 0) {
            *Last = value;
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(kPollUs);
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: timeout on SB KWBX\n");
    return KEP_STATUS_KWBX_ACCESS_FAILED;
}

uint32_t CommandOf(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Destination)
{
    return Offset | (_KepDorvGetPortNumber(Handle) & 1u) << kPortShift | Destination << kDestinationShift;
}
} // namespace

KEP_STATUS _KepDorvReadSidebandBusRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Destination,
                                           uint32_t *Value)
{
    if (Destination > kMaxDestination || Offset > kMaxOffset || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t last = 0;
    KEP_STATUS status = WaitIdle(Handle, &last);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = KepWriteMacRegister32(Handle, kCommand, CommandOf(Handle, Offset, Destination));
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = WaitIdle(Handle, &last);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((last & kErrors) != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: register read through SB KWBX failed");
        return KEP_STATUS_KWBX_ACCESS_FAILED;
    }
    (void)KepReadMacRegister32(Handle, kData, Value);
    return status;
}

KEP_STATUS _KepDorvWriteSidebandBusRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Destination,
                                            uint32_t Value)
{
    if (Destination > kMaxDestination || Offset > kMaxOffset) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t last = 0;
    KEP_STATUS status = WaitIdle(Handle, &last);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = KepWriteMacRegister32(Handle, kCommand, CommandOf(Handle, Offset, Destination));
    if (status == KEP_SUCCESS) {
        status = KepWriteMacRegister32(Handle, kData, Value);
    }
    if (status == KEP_SUCCESS) {
        status = WaitIdle(Handle, &last);
    }
    if (status == KEP_SUCCESS && (last & kErrors) != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: register write through SB KWBX failed");
        return KEP_STATUS_KWBX_ACCESS_FAILED;
    }
    return status;
}
