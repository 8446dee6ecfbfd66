// The 10-gigabit EEPROM test of the register-driven generations: the
// checksum, the size word and the signature bits, the hardware's view of
// the EEPROM (EEC bit 8), and, on a Shadow RAM kept in flash, a write of
// one word that is put back afterwards.
#include "broxdiag_selftest.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "tesk_d_selftests.h"
#include "tesk_i.h"
#include "tesk_i_eeprom.h"

namespace {

// Word 0 carries the signature 01 in bits 7-6.
constexpr uint32_t kSignatureWord = 0;
constexpr uint16_t kSignatureMask = 0x00C0;
constexpr uint16_t kSignature = 0x0040;
// EEC bit 8: the hardware found an EEPROM and took its contents.
constexpr uint32_t kEepromPresent = 0x100;
constexpr uint32_t kEecRereadUs = 100;

bool EepromPresent(KEP_ADAPTER_HANDLE Handle, uint32_t Eec)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Eec, &value);
    return (value & kEepromPresent) != 0;
}

// The configuration checks of steps 2 to 4: the size word, the signature
// and EEC; 0 when all pass.
KEP_STATUS CheckConfiguration(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_DIAG, "Validating EEPROM size word and signature where applicable\n");
    const KEP_STATUS size = KepVerifyEepromSizeWord(Handle);
    if (size != KEP_SUCCESS && size != KEP_STATUS_NOT_IMPLEMENTED) {
        KepDebugPrint(KEP_DEBUG_DIAG, "EEPROM configuration check failed (size word failed)\n");
        return BROX_STATUS_EEPROM_UNCONFIGURED;
    }
    uint16_t word = 0;
    (void)KepReadEeprom16(Handle, kSignatureWord, &word);
    if ((word & kSignatureMask) != kSignature) {
        KepDebugPrint(KEP_DEBUG_DIAG,
                      "EEPROM configuration check failed (word 0x0A had invalid siguature bits 15:14)\n");
        return BROX_STATUS_EEPROM_UNCONFIGURED;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    const uint32_t eec = hw != nullptr ? hw->reg_values->eec : 0;
    if (!EepromPresent(Handle, eec)) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Hardware does not believe EEPROM is present/valid in EEC bit 8.\n");
        KepDebugPrint(KEP_DEBUG_DIAG,
                      "Delaying and rereading the EEC register again in case other port is in EEPROM autoload.\n");
        KepDelayMicroseconds(kEecRereadUs);
        if (!EepromPresent(Handle, eec)) {
            KepDebugPrint(KEP_DEBUG_DIAG,
                          "Hardware does not believe EEPROM is present/valid in EEC bit 8. Failing test\n");
            return BROX_STATUS_EEPROM_TEST_FAILED;
        }
    }
    return KEP_SUCCESS;
}

}  // namespace

KEP_STATUS _BroxTeskTestEeprom(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t words = 0;
    (void)KepGetEepromSize(handle, &words);
    KepDebugPrint(KEP_DEBUG_DIAG, "Verifying EEPROM Checksum\n");
    const bool checksumValid = _KepTeskIsEepromChecksumValid(handle);
    // The manageability check runs either way; its answer decides nothing.
    (void)KepValidateManageabilityCrcs(handle, nullptr, 0);
    if (!checksumValid) {
        return BROX_STATUS_EEPROM_TEST_FAILED;
    }
    KepDebugPrint(KEP_DEBUG_DIAG, "EEPROM Checksum check passed\n");
    const KEP_STATUS configuration = CheckConfiguration(handle);
    const KEP_EEPROM_INFO *info = KepGetEepromInfoStructure(handle);
    if (info == nullptr) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Failed to read EEPROM info\n");
        return BROX_STATUS_EEPROM_TEST_FAILED;
    }
    if (configuration != KEP_SUCCESS) {
        return configuration;
    }
    return info->Kind == KEP_EEPROM_KIND_SHADOW_RAM ? _BroxTeskTestEepromWrite(Node) : KEP_SUCCESS;
}

KEP_STATUS _BroxTeskTestEepromWrite(BROX_ADAPTER_NODE *Node)
{
    return _BroxTestEepromWordWrite(Node, "Entering _BroxTeskTestEepromWrite to test EEPROM writes for ZUM\n",
                                    KEP_DEBUG_DIAG);
}
