// J63 module table and flash reads through the firmware's NVM read
// command: which modules exist, their pointer words and sizes, single
// values, buffers and modules read in pieces that never cross a 4 KB page
// (a busy firmware gets its NVM resource back between retries), and the
// whole flash read page by page.
#include <algorithm>
#include <cstring>

#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "tesk_i.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_nvm.h"
#include "tesk_tools_aci.h"

namespace {

// Retries of one busy piece, and the pause with the resource given back.
constexpr uint32_t kBusyRetries = 4u;
constexpr uint32_t kRetryPauseMs = 50u;
// The whole-image read reports progress at page offsets that are multiples of this.
constexpr uint32_t kProgressStep = 10000u;
constexpr uint32_t kPercent = 100u;

struct ModuleRow {
    uint32_t Module;
    uint32_t PointerWord;
    uint32_t SizeWord;
};
constexpr ModuleRow kModules[] = {
    {TESK_J63_MODULE_SHADOW_RAM, 0u, 0u},
    {TESK_J63_MODULE_OPTION_ROM, TESK_J63_POINTER_WORD_OPTION_ROM, TESK_J63_SIZE_WORD_OPTION_ROM},
    {TESK_J63_MODULE_NETLIST, TESK_J63_POINTER_WORD_NETLIST, TESK_J63_SIZE_WORD_NETLIST},
    {TESK_J63_MODULE_NVM, TESK_J63_POINTER_WORD_NVM, TESK_J63_SIZE_WORD_NVM},
};

const ModuleRow *FindModule(uint32_t Module)
{
    for (const ModuleRow &row : kModules) {
        if (row.Module == Module) {
            return &row;
        }
    }
    return nullptr;
}

bool LastWasBusy(tesk_hw *Hw) { return Hw->aci_last_status == TESK_ACI_RC_EBUSY; }

// After a busy answer the NVM is given back, and taken again after a pause,
// so that the firmware can finish what kept it busy.
KEP_STATUS RetakeAfterBusy(KEP_ADAPTER_HANDLE Handle, bool *Taken)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "Reacquire NVM semaphore\n");
    (void)KepReleaseFlashOwnership(Handle);
    *Taken = false;
    KepDelayMilliseconds(kRetryPauseMs);
    const KEP_STATUS status = KepAcquireFlashOwnership(Handle, false);
    *Taken = status == KEP_SUCCESS;
    return status;
}

// One value of 1, 2 or 4 bytes at a flat offset, the Shadow RAM not
// consulted.
KEP_STATUS ReadSmall(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Bytes, uint16_t Length)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool taken = false;
    status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, false, &taken);
    if (status == KEP_SUCCESS) {
        if (tesk_aci_read_nvm(hw, TESK_NVM_MODULE_FLAT, Offset, Length, Bytes, true, false) != 0) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Admin command 0x0701 failed with status: %d\n",
                          static_cast<int>(hw->aci_last_status));
            status = KEP_STATUS_FLASH_READ_FAILED;
        }
        _KepJ63GiveBackFlashOwnership(Handle, taken);
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

// The paged read both the buffer and the module read run: pieces end at
// 4 KB boundaries of Offset, the last carries the last-command flag, a busy
// piece is retried with the resource given back in between.
struct PagedRead {
    const char *PieceError;
};

KEP_STATUS ReadPieces(KEP_ADAPTER_HANDLE Handle, uint16_t ModuleType, uint32_t Offset, uint8_t *Buffer,
                      uint32_t Length, const PagedRead &Texts)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    bool taken = false;
    KEP_STATUS status = KEP_SUCCESS;
    uint32_t done = 0;
    uint32_t retries = 0;
    while (done < Length && status == KEP_SUCCESS) {
        const uint32_t at = Offset + done;
        const uint32_t toBoundary = TESK_J63_NVM_PAGE_BYTES - (at % TESK_J63_NVM_PAGE_BYTES);
        const uint32_t piece = std::min(toBoundary, Length - done);
        const bool last = done + piece == Length;
        if (!_KepJ63IsFlashOwned(Handle) && !taken) {
            if (_KepJ63TakeFlashOwnershipUnlessHeld(Handle, false, &taken) != KEP_SUCCESS) {
                status = KEP_STATUS_RESOURCE_UNAVAILABLE;
                break;
            }
        }
        if (tesk_aci_read_nvm(hw, ModuleType, at, static_cast<uint16_t>(piece), Buffer + done, last, true) == 0) {
            done += piece;
            retries = 0;
            continue;
        }
        KepDebugPrint(KEP_DEBUG_FLASH, "%s", Texts.PieceError);
        if (LastWasBusy(hw) && retries < kBusyRetries) {
            ++retries;
            status = RetakeAfterBusy(Handle, &taken);
            continue;
        }
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Admin command 0x0701 failed\n");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    _KepJ63GiveBackFlashOwnership(Handle, taken);
    return status;
}

} // namespace

bool _KepJ63IsFlashModuleSupported(KEP_ADAPTER_HANDLE, uint32_t Module)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    return FindModule(Module) != nullptr;
}

KEP_STATUS _KepJ63GetFlashModulePointerOffset(KEP_ADAPTER_HANDLE, uint32_t Module, uint32_t *Word)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    const ModuleRow *row = FindModule(Module);
    if (row == nullptr || Word == nullptr || row->Module == TESK_J63_MODULE_SHADOW_RAM) {
        return KEP_INVALID_PARAMETER;
    }
    *Word = row->PointerWord;
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63GetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", "_KepJ63GetFlashModuleSize");
    const ModuleRow *row = FindModule(Module);
    if (row == nullptr || Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (row->Module == TESK_J63_MODULE_SHADOW_RAM) {
        *Size = TESK_J63_SHADOW_RAM_BANK_BYTES;
        return KEP_SUCCESS;
    }
    uint16_t units = 0;
    const KEP_STATUS status = KepReadEeprom16(Handle, row->SizeWord, &units);
    if (status == KEP_SUCCESS) {
        *Size = static_cast<uint32_t>(units) * TESK_SR_4K_UNIT;
    }
    return status;
}

KEP_STATUS _KepJ63ReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return ReadSmall(Handle, Offset, Value, 1);
}

KEP_STATUS _KepJ63ReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t bytes[2] = {};
    const KEP_STATUS status = ReadSmall(Handle, Offset, bytes, sizeof(bytes));
    if (status == KEP_SUCCESS) {
        *Value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    }
    return status;
}

KEP_STATUS _KepJ63ReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t bytes[4] = {};
    const KEP_STATUS status = ReadSmall(Handle, Offset, bytes, sizeof(bytes));
    if (status == KEP_SUCCESS) {
        *Value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                 (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    }
    return status;
}

KEP_STATUS _KepJ63ReadFlashBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *Buffer, uint32_t Length)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    KEP_STATUS status = KEP_SUCCESS;
    bool toolsTaken = false;
    if (Buffer == nullptr || Length == 0 || !KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Improper parameters detected\n");
        status = KEP_INVALID_PARAMETER;
    } else if (_KepTeskGetHw(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "HW pointer is equal NULL\n");
        status = KEP_INVALID_PARAMETER;
    } else if ((status = _KepTeskAcquireToolsAci(Handle)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Request for Tools AQ failed\n");
    } else {
        toolsTaken = true;
        uint32_t flashSize = 0;
        status = KepGetFlashSize(Handle, &flashSize);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Attempt to read Flash size failed\n");
        } else if (static_cast<uint64_t>(Offset) + Length > flashSize) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Flash too small\n");
            status = KEP_INVALID_PARAMETER;
        } else {
            std::memset(Buffer, 0xFF, Length);
            status = ReadPieces(Handle, TESK_NVM_MODULE_FLAT, Offset, static_cast<uint8_t *>(Buffer), Length,
                                PagedRead{"ERROR: Read Buffer failed\n"});
        }
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: NVM Buffer read failed (0x%X)\n", status);
    }
    if (toolsTaken) {
        (void)_KepTeskReleaseToolsAci(Handle);
    }
    return status;
}

KEP_STATUS _KepJ63ReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Buffer,
                                  uint32_t Length)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    const ModuleRow *row = FindModule(Module);
    if (row == nullptr || Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: NVM Module read failed (0x%X)\n", status);
        return status;
    }
    uint32_t size = 0;
    status = _KepJ63GetFlashModuleSize(Handle, Module, &size);
    if (status == KEP_SUCCESS && Offset < size) {
        if (static_cast<uint64_t>(Offset) + Length > size) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Requested Offset+BufferSize overlaps module size.\n");
            status = KEP_INVALID_PARAMETER;
        } else {
            // The banked modules are read by their module type inside the
            // module; the Shadow RAM is read as the flat NVM at its valid bank.
            uint16_t moduleType = static_cast<uint16_t>(row->PointerWord);
            uint32_t start = Offset;
            if (row->Module == TESK_J63_MODULE_SHADOW_RAM) {
                uint32_t bank = 0;
                status = KepGetFlashModuleOffset(Handle, TESK_J63_MODULE_SHADOW_RAM, &bank);
                moduleType = TESK_NVM_MODULE_FLAT;
                start = bank + Offset;
            }
            if (status == KEP_SUCCESS && Length != 0) {
                std::memset(Buffer, 0xFF, Length);
                status = ReadPieces(Handle, moduleType, start, static_cast<uint8_t *>(Buffer), Length,
                                    PagedRead{"ERROR: Read module failed\n"});
            }
        }
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: NVM Module read failed (0x%X)\n", status);
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

KEP_STATUS _KepJ63ReadFlashImageByPages(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                        KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (Buffer == nullptr || Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    uint32_t flashSize = 0;
    KEP_STATUS status = hw != nullptr ? KepGetFlashSize(Handle, &flashSize) : KEP_STATUS_ADAPTER_HANDLE_INVALID;
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to getting Flash Size\n");
        return status;
    }
    if (*Length < flashSize) {
        *Length = flashSize;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to acquire Tools ACI\n");
        return status;
    }
    bool taken = false;
    status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, false, &taken);
    uint8_t *bytes = static_cast<uint8_t *>(Buffer);
    uint32_t retries = 0;
    for (uint32_t offset = 0; status == KEP_SUCCESS && offset < flashSize;) {
        const uint32_t page = std::min(TESK_J63_NVM_PAGE_BYTES, flashSize - offset);
        if (tesk_aci_read_nvm(hw, TESK_NVM_MODULE_FLAT, offset, static_cast<uint16_t>(page), bytes + offset, true,
                              false) != 0) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Flash read failed\n");
            if (LastWasBusy(hw) && retries < kBusyRetries) {
                ++retries;
                status = RetakeAfterBusy(Handle, &taken);
                continue;
            }
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: AQ 0x0701 failed\n");
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
            break;
        }
        retries = 0;
        if (Progress != nullptr && offset % kProgressStep == 0) {
            Progress(static_cast<uint32_t>(static_cast<uint64_t>(offset) * kPercent / flashSize));
        }
        offset += page;
    }
    _KepJ63GiveBackFlashOwnership(Handle, taken);
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}
