// Pattern tests over blocks of 32-bit MAC registers: one pass writes a
// pattern to every register of the block and reads it back; the test runs
// the five patterns ten times over and stops at the first pass with
// mismatches.
#include "broxdiag_engine.h"
#include "broxdiag_selftest.h"
#include "kepos_debug.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kFixedPatterns[BROX_PATTERN_COUNT] = {0x5A5A5A5Au, 0xA5A5A5A5u, 0, 0x00000000u, 0xFFFFFFFFu};
// The generator's values are 31-bit; each is scaled to 16 bits.
uint32_t Scale16(uint32_t Value) { return static_cast<uint32_t>((uint64_t{Value} * 65535u) >> 31); }
constexpr uint32_t kRegisterStride = 4;
} // namespace

uint32_t _BroxRandomPattern(void)
{
    const uint32_t high = Scale16(_BroxRandom());
    const uint32_t low = Scale16(_BroxRandom());
    return (high << 16) | (low & 0xFFFFu);
}

uint32_t _BroxPatternOf(uint32_t Index, uint32_t RandomPattern)
{
    return Index == BROX_PATTERN_RANDOM_INDEX ? RandomPattern : kFixedPatterns[Index % BROX_PATTERN_COUNT];
}

uint32_t _BroxBlockMemoryTest(BROX_ADAPTER_NODE *Node, uint32_t Offset, uint32_t StartValue, uint32_t PatternMask,
                              uint32_t Count, uint32_t Stride, const int32_t *StopFlag)
{
    uint32_t mismatches = 0;
    for (uint32_t index = 0; index < Count && !BroxStopRequested(StopFlag); index++) {
        (void)KepWriteMacRegister32(Node->AdapterHandle, Offset, StartValue);
        uint32_t value = 0;
        (void)KepReadMacRegister32(Node->AdapterHandle, Offset, &value);
        const uint32_t expected = StartValue & PatternMask;
        if (value != expected) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxBlockMemoryTest:\n");
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Error occurred at address: %X\n", Offset);
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Index:  %d\n", index);
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "StartValue:  %X\n", StartValue);
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "PatternMask: %X\n", PatternMask);
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ReadValue:   %X\n", value);
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "(StartValue & PatternMask): %X\n", expected);
            mismatches++;
        }
        Offset += Stride;
    }
    return mismatches;
}

uint32_t _BroxRegisterPatternTest(BROX_ADAPTER_NODE *Node, uint32_t Offset, uint32_t PatternMask, uint32_t ValueMask,
                                  uint32_t Count, const int32_t *StopFlag)
{
    _BroxSeedRandom();
    uint32_t random = 0;
    for (uint32_t pass = 0; pass < BROX_REGISTER_PATTERN_PASSES && !BroxStopRequested(StopFlag); pass++) {
        const uint32_t index = pass % BROX_PATTERN_COUNT;
        if (index == BROX_PATTERN_RANDOM_INDEX) {
            random = _BroxRandomPattern();
        }
        const uint32_t pattern = _BroxPatternOf(index, random);
        KepDebugPrint(BROX_DEBUG_ENGINE, "Running pattern test with pattern 0x%08x\n", pattern);
        const uint32_t mismatches =
            _BroxBlockMemoryTest(Node, Offset, pattern & ValueMask, PatternMask, Count, kRegisterStride, StopFlag);
        if (mismatches != 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Error count at %d, quitting test\n", mismatches);
            return mismatches;
        }
    }
    return 0;
}
