// The J46 flash erase through FLA: one 4 KB sector or the whole device per
// command, a region sector after sector under flash ownership, and the
// whole image.
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "tesk_flash.h"
#include "tesk_flash_regs.h"

namespace {
constexpr uint32_t kBusyPolls = 100000;
constexpr uint32_t kBusyPollMs = 1;
// Ownership is given back and taken again after every 4th sector, so that
// the firmware can reach the flash during a long erase.
constexpr uint32_t kSectorsPerOwnership = 4;
constexpr uint32_t kOwnershipPauseMs = 5;
} // namespace

KEP_STATUS _KepJ46EraseFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector)
{
    const tesk_reg_values *regs = _KepTeskFlashRegisters(Handle);
    if (regs == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t fla = _KepTeskFlashRead(Handle, regs->fla);
    if (Sector == TESK_J46_ALL_SECTORS) {
        fla |= TESK_FLA_DEVICE_ERASE;
    } else if (Sector >= TESK_J46_SECTOR_LIMIT) {
        return KEP_INVALID_PARAMETER;
    } else {
        fla = Sector << TESK_FLA_SECTOR_SHIFT | (fla & TESK_FLA_SECTOR_KEEP_MASK) | TESK_FLA_SECTOR_ERASE;
    }
    const uint32_t eec = _KepTeskFlashRead(Handle, regs->eec);
    _KepTeskFlashWrite(Handle, regs->eec, eec & ~TESK_EEC_FLASH_WRITE_MASK);
    _KepTeskFlashWrite(Handle, regs->fla, fla);
    bool idle = false;
    for (uint32_t poll = 0; poll < kBusyPolls; poll++) {
        if ((_KepTeskFlashRead(Handle, regs->fla) & TESK_FLA_BUSY) == 0) {
            idle = true;
            break;
        }
        KepDelayMilliseconds(kBusyPollMs);
    }
    _KepTeskFlashWrite(Handle, regs->eec, eec);
    if (!idle) {
        KepDebugPrint(TESK_FLASH_DEBUG, "FLA bit indicates flash is busy and is not clearing. Erase did not succeed.\n");
        return KEP_STATUS_FLASH_WRITE_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ46EraseFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Start, uint32_t Size)
{
    if (Start % TESK_FLASH_SECTOR_BYTES != 0) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(TESK_FLASH_DEBUG, "Unable to acquire access!\n");
        return status;
    }
    const uint32_t first = Start / TESK_FLASH_SECTOR_BYTES;
    const uint32_t count =
        static_cast<uint32_t>((static_cast<uint64_t>(Size) + TESK_FLASH_SECTOR_BYTES - 1) / TESK_FLASH_SECTOR_BYTES);
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t sector = first + i;
        status = _KepJ46EraseFlashSector(Handle, sector);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(TESK_FLASH_DEBUG, "Unable to erase sector %x!\n", sector);
            break;
        }
        if (sector != 0 && sector % kSectorsPerOwnership == 0) {
            (void)KepReleaseFlashOwnership(Handle);
            KepDelayMilliseconds(kOwnershipPauseMs);
            status = KepAcquireFlashOwnership(Handle, true);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(TESK_FLASH_DEBUG, "Lost flash access!\n");
                return status;
            }
        }
    }
    (void)KepReleaseFlashOwnership(Handle);
    return status;
}

KEP_STATUS _KepJ46EraseFlashImage(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(TESK_FLASH_DEBUG, "Unable to acquire access!\n");
        return status;
    }
    status = _KepJ46EraseFlashSector(Handle, TESK_J46_ALL_SECTORS);
    (void)KepReleaseFlashOwnership(Handle);
    return status;
}
