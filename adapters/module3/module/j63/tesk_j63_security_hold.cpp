// The helpers the J63 security files share.
#include <cstdint>

#include "device_priv_i.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_security_i.h"
#include "tesk_tools_aci.h"

namespace tesk_j63_security {

uint32_t Le32(const uint8_t *Bytes) { return KepGetLe32(Bytes); }

uint32_t Words32(const uint16_t *Words)
{
    return static_cast<uint32_t>(Words[0]) | (static_cast<uint32_t>(Words[1]) << 16);
}

bool InRecoveryMode(KEP_ADAPTER_HANDLE Handle)
{
    bool recovery = false;
    return _KepTeskIsRecoveryMode(Handle, &recovery) == KEP_SUCCESS && recovery;
}

tesk_hw *HwOf(KEP_ADAPTER_HANDLE Handle) { return KepIsAdapterHandleValid(Handle) ? _KepTeskGetHw(Handle) : nullptr; }

WriteHold::WriteHold(KEP_ADAPTER_HANDLE Handle) : m_handle(Handle)
{
    m_status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, true, &m_taken);
    if (m_status != KEP_SUCCESS) {
        return;
    }
    m_status = _KepTeskAcquireToolsAci(Handle);
    if (m_status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not acquire Tools ACI\n");
        return;
    }
    m_tools = true;
}

void WriteHold::Release()
{
    if (m_tools) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Releasing Tools ACI\n");
        (void)_KepTeskReleaseToolsAci(m_handle);
        m_tools = false;
    }
    _KepJ63GiveBackFlashOwnership(m_handle, m_taken);
    m_taken = false;
}

KEP_STATUS CheckModuleLength(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Length)
{
    uint32_t size = 0;
    const KEP_STATUS status = KepGetFlashModuleSize(Handle, Module, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (size != Length) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Incorrect buffer size\n");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    return KEP_SUCCESS;
}

KEP_STATUS ReadDeviceModule32(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, uint32_t *Value)
{
    uint8_t bytes[4] = {};
    const KEP_STATUS status = KepReadFlashModule(Handle, Module, Offset, bytes, sizeof(bytes));
    if (status == KEP_SUCCESS) {
        *Value = KepGetLe32(bytes);
    }
    return status;
}

} // namespace tesk_j63_security
