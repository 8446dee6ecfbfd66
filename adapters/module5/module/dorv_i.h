// The 40-gigabit adapter module's own operations: bring-up and release, the
// firmware access through the module admin queue and the Tools AQ, resets,
// firmware state and the NVM-update bracket, register access and port
// identity. The access layer reaches most of them through the operation
// table that dorv_table.h fills.
#pragma once

#include <cstdint>

#include "dorv_module_aq.h"
#include "dorv_type.h"
#include "kepadapter.h"
#include "kepdevicelocation.h"
#include "kephandle.h"
#include "kepstatus.h"
#include "module5.h"

// ---- InitFlags bits this module tests -----------------------------------------------
#define DORV_INIT_CSR_BY_PCI_IO 0x00000002u       // registers through PCI configuration I/O
#define DORV_INIT_RETURN_AT_ONCE 0x00000004u      // initialization returns 1 before allocating
#define DORV_INIT_ACCEPT_NEWER_API 0x00000020u    // any firmware API major version at admin-queue start
#define DORV_INIT_REGISTER_LESS 0x00002000u       // registers not accessible
#define DORV_INIT_REGISTER_LESS_BASE 0x00004000u  // the same with the base-driver flag set
#define DORV_INIT_LOOPBACK 0x01000000u            // start: VSI loopback and promiscuous mode
#define DORV_INIT_ENABLE_PCI_COMMAND 0x08000000u  // memory space and bus mastering on
#define DORV_INIT_GENERAL_ADMIN_QUEUE 0x10000000u // NVM access stays on the driver's admin queue
#define DORV_INIT_SHADOW_RAM 0x20000000u          // Shadow RAM operations installed
#define DORV_INIT_FLASH 0x40000000u               // flash operations installed, flash mapped
#define DORV_INIT_TXRX 0x80000000u                // transmit/receive machinery set up
#define DORV_INIT_ADMIN_QUEUE_ANY 0xF0000000u     // the module's admin queue is started
#define DORV_INIT_NVM_ANY (DORV_INIT_SHADOW_RAM | DORV_INIT_FLASH)

// The PCI device whose InitFlags keep only their low 8 bits.
#define DORV_DEVICE_ID_LOW_FLAGS_ONLY 0x37CDu

// ---- Sizes ---------------------------------------------------------------------------
#define DORV_REGISTER_WINDOW_SIZE 0x400000u
#define DORV_REGISTER_OFFSET_LAST 0x3FFFFFu
#define DORV_MSIX_WINDOW_SIZE 0x8000u
#define DORV_AQ_RING_ENTRIES 32u
#define DORV_AQ_BUFFER_SIZE 4096u
#define DORV_AQ_DESCRIPTOR_SIZE 32u

// ---- Registers of the module -------------------------------------------------------------
#define DORV_TOOLS_AQ_PF_NUMBER 0x9C4F8u // bits 3-0: the PF ID the Tools AQ serves
#define DORV_GL_FWSTS 0x83048u           // bits 23-16: firmware state
#define DORV_GLGEN_RSTCTL_DELAY_MASK 0x3Fu
#define DORV_GLGEN_RSTAT_BUSY_MASK 0x3u
#define DORV_GLNVM_ULD_READY 0x18u       // bits 4 and 3: firmware ready after a reset
#define DORV_PFLAN_QALLOC 0x1C0400u
#define DORV_GL_STATUS_PROBE 0x1C0AB4u   // read by the CSR-through-PCI-I/O check

// Reset kinds of _KepDorvResetAdapterEx.
#define DORV_RESET_EMP 4u
#define DORV_RESET_GLOBAL 5u
#define DORV_RESET_CORE 6u
#define DORV_RESET_PF 7u
#define DORV_RESET_VF 8u
#define DORV_RESET_EMP_AQ 9u

// Firmware recovery kinds.
#define DORV_RECOVERY_NONE 0u

// Flash modes (_KepDorvGetFlashMode).
#define DORV_FLASH_MODE_NORMAL 0u
#define DORV_FLASH_MODE_BLANK 4u

// ---- Reaching the records -------------------------------------------------------------------

inline KEP_ADAPTER_STRUCTURE *_KepDorvAdapter(KEP_ADAPTER_HANDLE Handle)
{
    return static_cast<KEP_ADAPTER_STRUCTURE *>(Handle);
}
// The family record of an adapter (null before bring-up allocated it).
inline struct dorv_hw *_KepDorvHw(KEP_ADAPTER_HANDLE Handle)
{
    return static_cast<struct dorv_hw *>(_KepDorvAdapter(Handle)->AdapterInterface);
}
// Driverless mode with a bound base driver (its index is 0 or more).
bool _KepDorvIsBaseDriverMode(KEP_ADAPTER_HANDLE Handle);
// Register-less: InitFlags 0x2000, or 0x4000 with the base-driver flag.
bool _KepDorvIsRegisterLess(KEP_ADAPTER_HANDLE Handle);

// ---- Bring-up and release --------------------------------------------------------------------

// The module-entry form (_KepDorvInitializeAdapter, module5.h) and the slot-0 form.
[[nodiscard]] KEP_STATUS _KepDorvInitializeAdapterSlot(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device,
                                                       KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags);
KEP_STATUS _KepDorvReleaseAdapter(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvStartAdapter(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvStopAdapter(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvDiscoverCapabilities(KEP_ADAPTER_HANDLE Handle, bool DeviceList);
void _KepDorvGetMemoryAddress(const KEP_DEVICE *Device, void **VirtualAddress, uint64_t *PhysicalAddress);
[[nodiscard]] KEP_STATUS _KepDorvInitializeTxRxStructures(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvStartAdminQAndCapabilities(KEP_ADAPTER_HANDLE Handle);

// ---- Firmware access: the module admin queue and the Tools AQ -------------------------------
// (_KepDorvAcquireToolsAq and _KepDorvReleaseToolsAq: dorv_module_aq.h.)

[[nodiscard]] KEP_STATUS _KepDorvInitializeAdminQ(KEP_ADAPTER_HANDLE Handle, uint32_t Entries);
KEP_STATUS _KepDorvShutdownAdminQ(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvSendAdminQCmd(KEP_ADAPTER_HANDLE Handle, void *Descriptor, uint32_t DescriptorSize,
                                               void *Buffer, uint32_t BufferSize, uint8_t UseCookie);
[[nodiscard]] KEP_STATUS _KepDorvCleanAdminQ(KEP_ADAPTER_HANDLE Handle);
// Pending: a uint16_t that receives the events still waiting (optional).
[[nodiscard]] KEP_STATUS _KepDorvReceiveAdminQEvent(KEP_ADAPTER_HANDLE Handle, void *Descriptor,
                                                    uint32_t DescriptorSize, void *Buffer, uint32_t BufferSize,
                                                    void *Pending);
// Queue type 1 (the admin queue) runs the admin-queue form; any other type answers 1.
#define DORV_CONTROL_QUEUE_ADMIN 1u
[[nodiscard]] KEP_STATUS _KepDorvInitializeControlQ(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType, uint32_t Entries);
[[nodiscard]] KEP_STATUS _KepDorvShutdownControlQ(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType);
[[nodiscard]] KEP_STATUS _KepDorvSendControlQCmd(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType, void *Descriptor,
                                                 uint32_t DescriptorSize, void *Buffer, uint32_t BufferSize,
                                                 uint32_t UseCookie);
[[nodiscard]] KEP_STATUS _KepDorvCleanControlQ(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType);
[[nodiscard]] KEP_STATUS _KepDorvReceiveControlQEvent(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType,
                                                      void *Descriptor, uint32_t DescriptorSize, void *Buffer,
                                                      uint32_t BufferSize, uint64_t Pending);
bool _KepDorvIsControlQSupported(KEP_ADAPTER_HANDLE Handle, uint32_t QueueType);
// Waits for the firmware event of an opcode; a time-out of 0 means 10 ms.
[[nodiscard]] KEP_STATUS _KepDorvWaitForAqEvent(KEP_ADAPTER_HANDLE Handle, uint16_t Opcode, uint32_t TimeoutMs,
                                                KEP_ADMINQ_DESCRIPTOR *Descriptor, uint32_t DescriptorSize);
// Driverless bring-up: firmware version, register facts through the
// firmware and the capability lists.
[[nodiscard]] KEP_STATUS _KepDorvBaseDriverInitialize(KEP_ADAPTER_HANDLE Handle);
// Name of a shared-code status for messages.
const char *_KepDorvGetSharedCodeStatusText(dorv_status Status);

// ---- Resets, firmware state and the NVM-update bracket --------------------------------------
// (_KepDorvWaitForEmpReset: dorv_module_aq.h.)

[[nodiscard]] KEP_STATUS _KepDorvResetAdapter(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvResetAdapterEx(KEP_ADAPTER_HANDLE Handle, uint32_t ResetType);
[[nodiscard]] KEP_STATUS _KepDorvResetByType(KEP_ADAPTER_HANDLE Handle, uint32_t ResetType);
// Text: 64 bytes.
[[nodiscard]] KEP_STATUS _KepDorvGetFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Text);
#define DORV_FIRMWARE_VERSION_TEXT_SIZE 64u
// Status: a uint32_t; 0 when the firmware answers.
KEP_STATUS _KepDorvGetFirmwareStatus(KEP_ADAPTER_HANDLE Handle, void *Status);
[[nodiscard]] KEP_STATUS _KepDorvGetFirmwareRecoveryMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Kind);
bool _KepDorvIsFwInRecoveryMode(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepDorvGetFwLockdownSupport(KEP_ADAPTER_HANDLE Handle, bool *Supported);
[[nodiscard]] KEP_STATUS _KepDorvGetFwLockdownStatus(KEP_ADAPTER_HANDLE Handle, uint8_t *Status);
[[nodiscard]] KEP_STATUS _KepDorvCheckFwApiSupport(KEP_ADAPTER_HANDLE Handle);
// The slot's further arguments are not used.
[[nodiscard]] KEP_STATUS _KepDorvPrepareUpdate(KEP_ADAPTER_HANDLE Handle, void *, uint32_t, void *, uint32_t,
                                               uint8_t, uint32_t);
[[nodiscard]] KEP_STATUS _KepDorvCompleteUpdate(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvStartNvmUpdate(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvEndNvmUpdate(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvReadFwVersionFromFlash(KEP_ADAPTER_HANDLE Handle, uint32_t *Version);
[[nodiscard]] KEP_STATUS _KepDorvReadFwVersionFromImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize,
                                                        uint32_t *Version);
bool _KepDorvIsAnvmSupportedByFw(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvIsPreservationRulesModuleSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported);
// The firmware API version the module supports: major 1, minor by MAC type.
#define DORV_SUPPORTED_API_MAJOR 1u
uint16_t _KepDorvSupportedApiMinor(const struct dorv_hw *Hw);

// ---- Register access and port identity ------------------------------------------------------
// (_KepDorvAqWriteRegister32: dorv_module_aq.h.)

[[nodiscard]] KEP_STATUS _KepDorvReadRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvWriteRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepDorvReadRegister32Stub(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvWriteRegister32Stub(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
void *_KepDorvGetRegisterSetAddress(KEP_ADAPTER_HANDLE Handle, uint64_t *PhysicalAddress);
// A register read through the firmware's debug command, with the Tools AQ held.
[[nodiscard]] KEP_STATUS _KepDorvDebugReadRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint64_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvAqReadRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
bool _KepDorvIsCsrAccessViaPciIoAllowed(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvTestRegisterAccess(KEP_ADAPTER_HANDLE Handle);
bool _KepDorvAreRegistersAccessible(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepDorvGetPortNumber(KEP_ADAPTER_HANDLE Handle);
uint8_t _KepDorvGetPfId(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepDorvGetAbsoluteQueueIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
