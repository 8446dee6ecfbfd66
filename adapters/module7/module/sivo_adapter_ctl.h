// Adapter control of the 100-gigabit module: start and stop, the resets
// of each kind, the preparation of a firmware-applied update, the PCIe
// serial number, backplane detection, the DPLL firmware upgrade check and
// the alternate RAM.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kepprepareupdate.h"

// Firmware-log delivery modes.
#define SIVO_FWLOG_DELIVERY_EVENTS 0u
#define SIVO_FWLOG_DELIVERY_POLLING 1u

// Reset kinds of ResetAdapterEx as this family reads them.
#define SIVO_RESET_KIND_EMPR 4u
#define SIVO_RESET_KIND_GLOBR 5u
#define SIVO_RESET_KIND_CORER 6u
#define SIVO_RESET_KIND_PFR 7u
#define SIVO_RESET_KIND_ACTIVATE_FW 9u

// Flags of the update preparation.
#define SIVO_PREPARE_SKIP_FIRST_ENTRY 0x4u // first entry not sent; image check without the option ROM
#define SIVO_PREPARE_SKIP_IMAGE_CHECK 0x20u
#define SIVO_PREPARE_SKIP_SECOND_ENTRY 0x800u
#define SIVO_PREPARE_UNIFIED_FLOW 0x400000u

// Transfer flags of the component-table command.
#define SIVO_TRANSFER_START 1u
#define SIVO_TRANSFER_MIDDLE 2u
#define SIVO_TRANSFER_END 4u
#define SIVO_TRANSFER_START_AND_END 5u

#define SIVO_PREPARE_COMPONENT_COUNT KEP_PREPARE_COMPONENT_COUNT

// The package record of the update preparation (kepprepareupdate.h).
using SIVO_PREPARE_COMPONENT = KEP_PREPARE_COMPONENT;
using SIVO_PREPARE_PACKAGE = KEP_PREPARE_PACKAGE;
#define SIVO_PREPARE_PACKAGE_MIN_SIZE KEP_PREPARE_PACKAGE_MIN_SIZE

[[nodiscard]] KEP_STATUS _KepSivoStartAdapter(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoStopAdapter(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoResetAdapter(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoResetAdapterEx(KEP_ADAPTER_HANDLE Handle, uint32_t Kind);
[[nodiscard]] KEP_STATUS _KepSivoPrepareUpdate(KEP_ADAPTER_HANDLE Handle, void *Package, uint32_t PackageSize,
                                               void *Image, uint32_t ImageSize, uint8_t CheckImage,
                                               uint32_t Flags);
[[nodiscard]] KEP_STATUS _KepSivoReadSerialNumber(KEP_ADAPTER_HANDLE Handle, void *Serial);
[[nodiscard]] KEP_STATUS _KepSivoIsBackplaneDevice(KEP_ADAPTER_HANDLE Handle, bool *Backplane);
// InProgress and Completed are bool pointers.
[[nodiscard]] KEP_STATUS _KepSivoCheckDpllFwUpgrade(KEP_ADAPTER_HANDLE Handle, void *InProgress, void *Completed);
[[nodiscard]] KEP_STATUS _KepSivoEnableInterrupts(KEP_ADAPTER_HANDLE Handle, bool Enable);
[[nodiscard]] KEP_STATUS _KepSivoSetWakeUpFilters(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
[[nodiscard]] KEP_STATUS _KepSivoClearWakeUpStatus(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoGetWakeUpStatus(KEP_ADAPTER_HANDLE Handle, uint32_t *Flags);
[[nodiscard]] KEP_STATUS _KepSivoReadSidebandBusRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Address,
                                                         uint32_t Destination, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoWriteSidebandBusRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Address,
                                                          uint32_t Destination, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepSivoIsEomDone(KEP_ADAPTER_HANDLE Handle, bool *Done);
[[nodiscard]] KEP_STATUS _KepSivoSetOffloadMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
// Keeps the caller's 36-byte packet-context record; a change outside the
// fields the firmware does not look at marks the kept record (byte 29).
[[nodiscard]] KEP_STATUS _KepSivoUpdatePacketContextInfo(KEP_ADAPTER_HANDLE Handle, char *Context);
// The name of a CGU input (index, the buffer's length, buffer).
[[nodiscard]] KEP_STATUS _KepSivoGetCguInputName(KEP_ADAPTER_HANDLE Handle, uint8_t Index, uint8_t Length,
                                                 char *Name);
// Registration for firmware-log events (delivery mode 0; polling needs none).
[[nodiscard]] KEP_STATUS _KepSivoStartFwLogAcquisition(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoStopFwLogAcquisition(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoReadAltRam32(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoWriteAltRam32(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Value);

