// The small operations of the 10-gigabit physical functions: the family's
// fixed and stored answers, and the thin forwarders to the shared code for
// the PHY registers, the module I2C bus, the MAC address and the counters.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// A shared-code result as the module's status: 0 is success, an operation
// the MAC type does not provide "Not Implemented", any other result Failure.
KEP_STATUS _KepTeskSharedStatus(int32_t Result, KEP_STATUS Failure);

// Fixed and stored answers.
KEP_STATUS _KepTeskSetPhyAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Address);
uint32_t _KepTeskGetSfpType(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepTeskGetFifoSize(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepTeskGetQueueMemorySize(KEP_ADAPTER_HANDLE Handle);
uint8_t _KepTeskIsFpgaPlatform(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepTeskGetMaxIpsecSaCount(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepTeskGetFilterCount(KEP_ADAPTER_HANDLE Handle, uint32_t Kind);
uint32_t _KepTeskGetReceiveAddressCount(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepTeskGetNumOfSupportedVfs(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskGetPortIndex(KEP_ADAPTER_HANDLE Handle, uint32_t PortNumber, uint32_t *PortIndex);
KEP_STATUS _KepTeskGetMaxPacketSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
KEP_STATUS _KepTeskGetLinkSettings(KEP_ADAPTER_HANDLE Handle, void *Settings);

// Forwarders to the shared code.
KEP_STATUS _KepTeskReadI2CCombined(KEP_ADAPTER_HANDLE Handle, uint16_t Register, uint16_t *Value, uint8_t Address);
KEP_STATUS _KepTeskWriteI2CCombined(KEP_ADAPTER_HANDLE Handle, uint16_t Register, uint16_t Value, uint8_t Address);
KEP_STATUS _KepTeskReadAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Address);
KEP_STATUS _KepTeskSetMacAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint8_t *Address);
KEP_STATUS _KepTeskClearAdapterStatistics(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskResetPhy(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskEnableInterrupts(KEP_ADAPTER_HANDLE Handle, bool Enable);
KEP_STATUS _KepTeskSetInterruptThrottling(KEP_ADAPTER_HANDLE Handle, uint32_t Vector, uint32_t Value);
// The J63 serial number from the device-serial-number capability at
// configuration dword 82 (0xC86A4008 when another capability is there).
KEP_STATUS _KepJ63ReadSerialNumber(KEP_ADAPTER_HANDLE Handle, void *Serial);

// The adapter LED (older generations): on or off, and blinking for Seconds
// at PeriodMs.
KEP_STATUS _KepTeskSetAdapterLed(KEP_ADAPTER_HANDLE Handle, bool On);
KEP_STATUS _KepTeskBlinkAdapterLed(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t PeriodMs);
// The current transmit queue's 16-bit value.
KEP_STATUS _KepTeskGetQueueValue16(KEP_ADAPTER_HANDLE Handle, uint32_t *Value);
KEP_STATUS _KepTeskSetQueueValue16(KEP_ADAPTER_HANDLE Handle, uint32_t Value);
