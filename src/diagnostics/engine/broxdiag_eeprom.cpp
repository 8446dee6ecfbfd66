// The EEPROM test: the stored checksum word against the checksum the
// family computes, then the family's check of the size word; and the
// write test of one word, put back afterwards.
#include "broxdiag_engine.h"
#include "broxdiag_selftest.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepos_time.h"

KEP_STATUS _BroxGenericTestEeprom(BROX_ADAPTER_NODE *Node, uint32_t ChecksumWord)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepStopAdapter(handle);
    uint16_t stored = 0;
    uint16_t computed = 0;
    // A word that cannot be read, or a checksum the family cannot compute,
    // fails the test: both left at 0 must not pass as equal.
    const KEP_STATUS read = KepReadEeprom16(handle, ChecksumWord, &stored);
    const KEP_STATUS computedStatus = KepCalculateEepromChecksum(handle, &computed);
    if (read != KEP_SUCCESS || computedStatus != KEP_SUCCESS || stored != computed) {
        return BROX_STATUS_EEPROM_TEST_FAILED;
    }
    const KEP_STATUS size = KepVerifyEepromSizeWord(handle);
    return size == KEP_SUCCESS || size == KEP_STATUS_NOT_IMPLEMENTED ? KEP_SUCCESS : BROX_STATUS_EEPROM_UNCONFIGURED;
}

namespace {

// The write test's word (the PXE word) and its value.
constexpr uint32_t kWriteWord = 0x30;
constexpr uint16_t kWriteValue = 0xDEAD;
constexpr uint32_t kWriteSettleMs = 100;
constexpr uint32_t kWriteCategory = 0x110000u;

// Writes the word, updates the checksum, waits and reads it back.
uint16_t WriteAndReadBack(KEP_ADAPTER_HANDLE Handle, uint16_t Value)
{
    (void)KepWriteEeprom16(Handle, kWriteWord, Value);
    (void)KepUpdateEepromChecksum(Handle);
    KepDelayMilliseconds(kWriteSettleMs);
    uint16_t read = 0;
    (void)KepReadEeprom16(Handle, kWriteWord, &read);
    return read;
}

} // namespace

KEP_STATUS _BroxTestEepromWordWrite(BROX_ADAPTER_NODE *Node, const char *Entering, uint32_t FailureCategory)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(kWriteCategory, "%s", Entering);
    uint16_t saved = 0;
    (void)KepReadEeprom16(handle, kWriteWord, &saved);
    KEP_STATUS result = KEP_SUCCESS;
    uint16_t read = WriteAndReadBack(handle, kWriteValue);
    if (read != kWriteValue) {
        KepDebugPrint(FailureCategory, "Eeprom write test failed. Wrote 0x%04x and read 0x%04x\n", kWriteValue, read);
        result = BROX_STATUS_EEPROM_TEST_FAILED;
    }
    read = WriteAndReadBack(handle, saved);
    if (read != saved) {
        KepDebugPrint(FailureCategory,
                      "Eeprom write test failed. Wrote 0x%04x and read 0x%04x. Eeprom PXE word 0x%04x may be "
                      "corrupted.\n",
                      saved, read, kWriteWord);
        return BROX_STATUS_EEPROM_TEST_FAILED;
    }
    return result;
}
