// The 10-gigabit NVM tests: the Shadow RAM committed twice, the flash bank
// in use expected to change with each commit, and the autoload check of
// the firmware status and reset counter that the NVM loads at power-up.
// The J46 commits through its flash-update register, the J47 family
// through the host interface's flush command, and the J63, which has no
// host interface (its firmware takes commands on its command interface
// only), through its own commit: the write-activate command.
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
#include "tesk_j63_shadow_ram_write.h"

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

// The commit road of the MAC generation.
enum class CommitRoad : uint8_t { FlashUpdateRegister, HostInterfaceFlush, CommandInterface };

CommitRoad RoadOf(uint64_t MacType)
{
    return MacType < KEP_MAC_TYPE_10G_J47    ? CommitRoad::FlashUpdateRegister
           : MacType == KEP_MAC_TYPE_10G_J63 ? CommitRoad::CommandInterface
                                             : CommitRoad::HostInterfaceFlush;
}

// One commit of the Shadow RAM to the flash.
bool Commit(KEP_ADAPTER_HANDLE Handle, tesk_hw *Hw, CommitRoad Road)
{
    switch (Road) {
    case CommitRoad::FlashUpdateRegister:
        return tesk_update_flash_J46(Hw) == TESK_SUCCESS;
    case CommitRoad::HostInterfaceFlush:
        return tesk_update_flash_J47(Hw) == TESK_SUCCESS;
    case CommitRoad::CommandInterface:
        return _KepJ63DumpShadowRam(Handle) == KEP_SUCCESS;
    }
    return false;
}

}  // namespace

KEP_STATUS _BroxTeskTestShadowRam(BROX_ADAPTER_NODE *Node)
{
    tesk_hw *hw = Node != nullptr ? _KepTeskGetHw(Node->AdapterHandle) : nullptr;
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const CommitRoad road = RoadOf(KepGetMacType(handle));
    if (!ReadyToCommit(handle, hw, road == CommitRoad::FlashUpdateRegister)) {
        return BROX_STATUS_FLASH_TEST_FAILED;
    }
    const bool before = Bank(handle, hw);
    KepDebugPrint(KEP_DEBUG_DIAG, "Shadow RAM test: Commiting Shadow RAM for the first time.\n");
    if (!Commit(handle, hw, road)) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Shadow RAM test failed: First Shadow RAM commit failed!\n");
        return BROX_STATUS_FLASH_TEST_FAILED;
    }
    if (Bank(handle, hw) == before) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Shadow RAM test warning: Shadow RAM bank haven't changed for first commit!\n");
    }
    KepDebugPrint(KEP_DEBUG_DIAG, "Shadow RAM test: Commiting Shadow RAM for the second time.\n");
    if (!Commit(handle, hw, road)) {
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
