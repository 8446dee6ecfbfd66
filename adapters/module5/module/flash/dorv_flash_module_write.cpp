// The 40-gigabit module write: 4 KB pieces through the NVM update command
// under flash ownership for writing, refreshed before the firmware's grant
// runs out, busy answers retried, a completion event awaited per piece, and
// the firmware restart that follows an EMP image.
#include "dorv_aq_cmds.h"
#include "dorv_flash.h"
#include "dorv_flash_update.h"
#include "dorv_i.h"
#include "dorv_nvm.h"
#include "dorv_nvm_layout.h"
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepadminq.h"
#include "kepbringup.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
constexpr uint8_t kEventFlagsByte = 16;
constexpr uint8_t kEventPointerByte = 17;
constexpr uint8_t kEventLengthByte = 18;
constexpr uint8_t kEventOffsetByte = 20;
constexpr uint8_t kResetFlagPowerOn = 0;
constexpr uint8_t kResetFlagPciExpress = 1;

uint32_t Timer(KEP_ADAPTER_HANDLE Handle) { return _KepDorvReadRegisterOrZero(Handle, DORV_GLVFGEN_TIMER); }

// True when the firmware's NVM grant must be taken again before the next
// piece: fewer than 80 s left, the deadline already passed, or no deadline
// at all (0, left by an acquire that gave up). The timer is a wrapping
// 32-bit microsecond counter, so the time left is the difference taken
// modulo 2^32 and read as signed: a passed deadline is negative, not a
// huge time left.
bool GrantRunningOut(const struct dorv_hw *hw, uint32_t Now)
{
    const uint32_t deadline = hw->nvm.hw_semaphore_timeout;
    if (deadline == 0) {
        return true;
    }
    const int32_t left = static_cast<int32_t>(deadline - Now);
    return left < static_cast<int32_t>(DORV_NVM_SEMAPHORE_REFRESH_US);
}

uint8_t SharedPreservation(uint32_t Mode)
{
    return Mode == DORV_PRESERVE_SELECTED ? DORV_NVM_PRESERVATION_SELECTED
           : Mode == DORV_PRESERVE_ALL    ? DORV_NVM_PRESERVATION_ALL
                                          : DORV_NVM_PRESERVATION_NONE;
}

KEP_STATUS Fail(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, KEP_STATUS Status)
{
    (void)KepReleaseFlashOwnership(Handle);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: _KepDorvWriteFlashModule returned %x\n", Status);
    if (ModuleId == DORV_MODULE_EMP_IMAGE) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "EMP Image Update: EMPR reset start\n");
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Function %s returned error 0x%X - %s\n", "_KepDorvWriteFlashModule", Status,
                  KepGetStatusCodeText(Status));
    return Status;
}

// One piece sent, with the semaphore refresh and the busy retries.
KEP_STATUS SendPiece(KEP_ADAPTER_HANDLE Handle, uint8_t Pointer, uint32_t Offset, uint16_t Length, uint8_t *Data,
                     bool Last, uint32_t Preservation)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    uint32_t busyMs = 0;
    for (;;) {
        if (GrantRunningOut(hw, Timer(Handle))) {
            (void)KepReleaseFlashOwnership(Handle);
            if (KepAcquireFlashOwnership(Handle, true) != KEP_SUCCESS) {
                if (busyMs != 0) {
                    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Device was busy for %d ms while updating module.\n", busyMs);
                }
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't reacquire NVM semaphore for NVM update.\n");
                return KEP_STATUS_FLASH_WRITE_FAILED;
            }
        }
        (void)_KepDorvWaitForAqEvent(Handle, 0, 0, nullptr, 0);
        dorv_status shared =
            dorv_aq_update_nvm(hw, Pointer, Offset, Length, Data, Last, SharedPreservation(Preservation), nullptr);
        if (shared == DORV_ERR_NOT_READY) {
            KepDelayMilliseconds(DORV_NVM_BUSY_RETRY_MS);
            busyMs += DORV_NVM_BUSY_RETRY_MS;
            if (busyMs < DORV_NVM_BUSY_LIMIT_MS) {
                continue;
            }
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Device was busy for %d ms while updating module.\n",
                          DORV_NVM_BUSY_LIMIT_MS);
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: AQ comamnd failed.\n");
            return KEP_STATUS_FLASH_WRITE_FAILED;
        }
        if (shared == DORV_SUCCESS && busyMs != 0) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Device was busy for %d ms while updating module.\n", busyMs);
        }
        if (shared == DORV_ERR_ADMIN_QUEUE_CRITICAL_ERROR) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Critical AQ error.\n");
            return KEP_STATUS_ADMINQ_CRITICAL_ERROR;
        }
        if (shared != DORV_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: AQ comamnd failed.\n");
            return KEP_STATUS_FLASH_WRITE_FAILED;
        }
        return KEP_SUCCESS;
    }
}

// The firmware restarted after an EMP image: the admin queue, the Tools AQ
// use count, the queue indexes, the adapter start and the capabilities.
KEP_STATUS RestartAfterEmpImage(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "EMP Image Update: EMPR reset start\n");
    (void)KepReleaseFlashOwnership(Handle);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "EMP Image Update: EMPR reset start\n");
    adapter->FlashInfo.ReadOwnershipHeld = 0;
    adapter->FlashInfo.WriteOwnershipHeld = 0;
    if (_KepDorvWaitForEmpReset(Handle) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Reset failed.\n");
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    const int32_t useCount = hw->tools_aq_use_count;
    const bool driverless = KepIsDriverlessMode();
    if (!driverless && KepShutdownAdminQ(Handle) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to shutdown AQ.\n");
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    hw->adapter_stopped = false;
    if (hw->admin_queue_started_once && !driverless &&
        KepInitializeAdminQ(Handle, hw->aq.num_asq_entries) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to initialize AQ.\n");
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    if (useCount > 0) {
        if (_KepDorvAcquireToolsAq(Handle, true) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to aquire ToolsQ.\n");
            return KEP_STATUS_ADAPTER_RESET_FAILED;
        }
        hw->tools_aq_use_count = useCount;
    }
    hw->current_tx_queue = 0;
    hw->current_rx_queue = 0;
    (void)KepResetTransmitBuffers(Handle);
    KEP_STATUS status = KepStartAdapter(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _KepDorvDiscoverCapabilities(Handle, false);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Could not re-discover device capabilities after EMPR.\n");
    }
    return status;
}
} // namespace

KEP_STATUS _KepDorvWriteFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t Preservation, void *Data,
                                    uint32_t *Length)
{
    if (!KEP_IS_ADAPTER_VALID(_KepDorvAdapter(Handle))) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Data == nullptr || Length == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (!_KepDorvIsFlashModuleSupported(Handle, ModuleId)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Module is not supported by adapter.\n");
        return KEP_STATUS_WRONG_MODULE_FOR_DEVICE;
    }
    uint32_t moduleSize = 0;
    if (KepGetFlashModuleSize(Handle, ModuleId, &moduleSize) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to get flash module size.\n");
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    if (*Length > moduleSize) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid buffer size.\n");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    uint32_t own = ModuleId == DORV_MODULE_SHADOW_RAM ? 0u : DORV_RO_UPDATE_POINTER_BYTE;
    if (ModuleId != DORV_MODULE_SHADOW_RAM && ModuleId != DORV_MODULE_RO_UPDATE &&
        _KepDorvGetFlashModulePointerOffset(Handle, ModuleId, &own) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to get flash module pointer offset.\n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    uint32_t fpa = 0;
    uint32_t fpaPointer = 0;
    if (_KepDorvGetFlashModuleFpa(Handle, ModuleId, &fpa) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to get flash module FPA.\n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (_KepDorvGetFlashModulePointerOffset(Handle, fpa, &fpaPointer) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to get flash module pointer offset.\n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (KepAcquireFlashOwnership(Handle, true) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to acquire flash ownership.\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    auto *data = static_cast<uint8_t *>(Data);
    for (uint32_t offset = 0; offset < *Length;) {
        const uint32_t left = *Length - offset;
        const uint16_t piece = static_cast<uint16_t>(left < DORV_NVM_SECTOR_SIZE ? left : DORV_NVM_SECTOR_SIZE);
        const bool last = offset + piece == *Length;
        KEP_STATUS status = SendPiece(Handle, static_cast<uint8_t>(own), offset, piece, data + offset, last,
                                      Preservation);
        if (status != KEP_SUCCESS) {
            return Fail(Handle, ModuleId, status);
        }
        if (_KepDorvWaitForNvmUpdateCompletion(Handle, ModuleId, static_cast<uint8_t>(fpaPointer), offset, piece) !=
            KEP_SUCCESS) {
            return Fail(Handle, ModuleId, KEP_STATUS_TIMEOUT);
        }
        offset += piece;
    }
    if (ModuleId != DORV_MODULE_EMP_IMAGE) {
        (void)KepReleaseFlashOwnership(Handle);
        return KEP_SUCCESS;
    }
    KEP_STATUS status = RestartAfterEmpImage(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Function %s returned error 0x%X - %s\n", __func__, status,
                      KepGetStatusCodeText(status));
    }
    return status;
}

KEP_STATUS _KepDorvWaitForNvmUpdateCompletion(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint8_t Pointer,
                                              uint32_t Offset, uint32_t Length)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    KEP_ADMINQ_DESCRIPTOR event = {};
    const uint32_t timeout = hw->fpga_platform ? DORV_NVM_UPDATE_TIMEOUT_FPGA_MS : DORV_NVM_UPDATE_TIMEOUT_MS;
    KEP_STATUS status = _KepDorvWaitForAqEvent(Handle, DORV_AQC_OPC_NVM_UPDATE, timeout, &event, sizeof(event));
    if (status == KEP_SUCCESS) {
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&event);
        const uint32_t length = static_cast<uint32_t>(bytes[kEventLengthByte]) | bytes[kEventLengthByte + 1] << 8;
        const uint32_t offset = static_cast<uint32_t>(bytes[kEventOffsetByte]) | bytes[kEventOffsetByte + 1] << 8 |
                                bytes[kEventOffsetByte + 2] << 16 | static_cast<uint32_t>(bytes[kEventOffsetByte + 3]) << 24;
        if (bytes[kEventPointerByte] != Pointer || length != Length || offset != Offset) {
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        } else if (ModuleId == DORV_MODULE_NVM_BANK) {
            const uint8_t flags = bytes[kEventFlagsByte];
            hw->required_reset_level = flags == kResetFlagPowerOn      ? DORV_RESET_LEVEL_POWER_ON
                                       : flags == kResetFlagPciExpress ? DORV_RESET_LEVEL_PCI_EXPRESS
                                                                       : DORV_RESET_LEVEL_NONE;
        }
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Function %s returned error 0x%X - %s\n", __func__, status,
                      KepGetStatusCodeText(status));
    }
    return status;
}
