// The flash security test: the adapter's flash access mode must be the
// normal, protected one.
#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kFlashModeProtected = 0;
constexpr uint32_t kFlashModeUnknown = 3;  // what the access layer answers without a flash-mode operation
} // namespace

KEP_STATUS BroxGenericTestFlashSecurity(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "BroxGenericTestFlashSecurity: Running FLASH security Test\n");
    const uint32_t mode = KepGetFlashMode(Node->AdapterHandle);
    if (mode == kFlashModeProtected) {
        return KEP_SUCCESS;
    }
    return mode == kFlashModeUnknown ? BROX_STATUS_TEST_NOT_SUPPORTED : BROX_STATUS_FLASH_SECURITY_TEST_FAILED;
}
