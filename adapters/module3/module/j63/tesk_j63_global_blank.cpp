// Global blank-flash detection of a J63 adapter. A blank J63 (no valid
// Shadow RAM bank) may still have flash command registers that serve the
// flash; when even a 4-byte read at offset 0 through them fails, nothing
// but the bit-banged lines reach the chip: global blank-flash mode.
#include "tesk_i.h"
#include "tesk_j63_flash_regs.h"

namespace {
constexpr uint32_t kProbeBytes = 4;
} // namespace

KEP_STATUS _KepTeskReadGlobalBlankFlash(KEP_ADAPTER_HANDLE Handle, bool *GlobalBlank)
{
    if (GlobalBlank == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t dword = 0;
    *GlobalBlank = _KepJ63ReadFlashDwords(Handle, 0, &dword, kProbeBytes) != KEP_SUCCESS;
    return KEP_SUCCESS;
}
