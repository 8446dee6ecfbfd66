// The 10-gigabit NVM tests: the Shadow RAM committed twice, the flash bank
// in use expected to change with each commit, and the autoload check of
// the firmware status and reset counter that the NVM loads at power-up.
#include "kepdebugcategories.h"
#include "kepadminq.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "tesk_J46.h"
#include "tesk_J47_eeprom.h"
#include "tesk_d_selftests.h"
#include "tesk_i.h"

namespace {

// EEC bit 25: the flash bank the Shadow RAM was last committed to.
constexpr uint32_t kBankBit = 0x2000000u;
// The autoload check: FWSM under its mask, and the firmware reset counter.
constexpr uint32_t kFwsmAutoloadMask = 0x0DF88040u;
constexpr uint32_t kFwsmAutoloaded = 0x8000u;
constexpr uint32_t kFirmwareResetCount = 0x15F40u;
constexpr uint32_t kFirmwareResetsAfterLoad = 1;

uint32_t ReadRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

bool Bank(KEP_ADAPTER_HANDLE Handle, const tesk_hw *Hw) { return (ReadRegister(Handle, Hw->reg_values->eec) & kBankBit) != 0; }

// Whether the Shadow RAM may be committed: no commit still running (J46),
// valid firmware with its flash (the J47 family and later).
bool ReadyToCommit(KEP_ADAPTER_HANDLE Handle, tesk_hw *Hw, bool Older)
{
    if (Older) {
        if (tesk_poll_flash_update_done_J46(Hw) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_DIAG, "Shadow RAM test failed: Previous ShadowRAM commit failed!\n");
            return false;
        }
        return true;
    }
    KepDebugPrint(KEP_DEBUG_DIAG, "Shadow RAM test: Verifying firmware status.");
    uint32_t corrupted = 0;
    if (KepGetFirmwareStatus(Handle, &corrupted) != KEP_SUCCESS || corrupted != 0) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Shadow RAM test failed: Flash not present or not valid!\n");
        return false;
    }
    return true;
}

}  // namespace

KEP_STATUS _BroxTeskTestShadowRam(BROX_ADAPTER_NODE *Node)
{
    tesk_hw *hw = Node != nullptr ? _KepTeskGetHw(Node->AdapterHandle) : nullptr;
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const bool older = KepGetMacType(handle) < KEP_MAC_TYPE_10G_J47;
    if (!ReadyToCommit(handle, hw, older)) {
        return BROX_STATUS_FLASH_TEST_FAILED;
    }
    int32_t (*commit)(tesk_hw *) = older ? tesk_update_flash_J46 : tesk_update_flash_J47;
    const bool before = Bank(handle, hw);
    KepDebugPrint(KEP_DEBUG_DIAG, "Shadow RAM test: Commiting Shadow RAM for the first time.\n");
    if (commit(hw) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Shadow RAM test failed: First Shadow RAM commit failed!\n");
        return BROX_STATUS_FLASH_TEST_FAILED;
    }
    if (Bank(handle, hw) == before) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Shadow RAM test warning: Shadow RAM bank haven't changed for first commit!\n");
    }
    KepDebugPrint(KEP_DEBUG_DIAG, "Shadow RAM test: Commiting Shadow RAM for the second time.\n");
    if (commit(hw) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Shadow RAM test failed: Second Shadow RAM commit failed!\n");
        return BROX_STATUS_FLASH_TEST_FAILED;
    }
    if (Bank(handle, hw) != before) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Shadow RAM test warning: Shadow RAM bank haven't changed for second commit!\n");
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxTeskTestAutoload(BROX_ADAPTER_NODE *Node, int32_t *)
{
    tesk_hw *hw = Node != nullptr ? _KepTeskGetHw(Node->AdapterHandle) : nullptr;
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (KepGetMacType(handle) != KEP_MAC_TYPE_10G_J47EM_X) {
        return BROX_STATUS_TEST_NOT_SUPPORTED;
    }
    const uint32_t fwsm = ReadRegister(handle, hw->reg_values->fwsm);
    if ((fwsm & kFwsmAutoloadMask) != kFwsmAutoloaded) {
        KepDebugPrint(KEP_DEBUG_DIAG, "FWSM register autoload failed! Read: 0x%08x!\n", fwsm);
        return BROX_STATUS_REGISTER_TEST_FAILED;
    }
    const uint32_t resets = ReadRegister(handle, kFirmwareResetCount);
    if (resets != kFirmwareResetsAfterLoad) {
        KepDebugPrint(KEP_DEBUG_DIAG, "FWRESETCNT register autoload failed! Expected 1, Read: 0x%08x!\n", resets);
        return BROX_STATUS_REGISTER_TEST_FAILED;
    }
    return KEP_SUCCESS;
}
