// The QEB PHY: its 128 KiB EEPROM behind the PHY's I2C-over-MDIO bridge
// (bytes, image, erase, detection), and the SerDes bus (SBus) reached
// through registers of the same PHY (receiver register reads and writes and
// interrupts).
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"

#define KEP_QEB_EEPROM_SIZE 0x20000u

// An SBus interrupt: kind 1 or 2, the interrupt code ORed into the data
// word, and the check of the answer (bits 15-0 a mask, bits 31-16 the
// expected value of the masked answer).
typedef struct {
    uint32_t Kind;
    uint32_t Code;
    uint32_t Check;
} KEP_SBUS_INTERRUPT;

// ---- QEB EEPROM --------------------------------------------------------------------

// Waits for the bridge; Byte (may be null) receives bits 7-0 of the last
// status read.
[[nodiscard]] KEP_STATUS _KepQebWaitForEepromOperationCompletion(KEP_ADAPTER_HANDLE Handle, uint8_t *Byte);
[[nodiscard]] KEP_STATUS _KepQebReadPhyEepromByte(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepQebWritePhyEepromByte(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t Value);
// Under the PHY ownership (taken unless the caller holds it).
[[nodiscard]] KEP_STATUS _KepQebReadPhyEeprom8(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepQebWritePhyEeprom8(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint8_t Value);
[[nodiscard]] KEP_STATUS _KepQebWritePhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Length,
                                      KEP_PROGRESS_CALLBACK Progress);
// The buffer must hold the whole EEPROM.
[[nodiscard]] KEP_STATUS _KepQebReadPhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                                     KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepQebDetectPhyEeprom(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepQebErasePhyEeprom(KEP_ADAPTER_HANDLE Handle);

// ---- SBus ---------------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepSbusExecuteCommand(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSbusWriteData(KEP_ADAPTER_HANDLE Handle, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepSbusReadData(KEP_ADAPTER_HANDLE Handle, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepSbusWrite(KEP_ADAPTER_HANDLE Handle, uint32_t Receiver, uint32_t Register, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepSbusRead(KEP_ADAPTER_HANDLE Handle, uint32_t Receiver, uint32_t Register, uint32_t *Value);
// The answer word is stored also when its check fails (KEP_STATUS_IO_FAILURE).
[[nodiscard]] KEP_STATUS _KepSbusSendInterrupt(KEP_ADAPTER_HANDLE Handle, uint32_t Receiver, KEP_SBUS_INTERRUPT Interrupt,
                                 uint16_t Data, uint16_t *Result);
