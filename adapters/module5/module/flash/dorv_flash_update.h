// The 40-gigabit writer of one NVM module: the erase of the module's free
// provision area, the module written in 4 KB pieces through the firmware's
// NVM update command with a completion event per piece, the firmware restart
// after an EMP image, the required reset level and the OEM post-update step.
#pragma once

#include <cstdint>

#include "kepadminq.h"
#include "kephandle.h"
#include "kepstatus.h"

// Preservation modes of _KepDorvUpdateFlashModuleEx.
#define DORV_PRESERVE_NONE 0u
#define DORV_PRESERVE_SELECTED 1u
#define DORV_PRESERVE_ALL 2u

#define DORV_NVM_ERASE_TIMEOUT_MS 80000u
#define DORV_NVM_UPDATE_TIMEOUT_MS 80000u
#define DORV_NVM_UPDATE_TIMEOUT_FPGA_MS 200000u
#define DORV_NVM_BUSY_RETRY_MS 50u
#define DORV_NVM_BUSY_LIMIT_MS 8000u
// The NVM semaphore is taken again when fewer microseconds than this remain.
#define DORV_NVM_SEMAPHORE_REFRESH_US 80000000u

[[nodiscard]] KEP_STATUS _KepDorvUpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t Offset,
                                                   void *Data, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepDorvUpdateFlashModuleEx(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId,
                                                     uint32_t Preservation, uint32_t Offset, void *Data,
                                                     uint32_t Length);
[[nodiscard]] KEP_STATUS _KepDorvEraseFlashModuleFpa(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId);
[[nodiscard]] KEP_STATUS _KepDorvWriteFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId,
                                                  uint32_t Preservation, void *Data, uint32_t *Length);
[[nodiscard]] KEP_STATUS _KepDorvWaitForNvmUpdateCompletion(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId,
                                                            uint8_t Pointer, uint32_t Offset, uint32_t Length);
KEP_STATUS _KepDorvGetRequiredResetLevel(KEP_ADAPTER_HANDLE Handle, uint32_t *Level);
[[nodiscard]] KEP_STATUS _KepDorvRunOemPostUpdate(KEP_ADAPTER_HANDLE Handle);
