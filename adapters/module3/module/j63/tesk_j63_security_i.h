// What the J63 security files share: their log categories, the byte and
// recovery helpers, and the hold of flash ownership and Tools ACI that the
// checks take for their duration.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"
#include "tesk_type.h"

namespace tesk_j63_security {


uint32_t Le32(const uint8_t *Bytes);
uint32_t Words32(const uint16_t *Words);
bool InRecoveryMode(KEP_ADAPTER_HANDLE Handle);
tesk_hw *HwOf(KEP_ADAPTER_HANDLE Handle);

// Write flash ownership (unless a caller holds it) and then Tools ACI,
// given back in the other order by Release or at the end of the scope;
// Status says whether both were taken.
class WriteHold {
public:
    explicit WriteHold(KEP_ADAPTER_HANDLE Handle);
    ~WriteHold() { Release(); }
    WriteHold(const WriteHold &) = delete;
    WriteHold &operator=(const WriteHold &) = delete;
    KEP_STATUS Status() const { return m_status; }
    void Release();

private:
    KEP_ADAPTER_HANDLE m_handle;
    KEP_STATUS m_status = KEP_SUCCESS;
    bool m_taken = false;
    bool m_tools = false;
};

// Whether a buffer of Length bytes is the size of Module on the device's
// flash; KEP_STATUS_FLASH_IMAGE_BAD (with a debug line) when it is not.
[[nodiscard]] KEP_STATUS CheckModuleLength(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Length);

// A u32 field of a module on the device, read at Offset of its active bank.
[[nodiscard]] KEP_STATUS ReadDeviceModule32(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset,
                                            uint32_t *Value);

} // namespace tesk_j63_security
