// Module-internal services of the 100-gigabit family that its operations
// call one another through: the tools queue, the recovery-mode test, the
// link helpers, flash reads and the NVM-update completion waits.
#pragma once

#include <cstdint>

#include "kepadminq.h"
#include "kephandle.h"
#include "kepstatus.h"

// Tools queue and firmware mode.
[[nodiscard]] KEP_STATUS _KepSivoAcquireToolsAq(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoReleaseToolsAq(KEP_ADAPTER_HANDLE Handle);
bool _KepSivoIsFwRecoveryMode(KEP_ADAPTER_HANDLE Handle);

// Link helpers.
uint32_t _KepSivoGetLinkStatus(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepSivoGetLinkSpeedFromRegister(KEP_ADAPTER_HANDLE Handle, void *State);
uint32_t _KepSivoGetMediaType(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoGetLenientMode(KEP_ADAPTER_HANDLE Handle, bool *Lenient);
void _KepSivoSpeedsToPhyTypes(KEP_ADAPTER_HANDLE Handle, uint64_t *PhyTypes, uint32_t Speeds);
[[nodiscard]] KEP_STATUS _KepSivoConfigureLenientAndStrictPhyTypes(KEP_ADAPTER_HANDLE Handle, void *Settings,
                                                                  uint64_t *PhyTypes, const uint64_t *MediaTypes);
[[nodiscard]] KEP_STATUS _KepSivoConfigureLenientPhyTypes(KEP_ADAPTER_HANDLE Handle, void *Settings,
                                                         uint64_t *PhyTypes, const uint64_t *MediaTypes);
bool _KepSivoSetLoopbackMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);

// Flash reads and the flash-module layout.
[[nodiscard]] KEP_STATUS _KepSivoGetShadowRamValidBankOffset(KEP_ADAPTER_HANDLE Handle, uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepSivoReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoReadFlashBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *Buffer,
                                                uint32_t Length);
[[nodiscard]] KEP_STATUS _KepSivoReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset,
                                                void *Buffer, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepSivoGetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepSivoGetModuleFromComboImage(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                                        uint32_t ImageSize, void **ModuleStart,
                                                        uint32_t *ModuleSize);

// Completion of NVM commands: the event of an opcode, the completion of an
// NVM update command (module pointer word, byte offset, length, last-command
// flag), and the reset level a completion asks for.
[[nodiscard]] KEP_STATUS _KepSivoWaitForEventCompletion(KEP_ADAPTER_HANDLE Handle, uint16_t Opcode);
[[nodiscard]] KEP_STATUS _KepSivoWaitForNvmUpdateCompletion(KEP_ADAPTER_HANDLE Handle, uint16_t Module,
                                                           uint32_t Offset, uint32_t Length, bool LastCommand);
[[nodiscard]] KEP_STATUS _KepSivoCheckResetLevel(KEP_ADAPTER_HANDLE Handle, const KEP_ADMINQ_DESCRIPTOR *Event);
