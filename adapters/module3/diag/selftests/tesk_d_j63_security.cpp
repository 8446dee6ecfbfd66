// The J63's flash security test: with the end-of-manufacturing fuse set,
// the firmware must answer its version; without it, the flash must be in
// its normal access mode.
#include "kepadapter.h"
#include "kepadminq.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepstatus.h"
#include "tesk_d_selftests.h"
#include "tesk_i.h"
#include "tesk_j63_fw.h"
#include "tesk_tools_aci.h"

namespace {

constexpr uint32_t kEomFuse = 0x1001;
// The bytes of the fuse row read.
constexpr uint16_t kFuseRowBytes = 64;
constexpr uint32_t kNormalFlashMode = 0;
// The access mode in which the flash has no security to test.
constexpr uint32_t kUntestedFlashMode = 3;

// The check under the tools command interface.
KEP_STATUS CheckSecurity(KEP_ADAPTER_HANDLE Handle, tesk_hw *Hw)
{
    uint32_t fuse = 0;
    uint8_t row[kFuseRowBytes] = {};
    if (KepReadFuseBits(Handle, kEomFuse, &fuse, row, kFuseRowBytes) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_DIAG, "ERROR: Cannot read fuse value\n");
        return BROX_STATUS_FLASH_SECURITY_TEST_FAILED;
    }
    if (fuse != 0) {
        return tesk_aci_get_fw_ver(Hw) == TESK_SUCCESS ? KEP_SUCCESS : BROX_STATUS_FLASH_SECURITY_TEST_FAILED;
    }
    const uint32_t mode = KepGetFlashMode(Handle);
    if (mode == kNormalFlashMode) {
        return KEP_SUCCESS;
    }
    return mode == kUntestedFlashMode ? BROX_STATUS_TEST_NOT_SUPPORTED : BROX_STATUS_FLASH_SECURITY_TEST_FAILED;
}

}  // namespace

KEP_STATUS _BroxJ63TestFlashSecurity(BROX_ADAPTER_NODE *Node)
{
    KepDebugPrint(KEP_DEBUG_DIAG, "Entering %s\n", "_BroxJ63TestFlashSecurity");
    if (Node == nullptr) {
        KepDebugPrint(KEP_DEBUG_DIAG, "ERROR: Invalid node.\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    tesk_hw *hw = _KepTeskGetHw(handle);
    if (!KEP_IS_ADAPTER_VALID(static_cast<const KEP_ADAPTER_STRUCTURE *>(handle)) || hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_DIAG, "ERROR: Invalid handle.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (_KepTeskAcquireToolsAci(handle) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_DIAG, "ERROR: Cannot aquire Tools ACI.\n");
        return BROX_STATUS_FLASH_SECURITY_TEST_FAILED;
    }
    const KEP_STATUS status = CheckSecurity(handle, hw);
    (void)_KepTeskReleaseToolsAci(handle);
    return status;
}
