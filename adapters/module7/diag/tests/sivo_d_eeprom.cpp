// The 100-gigabit EEPROM test: the firmware checks the Shadow RAM's
// checksum under the tools queue and flash ownership (read access), taken
// only when the adapter does not hold it already and given back after.
#include "kepadapter.h"
#include "kepos_debug.h"
#include "sivo_d_tests.h"
#include "sivo_i.h"
#include "sivo_nvm.h"
#include "sivo_status.h"
#include "kepflash.h"

namespace {
// The location the test's lines carry and the categories of its failures.
constexpr char kTestName[] = "_BroxSivoTestEeprom";
constexpr uint32_t kEepromFailure = 0x940000u;
constexpr uint32_t kOwnershipFailure = 0x80000u;

#define SIVO_EEPROM_LOG(Mask, ...) KepDebugPrintWithLocation((Mask), kTestName, __LINE__, __VA_ARGS__)

// The firmware's verdict on the checksum; 0xC86B8006 when it is wrong or
// cannot be asked.
KEP_STATUS VerifyChecksum(sivo_hw *Hw)
{
    const sivo_status status = sivo_nvm_validate_checksum(Hw);
    if (status != SIVO_SUCCESS) {
        SIVO_EEPROM_LOG(kEepromFailure, "Checksum validation failed. Error: %s.\n",
                        _KepSivoGetSharedCodeStatusText(status));
        return BROX_STATUS_EEPROM_TEST_FAILED;
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxSivoTestEeprom(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_STRUCTURE *adapter = Node != nullptr ? _KepSivoGetAdapter(Node->AdapterHandle) : nullptr;
    sivo_hw *hw = Node != nullptr ? _KepSivoGetHw(Node->AdapterHandle) : nullptr;
    if (Node == nullptr || hw == nullptr || !KEP_IS_ADAPTER_VALID(adapter)) {
        SIVO_EEPROM_LOG(kEepromFailure, "Adapter handle is not valid: %p, %p\n", static_cast<void *>(Node),
                        Node != nullptr ? Node->AdapterHandle : nullptr);
        return KEP_INVALID_PARAMETER;
    }
    if (_KepSivoAcquireToolsAq(adapter) != KEP_SUCCESS) {
        SIVO_EEPROM_LOG(kEepromFailure, "Cannot aquire Tools Q.\n");
        return BROX_STATUS_EEPROM_TEST_FAILED;
    }
    KEP_STATUS result = KEP_SUCCESS;
    if (hw->flash_owned) {
        result = VerifyChecksum(hw);
    } else if (KepAcquireFlashOwnership(Node->AdapterHandle, false) != KEP_SUCCESS) {
        SIVO_EEPROM_LOG(kOwnershipFailure, "ERROR: Failed to acquire flash ownership\n");
        result = KEP_STATUS_NOT_SET;
    } else {
        result = VerifyChecksum(hw);
        (void)KepReleaseFlashOwnership(Node->AdapterHandle);
        SIVO_EEPROM_LOG(kOwnershipFailure, "Releasing FLASH ownership\n");
    }
    (void)_KepSivoReleaseToolsAq(adapter);
    return result;
}
