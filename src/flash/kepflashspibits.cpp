// The bit-banged SPI lines: clock and chip select in the control register,
// data out and data in in the data register (both named by the adapter's
// flash description). Every clock edge is followed by a 1 µs wait.
#include "kepflashspi.h"
#include "kepos_time.h"

namespace {
uint32_t ReadRegister(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Adapter, Offset, &value);
    return value;
}

void WriteRegister(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset, uint32_t Value)
{
    (void)KepWriteMacRegister32(Adapter, Offset, Value);
}

// Sets (level 1) or clears (level 0) a bit of a register; any other level
// writes the register back unchanged.
void SetLine(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset, uint32_t Mask, uint32_t Level)
{
    uint32_t value = ReadRegister(Adapter, Offset);
    if (Level == 1) {
        value |= Mask;
    } else if (Level == 0) {
        value &= ~Mask;
    }
    WriteRegister(Adapter, Offset, value);
}

void Select(KEP_ADAPTER_STRUCTURE *Adapter) { _KepSerialFlashSetChipSelect(Adapter, 0); }
void Deselect(KEP_ADAPTER_STRUCTURE *Adapter) { _KepSerialFlashSetChipSelect(Adapter, 1); }

void SendCommand(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t Command)
{
    Select(Adapter);
    _KepSerialFlashShiftOutByte(Adapter, Command);
    Deselect(Adapter);
}
} // namespace

void _KepSerialFlashRaiseClock(KEP_ADAPTER_STRUCTURE *Adapter)
{
    const KEP_FLASH_INFO &info = Adapter->FlashInfo;
    SetLine(Adapter, info.BitBangControlRegister, info.ClockMask, 1);
    KepDelayMicroseconds(1);
}

void _KepSerialFlashLowerClock(KEP_ADAPTER_STRUCTURE *Adapter)
{
    const KEP_FLASH_INFO &info = Adapter->FlashInfo;
    SetLine(Adapter, info.BitBangControlRegister, info.ClockMask, 0);
    KepDelayMicroseconds(1);
}

void _KepSerialFlashSetChipSelect(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Level)
{
    SetLine(Adapter, Adapter->FlashInfo.BitBangControlRegister, Adapter->FlashInfo.ChipSelectMask, Level);
}

void _KepSerialFlashSetDataOut(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Level)
{
    SetLine(Adapter, Adapter->FlashInfo.BitBangDataRegister, Adapter->FlashInfo.DataOutMask, Level);
}

uint32_t _KepSerialFlashGetDataIn(KEP_ADAPTER_STRUCTURE *Adapter)
{
    const KEP_FLASH_INFO &info = Adapter->FlashInfo;
    return (ReadRegister(Adapter, info.BitBangDataRegister) & info.DataInMask) >> info.DataInShift;
}

uint32_t _KepSerialFlashClockInBit(KEP_ADAPTER_STRUCTURE *Adapter)
{
    _KepSerialFlashRaiseClock(Adapter);
    _KepSerialFlashLowerClock(Adapter);
    return _KepSerialFlashGetDataIn(Adapter);
}

void _KepSerialFlashClockOutBit(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Bit)
{
    _KepSerialFlashSetDataOut(Adapter, Bit);
    _KepSerialFlashRaiseClock(Adapter);
    _KepSerialFlashLowerClock(Adapter);
}

void _KepSerialFlashShiftOutByte(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t Byte)
{
    for (int bit = 7; bit >= 0; bit--) {
        _KepSerialFlashClockOutBit(Adapter, (Byte >> bit) & 1u);
    }
}

KEP_STATUS _KepSerialFlashWriteDataByte(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t Byte)
{
    if (Adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    _KepSerialFlashShiftOutByte(Adapter, Byte);
    return KEP_SUCCESS;
}

uint8_t _KepSerialFlashReceiveFirstByte(KEP_ADAPTER_STRUCTURE *Adapter)
{
    uint32_t byte = _KepSerialFlashGetDataIn(Adapter) & 1u;
    for (int i = 0; i < 7; i++) {
        byte = byte << 1 | (_KepSerialFlashClockInBit(Adapter) & 1u);
    }
    return static_cast<uint8_t>(byte);
}

uint8_t _KepSerialFlashReceiveNextByte(KEP_ADAPTER_STRUCTURE *Adapter)
{
    uint32_t byte = 0;
    for (int i = 0; i < 8; i++) {
        byte = byte << 1 | (_KepSerialFlashClockInBit(Adapter) & 1u);
    }
    return static_cast<uint8_t>(byte);
}

void _KepSerialFlashShiftOutAddress(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Address)
{
    _KepSerialFlashShiftOutByte(Adapter, static_cast<uint8_t>(Address >> 16));
    _KepSerialFlashShiftOutByte(Adapter, static_cast<uint8_t>(Address >> 8));
    _KepSerialFlashShiftOutByte(Adapter, static_cast<uint8_t>(Address));
}

void _KepSerialFlashWriteEnable(KEP_ADAPTER_STRUCTURE *Adapter)
{
    SendCommand(Adapter, KEP_SPI_WRITE_ENABLE);
    SendCommand(Adapter, KEP_SPI_WRITE_ENABLE);
}

void _KepSerialFlashWriteDisable(KEP_ADAPTER_STRUCTURE *Adapter) { SendCommand(Adapter, KEP_SPI_WRITE_DISABLE); }

uint8_t _KepSerialFlashReadStatusRegister(KEP_ADAPTER_STRUCTURE *Adapter)
{
    Select(Adapter);
    _KepSerialFlashShiftOutByte(Adapter, KEP_SPI_READ_STATUS);
    uint8_t status = _KepSerialFlashReceiveFirstByte(Adapter);
    Deselect(Adapter);
    return status;
}

void _KepSerialFlashBeforeAccess(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter->FlashInfo.BeforeAccess != nullptr) {
        Adapter->FlashInfo.BeforeAccess(Adapter);
    }
}

void _KepSerialFlashAfterAccess(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter->FlashInfo.AfterAccess != nullptr) {
        Adapter->FlashInfo.AfterAccess(Adapter);
    }
}
