// The EEPROM test: the stored checksum word against the checksum the
// family computes, then the family's check of the size word.
#include "broxdiag_engine.h"
#include "broxdiag_selftest.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"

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
