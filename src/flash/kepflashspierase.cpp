// Sector and chip erase of a serial flash, and its status-register write.
// An erase that is still busy when its time is up is reported as failed.
#include "kepdebugcategories.h"
#include "kepflashspi.h"
#include "kepos_debug.h"
#include "kepos_time.h"

#define KEP_FLASH_ENTRY_DEBUG (KEP_DEBUG_INIT | KEP_DEBUG_ENTRY)

namespace {
const uint32_t kStatusBusy = 0x01;
const uint32_t kSectorPolls = 100;
const uint32_t kChipPolls = 600;
const uint32_t kPollMilliseconds = 100;

void Select(KEP_ADAPTER_STRUCTURE *Adapter) { _KepSerialFlashSetChipSelect(Adapter, 0); }
void Deselect(KEP_ADAPTER_STRUCTURE *Adapter) { _KepSerialFlashSetChipSelect(Adapter, 1); }

// Polls the status register every 100 ms while the part is busy; the last
// status byte read, or 0 when it never read busy.
bool WaitWhileBusy(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Polls, uint8_t *Status)
{
    for (uint32_t i = 0; i < Polls; i++) {
        KepDelayMilliseconds(kPollMilliseconds);
        *Status = _KepSerialFlashReadStatusRegister(Adapter);
        if ((*Status & kStatusBusy) == 0) {
            return true;
        }
    }
    return false;
}

// One sector: write enable, the erase command with its address, polling.
KEP_STATUS EraseSector(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t Opcode, uint32_t Address)
{
    _KepSerialFlashWriteEnable(Adapter);
    Select(Adapter);
    _KepSerialFlashShiftOutByte(Adapter, Opcode);
    _KepSerialFlashShiftOutAddress(Adapter, Address);
    Deselect(Adapter);
    uint8_t status = 0;
    bool finished = WaitWhileBusy(Adapter, kSectorPolls, &status);
    KepDebugPrint(KEP_DEBUG_FLASH, "Status Register = %08X\n", status);
    if (!finished) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Timeout error on erase\n");
        return KEP_STATUS_TIMEOUT;
    }
    return KEP_SUCCESS;
}

// Erases the sectors from Start up to End (exclusive), logging each.
KEP_STATUS EraseSectors(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Start, uint32_t End, uint8_t Opcode,
                        uint32_t SectorSize)
{
    if (Start >= End || SectorSize == 0) {
        return KEP_STATUS_TIMEOUT;
    }
    for (uint64_t address = Start; address < End; address += SectorSize) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Erasing Sector cmd(%x) range %d-%d\n", Opcode, static_cast<int>(address),
                      static_cast<int>(address + SectorSize));
        KEP_STATUS status = EraseSector(Adapter, Opcode, static_cast<uint32_t>(address));
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepSerialFlashEraseSectors(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Length, uint8_t Opcode,
                                       uint32_t SectorSize)
{
    return EraseSectors(Adapter, 0, Length, Opcode, SectorSize);
}

KEP_STATUS KepSerialEraseFlashSectors(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_TIMEOUT;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    const KEP_FLASH_INFO &info = adapter->FlashInfo;
    bool small = info.SmallSectorSize != 0;
    uint32_t sector = small ? info.SmallSectorSize : info.LargeSectorSize;
    uint8_t opcode = small ? info.SmallSectorEraseOpcode : info.LargeSectorEraseOpcode;
    uint64_t end = static_cast<uint64_t>(Offset) + Size;
    _KepSerialFlashBeforeAccess(adapter);
    KEP_STATUS status =
        EraseSectors(adapter, Offset, end > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(end), opcode, sector);
    _KepSerialFlashAfterAccess(adapter);
    return status;
}

KEP_STATUS KepSerialEraseFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size)
{
    return KepSerialEraseFlashSectors(Handle, Offset, Size);
}

KEP_STATUS _KepSerialFlashEraseForImage(KEP_ADAPTER_HANDLE Handle, uint32_t Length)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    const KEP_FLASH_INFO &info = adapter->FlashInfo;
    if (info.SerialFlashIdentified == 0) {
        return KepEraseFlashImage(Handle);
    }
    bool large = info.SmallSectorEraseOpcode == 0 || (info.LargeSectorEraseOpcode != 0 && info.SmallSectorSize < Length);
    KepDebugPrint(KEP_DEBUG_FLASH, large ? "Running large sector erase\n" : "Running small sector erase\n");
    _KepSerialFlashBeforeAccess(adapter);
    KEP_STATUS status = large ? _KepSerialFlashEraseSectors(adapter, Length, info.LargeSectorEraseOpcode,
                                                            info.LargeSectorSize)
                              : _KepSerialFlashEraseSectors(adapter, Length, info.SmallSectorEraseOpcode,
                                                            info.SmallSectorSize);
    _KepSerialFlashAfterAccess(adapter);
    return status;
}

KEP_STATUS KepSerialEraseFlashImage(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    const KEP_FLASH_INFO &info = adapter->FlashInfo;
    if (info.ChipEraseOpcode == 0 && info.SerialFlashIdentified == 0) {
        // The sector erase would hand an unidentified part back to the
        // family's whole-flash erase, which may be this very routine.
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    KEP_STATUS status = KEP_SUCCESS;
    _KepSerialFlashBeforeAccess(adapter);
    _KepSerialFlashWriteEnable(adapter);
    Select(adapter);
    if (info.ChipEraseOpcode != 0) {
        _KepSerialFlashShiftOutByte(adapter, info.ChipEraseOpcode);
    } else {
        status = _KepSerialFlashEraseForImage(Handle, info.FlashSize);
    }
    Deselect(adapter);
    uint8_t last = 0;
    if (!WaitWhileBusy(adapter, kChipPolls, &last) && status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Timeout error on erase\n");
        status = KEP_STATUS_TIMEOUT;
    }
    _KepSerialFlashAfterAccess(adapter);
    return status;
}

KEP_STATUS _KepSerialFlashWriteStatusRegister(KEP_ADAPTER_HANDLE Handle, uint8_t Unprotect)
{
    KepDebugPrint(KEP_FLASH_ENTRY_DEBUG, "Entering _KepSerialFlashWriteStatusRegister - writing status register\n");
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    _KepSerialFlashBeforeAccess(adapter);
    Select(adapter);
    _KepSerialFlashShiftOutByte(adapter, adapter->FlashInfo.WriteStrategy == KEP_FLASH_STRATEGY_WORD_PROGRAM
                                             ? KEP_SPI_ENABLE_STATUS_WRITE
                                             : KEP_SPI_WRITE_ENABLE);
    Deselect(adapter);
    Select(adapter);
    _KepSerialFlashShiftOutByte(adapter, KEP_SPI_WRITE_STATUS);
    _KepSerialFlashShiftOutByte(adapter, Unprotect != 0 ? 0x02 : 0xBE);
    Deselect(adapter);
    _KepSerialFlashAfterAccess(adapter);
    return KEP_SUCCESS;
}

void _KepSerialFlashDisableWriteProtection(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter->FlashInfo.Unprotect == 0) {
        return;
    }
    KEP_STATUS (*slot)(KEP_ADAPTER_HANDLE, uint8_t) = Adapter->FunctionTable.SerialFlashWriteStatusRegister;
    if (slot != nullptr) {
        slot(Adapter, 1);
        KepDelayMilliseconds(10);
    }
}
