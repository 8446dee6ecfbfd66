// The register road of the 40-gigabit flash while no firmware writes it
// (debug and blank modes): byte programming through the byte-programming
// registers, whole-flash and sector erase through the flash control
// register, and whole 4 KB sectors read and rewritten.
#include "dorv_flash.h"
#include "dorv_flash_program.h"
#include "dorv_nvm.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepflashspi.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
constexpr uint32_t kProgramDone = 0x80000000u;
constexpr uint32_t kProgramBusy = 0x40000000u | 0x08000000u;
constexpr uint32_t kProgramStart = 0x5000000u;
constexpr uint32_t kProgramOffsetMask = 0xFFFFFFu;
constexpr uint32_t kReadyPolls = 100;
constexpr uint32_t kReadyPollUs = 5;
constexpr uint32_t kDonePolls = 200;
constexpr uint32_t kDonePollUs = 20;
constexpr uint8_t kProtectionBits = 0xBC; // block protection and status-register protection
constexpr uint32_t kUnprotectWaitMs = 15;
constexpr uint32_t kErasePollMs = 10;
constexpr uint32_t kImageErasePolls = 40000;
constexpr uint32_t kSectorErasePolls = 200;

bool FirstGeneration(KEP_ADAPTER_HANDLE Handle)
{
    return _KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_1;
}

void ByteWriteFailed(uint32_t Status, uint32_t Offset)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: ERROR 0x%X - failed to write flash at offset: 0x%X\n",
                  "_KepDorvEmpWriteFlash8", Status, Offset);
}

// Writes the bytes of a value, highest byte at the lowest offset.
KEP_STATUS WriteBigEndian(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value, uint32_t Bytes)
{
    if (FirstGeneration(Handle)) {
        _KepDorvPrepareFlashWrite(Handle);
    }
    for (uint32_t i = 0; i < Bytes; i++) {
        const uint8_t byte = static_cast<uint8_t>(Value >> (8 * (Bytes - 1 - i)));
        KEP_STATUS status = _KepDorvEmpWriteFlash8(Handle, Offset + i, byte);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

// Polls the busy bit of the flash control register; true when it cleared.
bool EraseFinished(KEP_ADAPTER_HANDLE Handle, uint32_t Polls)
{
    for (uint32_t poll = 0; poll < Polls; poll++) {
        if ((_KepDorvReadRegisterOrZero(Handle, DORV_GLNVM_FLA) & DORV_FLA_BUSY) == 0) {
            return true;
        }
        KepDelayMilliseconds(kErasePollMs);
    }
    return false;
}

bool IdleForErase(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepDorvWaitForFlashIdle(Handle, 0, 0)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash is busy (or you are in the normal programming mode)and is not clearing. "
                                         "Erase did not succeed.\n");
        return false;
    }
    return true;
}
} // namespace

void _KepDorvPrepareFlashWrite(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    _KepSerialFlashBeforeAccess(adapter);
    const uint8_t status = _KepSerialFlashReadStatusRegister(adapter);
    _KepSerialFlashAfterAccess(adapter);
    if ((status & kProtectionBits) != 0) {
        (void)_KepSerialFlashWriteStatusRegister(Handle, 1);
        KepDelayMilliseconds(kUnprotectWaitMs);
    }
}

KEP_STATUS _KepDorvEmpWriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    bool ready = false;
    for (uint32_t poll = 0; poll < kReadyPolls && !ready; poll++) {
        const uint32_t control = _KepDorvReadRegisterOrZero(Handle, DORV_GLNVM_PROGRAM_CONTROL);
        ready = (control & kProgramDone) != 0 && (control & kProgramBusy) == 0;
        if (!ready) {
            KepDelayMicroseconds(kReadyPollUs);
        }
    }
    if (!ready) {
        ByteWriteFailed(KEP_STATUS_RESOURCE_UNAVAILABLE, Offset);
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    (void)_KepDorvWriteRegister32(Handle, DORV_GLNVM_PROGRAM_DATA, Value);
    (void)_KepDorvWriteRegister32(Handle, DORV_GLNVM_PROGRAM_CONTROL, (Offset & kProgramOffsetMask) | kProgramStart);
    for (uint32_t poll = 0; poll < kDonePolls; poll++) {
        KepDelayMicroseconds(kDonePollUs);
        if ((_KepDorvReadRegisterOrZero(Handle, DORV_GLNVM_PROGRAM_CONTROL) & kProgramDone) != 0) {
            return KEP_SUCCESS;
        }
    }
    ByteWriteFailed(KEP_STATUS_FLASH_WRITE_FAILED, Offset);
    return KEP_STATUS_FLASH_WRITE_FAILED;
}

KEP_STATUS _KepDorvEmpWriteFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    return WriteBigEndian(Handle, Offset, Value, 2);
}

KEP_STATUS _KepDorvEmpWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    return WriteBigEndian(Handle, Offset, Value, 4);
}

KEP_STATUS _KepDorvEraseFlashImage(KEP_ADAPTER_HANDLE Handle)
{
    if (!IdleForErase(Handle)) {
        return KEP_STATUS_FLASH_WRITE_FAILED;
    }
    if (FirstGeneration(Handle)) {
        _KepDorvPrepareFlashWrite(Handle);
    }
    const uint32_t fla = _KepDorvReadRegisterOrZero(Handle, DORV_GLNVM_FLA);
    KEP_STATUS status = _KepDorvWriteRegister32(Handle, DORV_GLNVM_FLA, fla | DORV_FLA_ERASE_ALL);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash Erase failed because register write did not succeed.\n");
        return status;
    }
    if (!EraseFinished(Handle, kImageErasePolls)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "FL_BUSY bit indicates Flash is busy and is not clearing. Erase did not "
                                         "succeed.\n");
        return KEP_STATUS_FLASH_WRITE_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvEraseFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector)
{
    if (!IdleForErase(Handle)) {
        return KEP_STATUS_FLASH_WRITE_FAILED;
    }
    (void)_KepDorvWriteRegister32(Handle, DORV_GLNVM_FLA, Sector << DORV_FLA_SECTOR_SHIFT | DORV_FLA_ERASE_SECTOR);
    return EraseFinished(Handle, kSectorErasePolls) ? KEP_SUCCESS : KEP_STATUS_FLASH_WRITE_FAILED;
}

KEP_STATUS _KepDorvReadFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector, uint8_t *Buffer, uint32_t *Length)
{
    if (Buffer == nullptr || Length == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvReadFlashSector error: Invalid argument\n");
        return KEP_INVALID_PARAMETER;
    }
    if (*Length < DORV_FLASH_SECTOR) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvReadFlashSector error: buffer too small\n");
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    for (uint32_t i = 0; i < DORV_FLASH_SECTOR; i++) {
        KEP_STATUS status = KepReadFlash8(Handle, Sector * DORV_FLASH_SECTOR + i, &Buffer[i]);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvReadFlashSector error: flash read failed\n");
            return status;
        }
    }
    *Length = DORV_FLASH_SECTOR;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvWriteFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector, const uint8_t *Data, uint32_t Length)
{
    if (Data == nullptr || Length < DORV_FLASH_SECTOR) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvWriteFlashSector: InvalidParameter\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepDorvEraseFlashSector(Handle, Sector);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvWriteFlashSector: error erasing sector: 0x%X\n", Sector);
        return status;
    }
    for (uint32_t i = 0; i < DORV_FLASH_SECTOR; i++) {
        status = KepWriteFlash8(Handle, Sector * DORV_FLASH_SECTOR + i, Data[i]);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvWriteFlashSector: error writing sector: 0x%X, byte: 0x%X\n",
                          Sector, i);
            return status;
        }
    }
    return KEP_SUCCESS;
}
