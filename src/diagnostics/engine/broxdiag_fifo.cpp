// The packet FIFO pattern test: each of the five patterns written to every
// dword of the FIFO and read back, a difference read once more before it
// fails that pattern.
#include "broxdiag_engine.h"
#include "broxdiag_selftest.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "kepmactypefacts.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepregister.h"

namespace {
// The generations whose FIFO is reached only with the adapter control bit
// clear.
bool NeedsControlBitClear(uint64_t MacType)
{
    return KepMacTypeHasTraits(MacType, KEP_MAC_TRAIT_FIFO_CONTROL_BIT_CLEAR);
}
constexpr uint32_t kDwordBytes = 4;
} // namespace

KEP_STATUS _BroxFifoPatternTest(BROX_ADAPTER_NODE *Node, uint32_t DwordCount, const int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (NeedsControlBitClear(KepGetMacType(handle))) {
        const KEP_STATUS status = KepSetAdapterControlBit(handle, 0);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    _BroxSeedRandom();
    KEP_STATUS result = KEP_SUCCESS;
    uint32_t random = 0;
    for (uint32_t index = 0; index < BROX_PATTERN_COUNT && !BroxStopRequested(StopFlag); index++) {
        if (index == BROX_PATTERN_RANDOM_INDEX) {
            random = _BroxRandomPattern();
        }
        const uint32_t pattern = _BroxPatternOf(index, random);
        KepDebugPrint(BROX_DEBUG_ENGINE, "Running pattern test with pattern 0x%08x\n", pattern);
        for (uint32_t dword = 0; dword < DwordCount; dword++) {
            (void)KepWriteFifo32(handle, dword, pattern);
            uint32_t value = 0;
            (void)KepReadFifo32(handle, dword, &value);
            if (value == pattern) {
                continue;
            }
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          "_BroxFifoPatternTest: DWORD %d ReadValue 0x%08x but expected 0x%08x. Rereading..\n", dword,
                          value, pattern);
            (void)KepReadFifo32(handle, dword, &value);
            if (value != pattern) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                              "_BroxFifoPatternTest: DWORD %d ReadValue 0x%08x but expected 0x%08x. Failing..\n", dword,
                              value, pattern);
                result = BROX_STATUS_FIFO_TEST_FAILED;
                break;
            }
        }
    }
    return result;
}

KEP_STATUS _BroxGenericTestFifo(BROX_ADAPTER_NODE *Node, const int32_t *StopFlag)
{
    const uint32_t bytes = KepGetFifoSize(Node->AdapterHandle);
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Entering generic FIFO test.\n");
    (void)KepStopAdapter(Node->AdapterHandle);
    return _BroxFifoPatternTest(Node, bytes / kDwordBytes, StopFlag);
}
