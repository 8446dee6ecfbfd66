// What a J63 firmware operation of the Shadow RAM, PFA and MAC-address
// code holds for its length: the tools' command window, then the flash
// ownership for reading or writing unless the caller already holds it.
// Both are given back, in the reverse order, when the hold goes.
#pragma once

#include "kepdebugcategories.h"
#include "kephandle.h"
#include "kepos_debug.h"
#include "kepstatus.h"
#include "tesk_j63_flash.h"
#include "tesk_tools_aci.h"

class TeskJ63Hold {
public:
    // ToolsMessage: the line logged when the tools' window cannot be taken.
    TeskJ63Hold(KEP_ADAPTER_HANDLE Handle, bool ForWrite,
                const char *ToolsMessage = "ERROR: Could not acquire Tools ACI\n")
        : m_handle(Handle)
    {
        m_status = _KepTeskAcquireToolsAci(Handle);
        if (m_status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "%s", ToolsMessage);
            return;
        }
        m_tools = true;
        m_status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, ForWrite, &m_taken);
    }
    ~TeskJ63Hold()
    {
        _KepJ63GiveBackFlashOwnership(m_handle, m_taken);
        if (m_tools) {
            (void)_KepTeskReleaseToolsAci(m_handle);
        }
    }
    TeskJ63Hold(const TeskJ63Hold &) = delete;
    TeskJ63Hold &operator=(const TeskJ63Hold &) = delete;
    // KEP_SUCCESS when both are held.
    KEP_STATUS Status() const { return m_status; }
    // True when the tools' window was taken (a failed status then comes
    // from the flash ownership).
    bool ToolsHeld() const { return m_tools; }

private:
    KEP_ADAPTER_HANDLE m_handle;
    KEP_STATUS m_status = KEP_SUCCESS;
    bool m_tools = false;
    bool m_taken = false;
};
