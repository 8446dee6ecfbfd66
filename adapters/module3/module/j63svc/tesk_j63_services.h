// The J63 operations answered through the firmware: recovery mode and
// lockdown, the SPDM certificate services, the identification LED, PHY
// registers over MDIO, the firmware event queue, and the MAC address
// operations of the blank-flash mode; and PHY-interface ownership of every
// generation.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// Recovery-mode codes shared with the access layer.
#define TESK_FW_MODE_NORMAL 0u
#define TESK_FW_MODE_RECOVERY 1u
#define TESK_FW_MODE_RECOVERY_2 2u
#define TESK_FW_MODE_RECOVERY_4 4u
#define TESK_FW_MODE_ROLLBACK 5u
#define TESK_FW_MODE_RECOVERY_6 6u

#define TESK_SPDM_CERT_MAX_BYTES 4096u
#define TESK_FW_EVENT_BUFFER_BYTES 4096u
#define TESK_FW_EVENT_DESCRIPTOR_BYTES 32u

KEP_STATUS _KepJ63GetFirmwareRecoveryMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode);
KEP_STATUS _KepJ63GetFwLockdownStatus(KEP_ADAPTER_HANDLE Handle, uint8_t *Locked);
KEP_STATUS _KepJ63GetFwLockdownSupport(KEP_ADAPTER_HANDLE Handle, bool *Supported);
KEP_STATUS _KepJ63GetSpdmUrl(KEP_ADAPTER_HANDLE Handle, void *Buffer, void *Size);
KEP_STATUS _KepJ63ProgramSpdmCert(KEP_ADAPTER_HANDLE Handle, void *Certificate, uint32_t Length, uint8_t Slot);
KEP_STATUS _KepJ63BlinkAdapterLed(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t Unused);
KEP_STATUS _KepJ63ReadPhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value);
KEP_STATUS _KepJ63ReadPhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t *Value);
KEP_STATUS _KepJ63WritePhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value);
KEP_STATUS _KepJ63WritePhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t Value);
KEP_STATUS _KepJ63ReceiveFwEvent(KEP_ADAPTER_HANDLE Handle, void *Descriptor, uint32_t DescriptorSize, void *Data,
                                 uint32_t DataSize, void *Pending);
bool _KepJ63HasLinkChanged(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepJ63CheckOverheating(KEP_ADAPTER_HANDLE Handle, bool *Overheated);
KEP_STATUS _KepJ63ReadAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *MacAddress);
KEP_STATUS _KepJ63SetAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint8_t *MacAddress);

KEP_STATUS _KepJ63AcquirePhyInterface(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepJ63ReleasePhyInterface(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskAcquirePhyInterfaceOwnership(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskReleasePhyInterfaceOwnership(KEP_ADAPTER_HANDLE Handle);
