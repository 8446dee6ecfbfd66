// The 40-gigabit Shadow RAM test: with valid firmware and its flash, each
// commit of the Shadow RAM must move the valid mark of the first flash
// bank's control word (bits 7-6 reading 01), the first commit away from
// where it was and the second back again.
#include "broxdiag_engine.h"
#include "devicegen_i.h"
#include "dorv_d_selftests.h"
#include "kepadminq.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepstatus.h"

namespace {

constexpr uint32_t kFirstBankControl = 0;
constexpr uint16_t kBankValidBits = 0xC0;
constexpr uint16_t kBankValid = 0x40;
constexpr int kCommits = 2;

// Whether the first bank carries the valid mark; false when the read fails.
bool FirstBankValid(KEP_ADAPTER_HANDLE Handle, bool *Valid)
{
    uint16_t control = 0;
    if (KepReadFlash16(Handle, kFirstBankControl, &control) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR - failed to read first basic bank control word\n");
        return false;
    }
    *Valid = (control & kBankValidBits) == kBankValid;
    return true;
}

}  // namespace

KEP_STATUS _BroxDorvTestShadowRam(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(BROX_DEBUG_ENGINE, "Shadow RAM test: Verifying firmware status.");
    uint32_t firmware = 0;
    if (KepGetFirmwareStatus(handle, &firmware) != KEP_SUCCESS || firmware != 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Shadow RAM test failed: Flash not present or not valid!\n");
        return BROX_STATUS_FLASH_TEST_FAILED;
    }
    bool valid = false;
    if (!FirstBankValid(handle, &valid)) {
        return BROX_STATUS_FLASH_TEST_FAILED;
    }
    for (int commit = 0; commit < kCommits; commit++) {
        if (KepUpdateEepromChecksum(handle) != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Shadow RAM test failed: Update SW XSum failed!\n");
            return BROX_STATUS_FLASH_TEST_FAILED;
        }
        bool now = valid;
        if (!FirstBankValid(handle, &now)) {
            return BROX_STATUS_FLASH_TEST_FAILED;
        }
        if (now == valid) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Shadow RAM test failed: ShadowRAM commit failed!\n");
            return BROX_STATUS_FLASH_TEST_FAILED;
        }
        valid = now;
    }
    return KEP_SUCCESS;
}
