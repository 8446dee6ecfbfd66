// Register, PHY, mPHY, I2C, sideband, alternate-RAM, FIFO, MSI and MSI-X
// entry points, with the register and PHY traces of the debug log and the
// PHY interface ownership flag.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"

// Size of the extended status record.
#define KEP_EXTENDED_STATUS_RECORD_SIZE 36u

[[nodiscard]] KEP_STATUS KepSelectRegisterAccess(KEP_ADAPTER_HANDLE Handle, uint32_t AccessKind, uint32_t SecondKind);

// ---- MAC registers and the MSI-X table ------------------------------------------

[[nodiscard]] KEP_STATUS KepReadMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepReadMacRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS KepReadMacRegister8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS KepWriteMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS KepWriteMacRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS KepWriteMacRegister8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS KepReadMsixTable32(KEP_ADAPTER_HANDLE Handle, uint32_t DwordIndex, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepWriteMsixTable32(KEP_ADAPTER_HANDLE Handle, uint32_t DwordIndex, uint32_t Value);
[[nodiscard]] KEP_STATUS KepGetMsixConfiguration(KEP_ADAPTER_HANDLE Handle, uint32_t *VectorCauseMask, uint64_t *TableAddress,
                                   uint32_t *TableOffset, uint32_t *CapabilityOffset, bool *Found);
[[nodiscard]] KEP_STATUS KepGetMsiConfiguration(KEP_ADAPTER_HANDLE Handle, uint32_t *CapabilityOffset, bool *Found);

// ---- PHY, mPHY and sideband registers -------------------------------------------

[[nodiscard]] KEP_STATUS KepGetPhyId(KEP_ADAPTER_HANDLE Handle, uint32_t *PhyId);
// The upper 16 bits of the PHY identifier; 0 when it cannot be read.
[[nodiscard]] KEP_STATUS KepGetPhyVendorId(KEP_ADAPTER_HANDLE Handle, uint16_t *Vendor);
[[nodiscard]] KEP_STATUS KepIsPhyProgrammable(KEP_ADAPTER_HANDLE Handle, bool *Programmable);
[[nodiscard]] KEP_STATUS KepReadPhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value);
[[nodiscard]] KEP_STATUS KepReadPhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register, uint16_t *Value);
[[nodiscard]] KEP_STATUS KepWritePhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value);
[[nodiscard]] KEP_STATUS KepWritePhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register, uint16_t Value);
[[nodiscard]] KEP_STATUS KepReadMphyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *Value);
[[nodiscard]] KEP_STATUS KepWriteMphyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value, uint8_t Flag);
[[nodiscard]] KEP_STATUS KepGetPhyFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Version);
[[nodiscard]] KEP_STATUS KepGetPhyFirmwareVersionEx(KEP_ADAPTER_HANDLE Handle, uint32_t Selector, void *Version);
[[nodiscard]] KEP_STATUS KepGetPhyFirmwareVersionExString(KEP_ADAPTER_HANDLE Handle, uint32_t Selector, char *Text,
                                            uint64_t BufferSize);
[[nodiscard]] KEP_STATUS KepSetMphyGbeMode(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepSetLanePhyAltMode(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepSetLanePhyAltLoopbackMode(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepReadSidebandBusRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t TargetPort,
                                      uint32_t *Value);
[[nodiscard]] KEP_STATUS KepWriteSidebandBusRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t TargetPort,
                                       uint32_t Value);
[[nodiscard]] KEP_STATUS KepAcquirePhyInterface(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepReleasePhyInterface(KEP_ADAPTER_HANDLE Handle);

// ---- I2C and analog registers -----------------------------------------------------

// KepReadI2CCombined and KepWriteI2CCombined: (device address, value, flags)
// and (device address, register, value).
[[nodiscard]] KEP_STATUS KepReadI2CEeprom8(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS KepReadI2CByte(KEP_ADAPTER_HANDLE Handle, uint8_t DeviceAddress, uint8_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS KepReadI2CCombined(KEP_ADAPTER_HANDLE Handle, uint16_t DeviceAddress, uint16_t *Value, uint8_t Flags);
[[nodiscard]] KEP_STATUS KepReadI2CByteByMdioPort(KEP_ADAPTER_HANDLE Handle, uint8_t Port, uint8_t DeviceAddress, uint8_t Offset,
                                    uint8_t *Value);
[[nodiscard]] KEP_STATUS KepReadAnalogRegister8(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Offset, uint8_t *Value);

// ---- Packet memory, alternate RAM and status --------------------------------------

[[nodiscard]] KEP_STATUS KepGetMaxPacketSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS KepReadFifo32(KEP_ADAPTER_HANDLE Handle, uint32_t DwordOffset, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepReadPacketBufferIndirect(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Argument,
                                       uint32_t *Value);
[[nodiscard]] KEP_STATUS KepGetPacketBufferRange(KEP_ADAPTER_HANDLE Handle, bool Transmit, uint32_t *Start, uint32_t *End);
[[nodiscard]] KEP_STATUS KepGetExtendedStatusRecord(KEP_ADAPTER_HANDLE Handle, void *Record);
[[nodiscard]] KEP_STATUS KepReadPciExpressStatus(KEP_ADAPTER_HANDLE Handle, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepGetQueueMemoryRange(KEP_ADAPTER_HANDLE Handle, bool Transmit, uint32_t *StartDword,
                                  uint32_t *EndDword);
[[nodiscard]] KEP_STATUS KepReadQueueMemory32(KEP_ADAPTER_HANDLE Handle, uint32_t DwordIndex, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepReadAuxRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
// Not validated against the handle table: the families ask while they
// initialize the adapter, before its handle is registered.
bool KepIsCsrAccessViaPciIoAllowed(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepCheckOverheating(KEP_ADAPTER_HANDLE Handle, bool *Overheated);
[[nodiscard]] KEP_STATUS KepReadThermalData(KEP_ADAPTER_HANDLE Handle, void *Record);
[[nodiscard]] KEP_STATUS KepReadAltRam32(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepWriteAltRam32(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Value);
[[nodiscard]] KEP_STATUS KepReadAltRam(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t BufferSize, void *Buffer);
[[nodiscard]] KEP_STATUS KepWriteAltRam(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t BufferSize, void *Buffer);
[[nodiscard]] KEP_STATUS KepGetAltRamSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
