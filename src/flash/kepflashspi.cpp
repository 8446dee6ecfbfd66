// Reads and writes of a serial flash over the bit-banged lines: single
// bytes, ranges, and the page and word programmers.
#include "kepflashspi.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"


namespace {
const uint32_t kStatusBusy = 0x01;
const uint32_t kProgramPolls = 1000;
const uint32_t kWordProgramWaitMicroseconds = 21;

KEP_ADAPTER_STRUCTURE *Record(KEP_ADAPTER_HANDLE Handle) { return _KepGetAdapterStructure(Handle); }

void Select(KEP_ADAPTER_STRUCTURE *Adapter) { _KepSerialFlashSetChipSelect(Adapter, 0); }
void Deselect(KEP_ADAPTER_STRUCTURE *Adapter) { _KepSerialFlashSetChipSelect(Adapter, 1); }

// Waits for the end of a program: up to 1000 times 5 µs and a status read.
bool ProgramFinished(KEP_ADAPTER_STRUCTURE *Adapter)
{
    for (uint32_t i = 0; i < kProgramPolls; i++) {
        KepDelayMicroseconds(5);
        if ((_KepSerialFlashReadStatusRegister(Adapter) & kStatusBusy) == 0) {
            return true;
        }
    }
    return false;
}

// Both programmers need the size of the identified part.
bool ChipSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    *Size = 0;
    if (KepGetFlashChipSize(Handle, Size) != KEP_SUCCESS || *Size == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to read flash chip size\n");
        return false;
    }
    return true;
}

void ReportProgramProgress(KEP_PROGRESS_CALLBACK Progress, uint32_t Position, uint32_t Length, uint32_t FlashOffset,
                           uint32_t ChipSize)
{
    if (Progress != nullptr && Position % 1024 == 0) {
        uint64_t percent = static_cast<uint64_t>(Position) * 100 / (static_cast<uint64_t>(Length) + FlashOffset) +
                           static_cast<uint64_t>(FlashOffset) * 100 / ChipSize;
        Progress(static_cast<uint32_t>(percent));
    }
}

// A read command: the lines prepared, the part selected, the read opcode and
// the address shifted out; the bytes follow, then EndRead.
void StartRead(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset)
{
    _KepSerialFlashBeforeAccess(Adapter);
    Select(Adapter);
    _KepSerialFlashShiftOutByte(Adapter, KEP_SPI_READ);
    _KepSerialFlashShiftOutAddress(Adapter, Offset);
}

void EndRead(KEP_ADAPTER_STRUCTURE *Adapter)
{
    Deselect(Adapter);
    _KepSerialFlashAfterAccess(Adapter);
}

// Reads the low half at Offset and, when that worked, the high half after
// it, and joins them little-endian.
template <typename Half, typename Whole>
KEP_STATUS ReadHalves(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, Whole *Value,
                      KEP_STATUS (*Read)(KEP_ADAPTER_HANDLE, uint32_t, Half *))
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Half low = 0, high = 0;
    KEP_STATUS status = Read(Handle, Offset, &low);
    if (status == KEP_SUCCESS) {
        status = Read(Handle, Offset + static_cast<uint32_t>(sizeof(Half)), &high);
    }
    *Value = static_cast<Whole>(static_cast<Whole>(low) | static_cast<Whole>(high) << (8 * sizeof(Half)));
    return status;
}
} // namespace

KEP_STATUS KepSerialReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = Record(Handle);
    *Value = 0;
    StartRead(adapter, Offset);
    *Value = _KepSerialFlashReceiveFirstByte(adapter);
    EndRead(adapter);
    return KEP_SUCCESS;
}

KEP_STATUS KepSerialReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    return ReadHalves(Handle, Offset, Value, KepSerialReadFlash8);
}

KEP_STATUS KepSerialReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return ReadHalves(Handle, Offset, Value, KepSerialReadFlash16);
}

KEP_STATUS KepSerialReadFlashImageFromOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint8_t *Buffer,
                                             uint32_t Offset, KEP_PROGRESS_CALLBACK Progress, uint32_t StartPercent)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = Record(Handle);
    StartRead(adapter, Offset);
    for (uint32_t i = 0; i < Count; i++) {
        Buffer[i] = i == 0 ? _KepSerialFlashReceiveFirstByte(adapter) : _KepSerialFlashReceiveNextByte(adapter);
        if (Progress != nullptr && i != 0 && i % 50 == 0) {
            Progress(StartPercent + static_cast<uint32_t>(static_cast<uint64_t>(i) * (100 - StartPercent) / Count));
        }
    }
    EndRead(adapter);
    return KEP_SUCCESS;
}

KEP_STATUS KepSerialReadFlashImage(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint8_t *Buffer)
{
    return KepSerialReadFlashImageFromOffset(Handle, Count, Buffer, 0, nullptr, 0);
}

KEP_STATUS KepSerialWriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = Record(Handle);
    Select(adapter);
    _KepSerialFlashShiftOutByte(adapter, KEP_SPI_PAGE_PROGRAM);
    _KepSerialFlashShiftOutAddress(adapter, Offset);
    _KepSerialFlashShiftOutByte(adapter, Value);
    Deselect(adapter);
    return KEP_SUCCESS;
}

KEP_STATUS KepSerialWriteFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    KEP_STATUS status = KepSerialWriteFlash8(Handle, Offset, static_cast<uint8_t>(Value));
    return status == KEP_SUCCESS ? KepSerialWriteFlash8(Handle, Offset + 1, static_cast<uint8_t>(Value >> 8)) : status;
}

KEP_STATUS KepSerialWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    KEP_STATUS status = KepSerialWriteFlash16(Handle, Offset, static_cast<uint16_t>(Value));
    return status == KEP_SUCCESS ? KepSerialWriteFlash16(Handle, Offset + 2, static_cast<uint16_t>(Value >> 16))
                                 : status;
}

// Pages are cut at the part's 256-byte page boundaries: a page program that
// ran over one would wrap inside the page and overwrite its start.
KEP_STATUS _KepAtmelSerialFlashWriteImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length,
                                          uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Data == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t chipSize = 0;
    if (!ChipSize(Handle, &chipSize)) {
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    KEP_ADAPTER_STRUCTURE *adapter = Record(Handle);
    _KepSerialFlashBeforeAccess(adapter);
    for (uint32_t position = 0; position < Length;) {
        uint32_t room = KEP_SPI_PAGE_SIZE - (FlashOffset + position) % KEP_SPI_PAGE_SIZE;
        uint32_t count = Length - position < room ? Length - position : room;
        ReportProgramProgress(Progress, position, Length, FlashOffset, chipSize);
        _KepSerialFlashWriteEnable(adapter);
        Select(adapter);
        _KepSerialFlashShiftOutByte(adapter, KEP_SPI_PAGE_PROGRAM);
        _KepSerialFlashShiftOutAddress(adapter, FlashOffset + position);
        for (uint32_t i = 0; i < count; i++) {
            _KepSerialFlashShiftOutByte(adapter, Data[position + i]);
        }
        Deselect(adapter);
        if (!ProgramFinished(adapter)) {
            KepDebugPrint(KEP_DEBUG_FLASH, "_KepAtmelSerialFlashWriteImage: Flash write failed for offset 0x%x\n",
                          position);
            _KepSerialFlashAfterAccess(adapter);
            return KEP_STATUS_FLASH_WRITE_FAILED;
        }
        position += count;
    }
    _KepSerialFlashAfterAccess(adapter);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSstSerialFlashWriteImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length,
                                        uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Data == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t chipSize = 0;
    if (!ChipSize(Handle, &chipSize)) {
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    KEP_ADAPTER_STRUCTURE *adapter = Record(Handle);
    const uint8_t opcode = adapter->FlashInfo.ProgramOpcode;
    // The data go out in 16-bit words; the byte after an odd end is sent as
    // 0xFF, which leaves that flash byte as it is.
    auto byteAt = [&](uint32_t i) -> uint8_t { return i < Length ? Data[i] : 0xFF; };
    _KepSerialFlashBeforeAccess(adapter);
    for (uint32_t chunk = 0; chunk < Length; chunk += KEP_SPI_PAGE_SIZE) {
        uint32_t end = Length - chunk < KEP_SPI_PAGE_SIZE ? Length : chunk + KEP_SPI_PAGE_SIZE;
        ReportProgramProgress(Progress, chunk, Length, FlashOffset, chipSize);
        _KepSerialFlashWriteEnable(adapter);
        for (uint32_t word = chunk; word < end; word += 2) {
            Select(adapter);
            _KepSerialFlashShiftOutByte(adapter, opcode);
            if (word == chunk) {
                _KepSerialFlashShiftOutAddress(adapter, FlashOffset + chunk);
            }
            _KepSerialFlashShiftOutByte(adapter, byteAt(word));
            _KepSerialFlashShiftOutByte(adapter, byteAt(word + 1));
            Deselect(adapter);
            KepDelayMicroseconds(kWordProgramWaitMicroseconds);
        }
        _KepSerialFlashWriteDisable(adapter);
        if (!ProgramFinished(adapter)) {
            KepDebugPrint(KEP_DEBUG_FLASH, "_KepSstSerialFlashWriteImage: Flash write failed for offset 0x%x\n",
                          FlashOffset + chunk);
            _KepSerialFlashAfterAccess(adapter);
            return KEP_STATUS_FLASH_WRITE_FAILED;
        }
    }
    _KepSerialFlashAfterAccess(adapter);
    return KEP_SUCCESS;
}
