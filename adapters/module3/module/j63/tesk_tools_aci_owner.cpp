// Ownership of the J63 tools' command window: the owner word and the
// ownership time stamp that the firmware shows to every tool, and the
// nesting count of this module's own acquisitions. In blank-flash mode no
// ownership is needed; outside tools_aci_mode the window is not used.
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "tesk_i.h"
#include "tesk_j63_fw.h"
#include "tesk_tools_aci.h"

namespace {

uint32_t ReadToolsReg(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    if (KepReadMacRegister32(Handle, Offset, &value) != KEP_SUCCESS) {
        return 0;
    }
    return value;
}

void WriteToolsReg(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    (void)KepWriteMacRegister32(Handle, Offset, Value);
}

bool IsBlankFlashMode(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t mode = _KepJ63GetFlashMode(Handle);
    return mode == TESK_J63_FLASH_MODE_BLANK || mode == TESK_J63_FLASH_MODE_GLOBAL_BLANK;
}

uint32_t NowSeconds() { return static_cast<uint32_t>(KepGetSystemTime()); }

// The interface is free when the opcode field of the owner word is 0 or
// all-ones.
bool OwnerWordIsFree(uint32_t Owner)
{
    const uint32_t upper = Owner >> 16;
    return upper == 0 || upper == 0xFFFFu;
}

// Another tool's ownership may be taken over when its stamp is more than
// 205 seconds old or more than 5 seconds in the future; a zero stamp never
// counts as stale.
bool StampIsStale(uint32_t Now, uint32_t Stamp)
{
    return Stamp != 0 && Now - Stamp + TESK_TOOLS_ACI_TAKEOVER_SLACK_S > TESK_TOOLS_ACI_TAKEOVER_LIMIT_S;
}

// The first acquisition: the window must be enabled and idle, and free or
// held by a stale owner.
KEP_STATUS TakeOwnership(KEP_ADAPTER_HANDLE Handle, TESK_ADAPTER_INTERFACE *Interface)
{
    if ((ReadToolsReg(Handle, TESK_TOOLS_ACI_ENABLE) & TESK_TOOLS_ACI_ENABLE_BIT) == 0) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Tools ACI is not enabled\n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if ((ReadToolsReg(Handle, TESK_TOOLS_ACI_CONTROL) & TESK_J63_HICR_C) != 0) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint32_t now = NowSeconds();
    bool takeable = OwnerWordIsFree(ReadToolsReg(Handle, TESK_TOOLS_ACI_DESC_WINDOW));
    if (!takeable) {
        takeable = StampIsStale(now, ReadToolsReg(Handle, TESK_TOOLS_ACI_TIMESTAMP));
    }
    if (!takeable) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Tools ACI is busy\n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    WriteToolsReg(Handle, TESK_TOOLS_ACI_DESC_WINDOW, TESK_TOOLS_ACI_OWNER_MARKER);
    WriteToolsReg(Handle, TESK_TOOLS_ACI_TIMESTAMP, now);
    Interface->State.ToolsAciTimestamp = now;
    Interface->State.ToolsAciNesting++;
    tesk_hw *hw = &Interface->Hw;
    if (tesk_aci_set_pf_context(hw, static_cast<uint8_t>(hw->bus.func)) != TESK_SUCCESS) {
        (void)_KepTeskReleaseToolsAci(Handle);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "ERROR: Failed to set PF context for Tools ACI\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepTeskRefreshToolsAciTimestamp(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t now = NowSeconds();
    const uint32_t stamp = ReadToolsReg(Handle, TESK_TOOLS_ACI_TIMESTAMP);
    if (stamp != 0 && stamp != interface->State.ToolsAciTimestamp) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Cannot update CSR mechanism (timestamp overwrite).\n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (stamp != 0 && now - stamp > TESK_TOOLS_ACI_REFRESH_LIMIT_S) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Cannot update CSR mechanism (Tools ACI time-out).\n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    WriteToolsReg(Handle, TESK_TOOLS_ACI_TIMESTAMP, now);
    interface->State.ToolsAciTimestamp = now;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskAcquireToolsAci(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    bool recovery = false;
    if (_KepTeskIsRecoveryMode(Handle, &recovery) != KEP_SUCCESS) {
        recovery = false;
    }
    KepDebugPrint(TESK_DEBUG_TOOLS_ACI_ENTRY, "Entering %s\n", __func__);
    tesk_hw *hw = &interface->Hw;
    KEP_STATUS status = KEP_SUCCESS;
    if (IsBlankFlashMode(Handle)) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "%s:%d: Blank flash mode detected - Tools ACI ownership is not required\n",
                      __func__, __LINE__);
        if (hw->tools_aci_mode) {
            interface->State.ToolsAciNesting++;
        }
    } else if (!hw->tools_aci_mode) {
        status = KEP_SUCCESS;
    } else if (recovery && hw->bus.func != 0) {
        status = KEP_STATUS_RECOVERY_MODE_PF_CONTEXT;
    } else if (interface->State.ToolsAciNesting > 0) {
        status = _KepTeskRefreshToolsAciTimestamp(Handle);
        if (status == KEP_SUCCESS) {
            interface->State.ToolsAciNesting++;
        }
    } else {
        status = TakeOwnership(Handle, interface);
    }
    KepDebugPrint(TESK_DEBUG_TOOLS_ACI_ENTRY, "Exiting %s with status 0x%X\n", __func__, status);
    return status;
}

KEP_STATUS _KepTeskReleaseToolsAci(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(TESK_DEBUG_TOOLS_ACI_ENTRY, "Entering %s\n", __func__);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (IsBlankFlashMode(Handle)) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "%s:%d: Blank flash mode detected - Tools ACI ownership is not required\n",
                      __func__, __LINE__);
        return KEP_SUCCESS;
    }
    if (!interface->Hw.tools_aci_mode) {
        return KEP_SUCCESS;
    }
    if (interface->State.ToolsAciNesting == 1) {
        if ((ReadToolsReg(Handle, TESK_TOOLS_ACI_ENABLE) & TESK_TOOLS_ACI_ENABLE_BIT) == 0) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "Tools ACI is not enabled \n");
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
        if ((ReadToolsReg(Handle, TESK_TOOLS_ACI_CONTROL) & TESK_J63_HICR_C) != 0) {
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
        WriteToolsReg(Handle, TESK_TOOLS_ACI_DESC_WINDOW, TESK_TOOLS_ACI_OWNER_FREE);
    }
    if (interface->State.ToolsAciNesting > 0) {
        interface->State.ToolsAciNesting--;
    }
    return KEP_SUCCESS;
}
