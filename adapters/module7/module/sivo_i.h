// The 100-gigabit family module's own operations inside the access layer:
// bring-up and release, the operation installer and its one-line
// operations, tools-queue ownership, the admin and control queues by the
// access layer's types, register access, and the module services that the
// shared code and these operations call.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepdevicelocation.h"
#include "kepfunctiontable.h"
#include "sivo_type.h"

// ---- InitFlags bits as this family reads them ------------------------------------------

#define SIVO_INIT_FLAG_SKIP_1 0x2u
#define SIVO_INIT_FLAG_SKIP_2 0x4u
#define SIVO_INIT_FLAG_FORCE_BASE_DRIVER 0x2000u
#define SIVO_INIT_FLAG_ALLOW_BASE_DRIVER_REGISTERS 0x4000u
#define SIVO_INIT_FLAG_BLANK_FLASH 0x100000u
#define SIVO_INIT_FLAG_ENABLE_PCI_COMMAND 0x8000000u
#define SIVO_INIT_FLAG_REGULAR_ADMINQ 0x10000000u
#define SIVO_INIT_FLAG_SHADOW_RAM 0x20000000u
#define SIVO_INIT_FLAG_FLASH 0x40000000u
#define SIVO_INIT_FLAG_TXRX 0x80000000u
// Any of bits 28-31: the firmware queues are wanted.
#define SIVO_INIT_FLAGS_FIRMWARE_QUEUES 0xF0000000u

// Size of the register window this module maps.
#define SIVO_REGISTER_WINDOW_SIZE 0x800000u

// Flash modes of the flash-mode query.
#define SIVO_FLASH_MODE_NORMAL 0u
#define SIVO_FLASH_MODE_DEBUG 1u
#define SIVO_FLASH_MODE_BLANK 4u
#define SIVO_FLASH_MODE_GLOBAL_BLANK 5u

// Firmware mode codes of the recovery-mode query.
#define SIVO_FW_MODE_NORMAL 0u
#define SIVO_FW_MODE_NOT_RECOVERY 5u

// ---- The family record of an adapter ----------------------------------------------------

// The adapter's sivo_hw, or null for a missing adapter or record.
sivo_hw *_KepSivoGetHw(KEP_ADAPTER_HANDLE Handle);
// The adapter's record of a registered handle, or null.
KEP_ADAPTER_STRUCTURE *_KepSivoGetAdapter(KEP_ADAPTER_HANDLE Handle);

// ---- Bring-up, release and the device-ID test ----------------------------------------

[[nodiscard]] KEP_STATUS _KepSivoReleaseAdapter(KEP_ADAPTER_HANDLE Handle);
bool _KepSivoSetAdapterMacType(KEP_ADAPTER_STRUCTURE *Adapter);
// Fills the operation slots; also the table's installer slot.
[[nodiscard]] KEP_STATUS _KepSivoSetFunctionTable(KEP_ADAPTER_HANDLE Handle, uint32_t InitFlags);
// The slots of the firmware-service, link and shadow-RAM operations.
void _KepSivoFillServiceOperations(KEP_ADAPTER_FUNCTION_TABLE *t, uint32_t InitFlags, uint32_t FlashMode);
uint8_t _KepSivoGetPfId(KEP_ADAPTER_HANDLE Handle);
bool _KepSivoIsFwRecoveryMode(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoGetFirmwareRecoveryMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode);
[[nodiscard]] KEP_STATUS _KepSivoGetMemoryAddress(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE *Device,
                                                  uint8_t **Virtual, uint64_t *Physical);
[[nodiscard]] KEP_STATUS _KepSivoInitializeAdapterTxRx(KEP_ADAPTER_STRUCTURE *Adapter);
// The flash mode: 4 blank flash, 5 global blank flash, else the flash-mode bit.
uint32_t _KepSivoGetFlashModeOfHw(const sivo_hw *hw);

// ---- One-line operations of the installer ----------------------------------------------

uint32_t _KepSivoGetAdapterModuleId(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoGetFirmwareStatus(KEP_ADAPTER_HANDLE Handle, void *Status);
bool _KepSivoIsFpgaDevice(KEP_ADAPTER_HANDLE Handle);
void *_KepSivoGetRegisterSetAddress(KEP_ADAPTER_HANDLE Handle, uint64_t *Physical);
[[nodiscard]] KEP_STATUS _KepSivoGetAltRamSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS _KepSivoIsCguConfigSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported);
[[nodiscard]] KEP_STATUS _KepSivoInitOffloadCapabilities(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoGetLinkSettings(KEP_ADAPTER_HANDLE Handle, void *Settings);

// ---- Register access --------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepSivoReadMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoWriteMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);

// ---- Tools queue ------------------------------------------------------------------------------

// The tool's own queue registers and the CSR mailbox registers.
#define SIVO_TOOLSQ_SEND_BAL 0x80040u
#define SIVO_TOOLSQ_SEND_BAH 0x80140u
#define SIVO_TOOLSQ_SEND_LEN 0x80240u
#define SIVO_TOOLSQ_RECEIVE_BAL 0x800C0u
#define SIVO_TOOLSQ_RECEIVE_BAH 0x801C0u
#define SIVO_TOOLSQ_RECEIVE_LEN 0x802C0u
#define SIVO_TOOLSQ_STATE_MASK 0xF0000000u
#define SIVO_TOOLSQ_ENABLED 0x80000000u
#define SIVO_PF_ADMINQ_SEND_LEN 0x80200u
#define SIVO_PF_ADMINQ_RECEIVE_LEN 0x80280u
#define SIVO_CSR_DESC_WINDOW1 0x82000u
#define SIVO_CSR_DESC_WINDOW2 0x82020u
#define SIVO_CSR_OWNER_STAMP 0x8200Cu
#define SIVO_CSR_BUFFER 0x81000u
#define SIVO_CSR_CONTROL 0x82040u
#define SIVO_CSR_ENABLE 0x82044u
#define SIVO_CSR_CONTROL_PENDING 0x2u
#define SIVO_CSR_CONTROL_RESPONSE1 0x4u
#define SIVO_CSR_CONTROL_RESPONSE2 0x8u
#define SIVO_CSR_ENABLED 0x1u
#define SIVO_CSR_MAX_BUFFER 4096u
// The marker every process of the tool writes when it owns the mailbox, and
// the value that marks it free.
#define SIVO_CSR_OWNER_MARKER 0x7C5A0001u
#define SIVO_CSR_FREE_MARKER 0xFFFFFFFFu
// Stamp ages, seconds: others treat a stamp as stale after 205 s (5 s of
// clock skew allowed); the holder may refresh it within 200 s.
#define SIVO_CSR_STAMP_STALE_S 205u
#define SIVO_CSR_STAMP_SKEW_S 5u
#define SIVO_CSR_STAMP_REFRESH_S 200u

bool _KepSivoIsToolsQInCsrs(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepSivoAcquireToolsAq(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepSivoReleaseToolsAq(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepSivoRefreshCsrTimestamp(KEP_ADAPTER_STRUCTURE *Adapter);

// ---- Admin and control queues (operation slots) -----------------------------------------

[[nodiscard]] KEP_STATUS _KepSivoInitializeAdminQ(KEP_ADAPTER_HANDLE Handle, uint32_t EntryCount);
[[nodiscard]] KEP_STATUS _KepSivoShutdownAdminQ(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoSendAdminQCmd(KEP_ADAPTER_HANDLE Handle, void *Descriptor, uint32_t DescriptorSize,
                                               void *Buffer, uint32_t BufferSize, uint8_t Flag);
[[nodiscard]] KEP_STATUS _KepSivoCleanAdminQ(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoReceiveAdminQEvent(KEP_ADAPTER_HANDLE Handle, void *Descriptor,
                                                    uint32_t DescriptorSize, void *Buffer, uint32_t BufferSize,
                                                    void *Pending);
[[nodiscard]] KEP_STATUS _KepSivoInitializeControlQ(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint32_t EntryCount);
[[nodiscard]] KEP_STATUS _KepSivoShutdownControlQ(KEP_ADAPTER_HANDLE Handle, uint32_t Type);
[[nodiscard]] KEP_STATUS _KepSivoSendControlQCmd(KEP_ADAPTER_HANDLE Handle, uint32_t Type, void *Descriptor,
                                                 uint32_t DescriptorSize, void *Buffer, uint32_t BufferSize,
                                                 uint32_t Flag);
[[nodiscard]] KEP_STATUS _KepSivoCleanControlQ(KEP_ADAPTER_HANDLE Handle, uint32_t Type);
[[nodiscard]] KEP_STATUS _KepSivoReceiveControlQEvent(KEP_ADAPTER_HANDLE Handle, uint32_t Type, void *Descriptor,
                                                      uint32_t DescriptorSize, void *Buffer, uint32_t BufferSize,
                                                      uint64_t Pending);
bool _KepSivoIsControlQSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Type);
bool _KepSivoIsControlQRunning(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Type);
sivo_ctrlq *_KepSivoGetControlQInfo(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Type);

// ---- Services of the module's other operations ---------------------------------------------

// Flash status at bring-up (debug flash information register).
[[nodiscard]] KEP_STATUS _KepSivoReadDebugFlashInfo(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepSivoStoreFlashAddress(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepSivoMapAndIdFlash(KEP_ADAPTER_STRUCTURE *Adapter);
// The required reset level from a write-activate or NVM-write answer.
[[nodiscard]] KEP_STATUS _KepSivoCheckResetLevel(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_ADMINQ_DESCRIPTOR *Event);
[[nodiscard]] KEP_STATUS _KepSivoCheckFwApiSupport(KEP_ADAPTER_HANDLE Handle);
void _KepSivoSetInternalFlags(KEP_ADAPTER_STRUCTURE *Adapter);
bool _KepSivoIsPhyIdNvmSupported(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoDiscoverPhyHandle(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t PartNumber,
                                                   uint8_t NodeTypeContext, bool IdEeprom);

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

// Transmit/receive start and stop of the diagnostic transmit and receive.
[[nodiscard]] KEP_STATUS _KepSivoStartAdapterTxRx(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoStopAdapterTxRx(KEP_ADAPTER_HANDLE Handle);

// Completion of NVM commands on the admin receive queue: the event of an
// opcode, and the completion of an NVM update command (module pointer word,
// byte offset, length, last-command flag).
[[nodiscard]] KEP_STATUS _KepSivoWaitForEventCompletion(KEP_ADAPTER_HANDLE Handle, uint16_t Opcode);
[[nodiscard]] KEP_STATUS _KepSivoWaitForNvmUpdateCompletion(KEP_ADAPTER_HANDLE Handle, uint16_t Module,
                                                           uint32_t Offset, uint32_t Length, bool LastCommand);
