// The alternate RAM of a 40-gigabit port: 2048 32-bit words that the
// firmware reads and writes for the tool, one word at a time or in blocks,
// and the close of its configuration at bring-up.
#include "devicegen_i.h"
#include "dorv_aq_cmds.h"
#include "dorv_data_services.h"
#include "dorv_i.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {
// Words one indirect command carries: an admin-queue buffer.
constexpr uint32_t kBlockWords = DORV_AQ_BUFFER_SIZE / sizeof(uint32_t);
constexpr uint8_t kBiosModeNone = 0;

// Runs Send on the Tools AQ; false when the queue could not be had or the command failed.
template <typename Command> bool OnToolsAq(KEP_ADAPTER_HANDLE Handle, Command &&Send)
{
    if (_KepDorvAcquireToolsAq(Handle, true) != KEP_SUCCESS) {
        return false;
    }
    const bool sent = Send(_KepDorvHw(Handle)) == DORV_SUCCESS;
    (void)_KepDorvReleaseToolsAq(Handle);
    return sent;
}

// Count words from Address in blocks of one admin-queue buffer, on the Tools
// AQ; Indirect is the shared code's read or write command.
template <typename Command> bool InBlocks(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Count, void *Buffer,
                                          Command Indirect)
{
    auto *words = static_cast<uint32_t *>(Buffer);
    return OnToolsAq(Handle, [&](struct dorv_hw *Hw) {
        for (uint32_t done = 0; done < Count;) {
            const uint32_t piece = Count - done < kBlockWords ? Count - done : kBlockWords;
            if (Indirect(Hw, Address + done, piece, words + done, nullptr) != DORV_SUCCESS) {
                return DORV_ERR_ADMIN_QUEUE_ERROR;
            }
            done += piece;
        }
        return DORV_SUCCESS;
    });
}
} // namespace

KEP_STATUS _KepDorvReadAltRam32(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // The single-word form: both address fields name the one word.
    if (!OnToolsAq(Handle, [&](struct dorv_hw *Hw) {
            return dorv_aq_alternate_read(Hw, Address, Value, Address, nullptr, nullptr);
        })) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "_KepDorvReadAltRam32: read failed at address: %x", Address);
        return KEP_STATUS_ALTRAM_READ_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvWriteAltRam32(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Value)
{
    // The single-word form: the second pair repeats the first, so no other word changes.
    if (!OnToolsAq(Handle, [&](struct dorv_hw *Hw) {
            return dorv_aq_alternate_write(Hw, Address, Value, Address, Value, nullptr);
        })) {
        return KEP_STATUS_ALTRAM_WRITE_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvReadAltRam(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Count, void *Buffer)
{
    if (Buffer == nullptr || Count == 0) {
        return KEP_INVALID_PARAMETER;
    }
    if (!InBlocks(Handle, Address, Count, Buffer, dorv_aq_alternate_read_indirect)) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "_KepDorvReadAltRam: read failed at address: %x", Address);
        return KEP_STATUS_ALTRAM_READ_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvWriteAltRam(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Count, void *Buffer)
{
    if (Buffer == nullptr || Count == 0) {
        return KEP_INVALID_PARAMETER;
    }
    return InBlocks(Handle, Address, Count, Buffer, dorv_aq_alternate_write_indirect) ? KEP_SUCCESS
                                                                                     : KEP_STATUS_ALTRAM_WRITE_FAILED;
}

KEP_STATUS _KepDorvGetAltRamSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    if (Size != nullptr) {
        *Size = DORV_ALT_RAM_SIZE;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvCloseAltRamConfiguration(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s.\n", __func__);
    bool resetNeeded = false;
    if (dorv_aq_alternate_write_done(_KepDorvHw(Handle), kBiosModeNone, &resetNeeded, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't finish AltRAM configuration.\n");
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    if (resetNeeded) {
        (void)KepResetAdapterEx(Handle, DORV_RESET_GLOBAL);
    }
    return KEP_SUCCESS;
}
