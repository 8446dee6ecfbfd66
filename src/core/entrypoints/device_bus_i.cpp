// I2C, analog-register, alternate-RAM, packet-memory, queue-memory,
// auxiliary-register and thermal entry points.
#include <cstring>

#include "device_entry_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepregister.h"

namespace {
constexpr KEP_STATUS kRefused = KEP_INVALID_PARAMETER;

// The alternate-RAM bound: the address, and for the buffer forms the whole
// buffer, must lie below the size the family reports (0 when it reports none).
bool IsInsideAltRam(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Length)
{
    uint32_t size = 0;
    if (KepGetAltRamSize(Handle, &size) != KEP_SUCCESS) {
        size = 0;
    }
    return Address < size && Length <= size - Address;
}
} // namespace

// ---- I2C and analog registers -------------------------------------------------------

KEP_STATUS KepReadI2CEeprom8(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t *Value)
{
    return _KepForwardChecked<KEP_SLOT_OF(ReadI2CEeprom8)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, Value != nullptr, Handle,
                                                           Offset, Value);
}

KEP_STATUS KepReadI2CByte(KEP_ADAPTER_HANDLE Handle, uint8_t DeviceAddress, uint8_t Offset, uint8_t *Value)
{
    return _KepForwardChecked<KEP_SLOT_OF(ReadI2CByte)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, Value != nullptr, Handle,
                                                        DeviceAddress, Offset, Value);
}

KEP_STATUS KepReadI2CCombined(KEP_ADAPTER_HANDLE Handle, uint16_t DeviceAddress, uint16_t *Value, uint8_t Flags)
{
    return _KepForwardChecked<KEP_SLOT_OF(ReadI2CCombined)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, Value != nullptr, Handle,
                                                            DeviceAddress, Value, Flags);
}

KEP_STATUS KepReadI2CByteByMdioPort(KEP_ADAPTER_HANDLE Handle, uint8_t Port, uint8_t DeviceAddress, uint8_t Offset,
                                    uint8_t *Value)
{
    return _KepForwardChecked<KEP_SLOT_OF(ReadI2CByteByMdioPort)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, Value != nullptr,
                                                                  Handle, Port, DeviceAddress, Offset, Value);
}

KEP_STATUS KepReadAnalogRegister8(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Offset, uint8_t *Value)
{
    return _KepForwardChecked<KEP_SLOT_OF(ReadAnalogRegister8)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, Value != nullptr,
                                                                Handle, Page, Offset, Value);
}

// ---- Packet and queue memory ---------------------------------------------------------

KEP_STATUS KepGetMaxPacketSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr || Size == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // The family refreshes the record's maximum packet size; its status does not matter.
    auto function = record->FunctionTable.GetMaxPacketSize;
    if (function != nullptr) {
        function(Handle, Size);
    }
    *Size = record->ApiState.MaxPacketSize;
    return KEP_SUCCESS;
}

KEP_STATUS KepReadFifo32(KEP_ADAPTER_HANDLE Handle, uint32_t DwordOffset, uint32_t *Value)
{
    return _KepForwardChecked<KEP_SLOT_OF(ReadFifo32)>(kRefused, Value != nullptr, Handle, DwordOffset, Value);
}

KEP_STATUS KepReadPacketBufferIndirect(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Argument,
                                       uint32_t *Value)
{
    return _KepForwardChecked<KEP_SLOT_OF(ReadPacketBufferIndirect)>(kRefused, Value != nullptr, Handle, Offset,
                                                                     Argument, Value);
}

KEP_STATUS KepGetPacketBufferRange(KEP_ADAPTER_HANDLE Handle, bool Transmit, uint32_t *Start, uint32_t *End)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetPacketBufferRange)>(kRefused, Start != nullptr && End != nullptr, Handle,
                                                                 Transmit, Start, End);
}

KEP_STATUS KepGetQueueMemoryRange(KEP_ADAPTER_HANDLE Handle, bool Transmit, uint32_t *StartDword,
                                  uint32_t *EndDword)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetQueueMemoryRange)>(KEP_STATUS_ADAPTER_HANDLE_INVALID,
                                                                StartDword != nullptr && EndDword != nullptr, Handle,
                                                                Transmit, StartDword, EndDword);
}

KEP_STATUS KepReadQueueMemory32(KEP_ADAPTER_HANDLE Handle, uint32_t DwordIndex, uint32_t *Value)
{
    // Nothing read for an invalid handle or a missing value: the answer is 0.
    return _KepCallSlotChecked<KEP_SLOT_OF(ReadQueueMemory32), KEP_STATUS>(
        KEP_SUCCESS, Value != nullptr, KEP_SUCCESS, KEP_STATUS_NOT_IMPLEMENTED, Handle, DwordIndex, Value);
}

// ---- Status records --------------------------------------------------------------------

KEP_STATUS KepGetExtendedStatusRecord(KEP_ADAPTER_HANDLE Handle, void *Record)
{
    if (!KepIsAdapterHandleValid(Handle) || Record == nullptr) {
        return kRefused;
    }
    std::memset(Record, 0, KEP_EXTENDED_STATUS_RECORD_SIZE);
    return _KepCallStatusSlot<KEP_SLOT_OF(GetExtendedStatusRecord)>(Handle, Record);
}

KEP_STATUS KepReadPciExpressStatus(KEP_ADAPTER_HANDLE Handle, uint32_t *Value)
{
    return _KepForwardChecked<KEP_SLOT_OF(ReadPciExpressStatus)>(KEP_SUCCESS, Value != nullptr, Handle, Value);
}

KEP_STATUS KepReadAuxRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return _KepForwardChecked<KEP_SLOT_OF(ReadAuxRegister32)>(kRefused, Value != nullptr, Handle, Offset, Value);
}

bool KepIsCsrAccessViaPciIoAllowed(KEP_ADAPTER_HANDLE Handle)
{
    if (Handle == nullptr) {
        return false;
    }
    auto function = _KepGetAdapterStructure(Handle)->FunctionTable.IsCsrAccessViaPciIoAllowed;
    return function != nullptr && function(Handle);
}

KEP_STATUS KepCheckOverheating(KEP_ADAPTER_HANDLE Handle, bool *Overheated)
{
    return _KepForwardChecked<KEP_SLOT_OF(CheckOverheating)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, Overheated != nullptr,
                                                             Handle, Overheated);
}

KEP_STATUS KepReadThermalData(KEP_ADAPTER_HANDLE Handle, void *Record)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepReadThermalData function\n");
    return _KepForwardChecked<KEP_SLOT_OF(ReadThermalData)>(kRefused, Record != nullptr, Handle, Record);
}

// ---- Alternate RAM -----------------------------------------------------------------------

KEP_STATUS KepGetAltRamSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetAltRamSize)>(kRefused, Size != nullptr, Handle, Size);
}

KEP_STATUS KepReadAltRam32(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t *Value)
{
    KepDebugPrint(KEP_DEBUG_MAC_READ, "Entering %s function, Address: %x\n", "KepReadAltRam32", Address);
    bool inside = KepIsAdapterHandleValid(Handle) && IsInsideAltRam(Handle, Address, 0);
    return _KepForwardChecked<KEP_SLOT_OF(ReadAltRam32)>(kRefused, inside, Handle, Address, Value);
}

KEP_STATUS KepWriteAltRam32(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Value)
{
    KepDebugPrint(KEP_DEBUG_MAC_WRITE, "Entering %s function, Address: %x, Value: %x\n", "KepWriteAltRam32", Address, Value);
    bool inside = KepIsAdapterHandleValid(Handle) && IsInsideAltRam(Handle, Address, 0);
    return _KepForwardChecked<KEP_SLOT_OF(WriteAltRam32)>(kRefused, inside, Handle, Address, Value);
}

KEP_STATUS KepReadAltRam(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t BufferSize, void *Buffer)
{
    KepDebugPrint(KEP_DEBUG_MAC_READ, "Entering %s function, Address: %x, BufferSize: %x\n", "KepReadAltRam", Address,
                  BufferSize);
    bool valid = KepIsAdapterHandleValid(Handle) && Buffer != nullptr && IsInsideAltRam(Handle, Address, BufferSize);
    return _KepForwardChecked<KEP_SLOT_OF(ReadAltRam)>(kRefused, valid, Handle, Address, BufferSize, Buffer);
}

KEP_STATUS KepWriteAltRam(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t BufferSize, void *Buffer)
{
    KepDebugPrint(KEP_DEBUG_MAC_WRITE, "Entering %s function, Address: %x, BufferSize: %x\n", "KepWriteAltRam", Address,
                  BufferSize);
    bool valid = KepIsAdapterHandleValid(Handle) && Buffer != nullptr && IsInsideAltRam(Handle, Address, BufferSize);
    return _KepForwardChecked<KEP_SLOT_OF(WriteAltRam)>(kRefused, valid, Handle, Address, BufferSize, Buffer);
}
