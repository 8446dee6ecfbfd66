// The 10-gigabit register tests: one pattern script per MAC generation,
// run between two hardware resets. Each row writes two patterns and
// compares what the register keeps of them; the registers' read-only and
// reserved bits make the expected values differ from the written ones.
#include <vector>

#include "broxdiag_script.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepstatus.h"
#include "tesk_api.h"
#include "tesk_d_selftests.h"
#include "tesk_i.h"

namespace {

constexpr uint32_t kFirstPattern = 0xAAAAAAAAu;
constexpr uint32_t kSecondPattern = 0x55555555u;
// The mask of rows that leave the low seven bits alone.
constexpr uint32_t kAboveBit6 = 0xFFFFFF80u;

// One register's two writes and what each must read back as.
struct PatternRow {
    uint32_t Offset;
    uint32_t FirstWritten, FirstExpected;
    uint32_t SecondWritten, SecondExpected;
    uint32_t Mask;
};

using Script = std::vector<PatternRow>;

// A row writing the two standard patterns.
void Patterns(Script &script, uint32_t Offset, uint32_t FirstExpected, uint32_t SecondExpected,
              uint32_t Mask = BROX_SCRIPT_WHOLE_VALUE)
{
    script.push_back({Offset, kFirstPattern, FirstExpected, kSecondPattern, SecondExpected, Mask});
}

// A row writing the standard patterns and reading them back whole.
void Same(Script &script, uint32_t Offset) { Patterns(script, Offset, kFirstPattern, kSecondPattern); }

// A row writing its own two values and reading them back.
void Values(Script &script, uint32_t Offset, uint32_t First, uint32_t Second,
            uint32_t Mask = BROX_SCRIPT_WHOLE_VALUE)
{
    script.push_back({Offset, First, First, Second, Second, Mask});
}

// The transmit ring's base pair: the high half whole, the low half without
// its seven alignment bits.
void TransmitRing(Script &script, uint32_t High)
{
    Same(script, High);
    Patterns(script, High - 4, 0xAAAAAA80u, 0x55555500u);
}

// The receive ring's base pair of the later generations, written aligned.
void ReceiveRing(Script &script, uint32_t High)
{
    Same(script, High);
    Values(script, High - 4, 0xAAAAAA80u, 0x55555580u);
}

// The receive address registers of the later generations: the high block
// under the low seven bits' mask, the low block whole.
void ReceiveAddresses(Script &script)
{
    for (uint32_t r = 0xCC00; r <= 0xCC1C; r += 4) {
        Values(script, r, 0xAAC00u, 0x55C00u, kAboveBit6);
        Values(script, r - 0x9000, 0xAAC00u, 0x55C00u);
    }
}

void DataBufferRegisters(Script &script)
{
    for (uint32_t r = 0x3200; r <= 0x320C; r += 4) {
        Same(script, r);
    }
}

Script FirstGeneration()
{
    Script script;
    Patterns(script, 0x200, 0x8A8A8AAAu, 0x45454545u);
    Same(script, 0x810);
    DataBufferRegisters(script);
    Patterns(script, 0x5008, 0x20AAAu, 0x14555u);
    Same(script, 0x3D04);
    for (uint32_t n = 0; n < 32; n++) {
        TransmitRing(script, 0x6004 + 0x40 * n);
    }
    for (uint32_t n = 0; n < 64; n++) {
        Same(script, 0x1004 + 0x40 * n);
        Patterns(script, 0x1000 + 0x40 * n, 0xAAAAAA80u, 0x55555500u);
    }
    for (uint32_t r = 0xCC00; r <= 0xCC1C; r += 4) {
        Patterns(script, r, 0xAA800u, 0x55400u);
        Patterns(script, r - 0x9000, 0xAA800u, 0x55400u);
    }
    Same(script, 0x4298);
    Patterns(script, 0x11010, 0xA800000Au, 0x50000005u);
    return script;
}

Script SecondGeneration()
{
    Script script;
    Same(script, 0x810);
    DataBufferRegisters(script);
    for (uint32_t n = 0; n < 32; n++) {
        TransmitRing(script, 0x6004 + 0x40 * n);
    }
    for (uint32_t n = 0; n < 64; n++) {
        ReceiveRing(script, 0x1004 + 0x40 * n);
    }
    ReceiveAddresses(script);
    Same(script, 0x4298);
    Patterns(script, 0x11010, 0xA80000AAu, 0x50000055u);
    return script;
}

Script ThirdGeneration(uint64_t MacType)
{
    Script script;
    Same(script, 0x810);
    Same(script, 0x4330);
    Same(script, 0xF630);
    DataBufferRegisters(script);
    for (uint32_t i = 0; i < 128; i++) {
        TransmitRing(script, 0x6004 + 0x40 * i);
        ReceiveRing(script, i < 64 ? 0x1004 + 0x40 * i : 0xD004 + 0x40 * (i - 64));
    }
    ReceiveAddresses(script);
    if (MacType == KEP_MAC_TYPE_10G_J46) {
        Patterns(script, 0x11010, 0xA80000AAu, 0x50000055u);
    }
    return script;
}

KEP_STATUS AddLines(BROX_ADAPTER_NODE *Node, const Script &script)
{
    for (const PatternRow &row : script) {
        const uint32_t lines[2][2] = {{row.FirstWritten, row.FirstExpected}, {row.SecondWritten, row.SecondExpected}};
        for (const auto &line : lines) {
            KEP_STATUS status = _BroxAddRegisterScriptLine(Node, BROX_SCRIPT_OP_WRITE, BROX_SCRIPT_MEMORY_CSR,
                                                           row.Offset, line[0], row.Mask, 0);
            if (status == KEP_SUCCESS) {
                status = _BroxAddRegisterScriptLine(Node, BROX_SCRIPT_OP_COMPARE, BROX_SCRIPT_MEMORY_CSR,
                                                    row.Offset, line[1], row.Mask, 0);
            }
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
    }
    return KEP_SUCCESS;
}

void ResetHardware(BROX_ADAPTER_NODE *Node)
{
    tesk_hw *hw = _KepTeskGetHw(Node->AdapterHandle);
    if (hw != nullptr) {
        (void)tesk_reset_hw(hw);
    }
}

// Builds the script, runs it between two resets and frees it.
KEP_STATUS RunScript(BROX_ADAPTER_NODE *Node, const Script &script, uint32_t *FailingOffset)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = AddLines(Node, script);
    if (status == KEP_SUCCESS) {
        ResetHardware(Node);
        uint32_t offset = 0, value = 0, line = 0;
        status = _BroxExecuteRegisterScript(Node, &offset, &value, &line);
        if (FailingOffset != nullptr) {
            *FailingOffset = offset;
        }
    }
    (void)_BroxFreeRegisterScript(Node);
    ResetHardware(Node);
    return status;
}

}  // namespace

KEP_STATUS _BroxTeskTestRegistersGen1(BROX_ADAPTER_NODE *Node, uint32_t *FailingOffset, int32_t *)
{
    return RunScript(Node, FirstGeneration(), FailingOffset);
}

KEP_STATUS _BroxTeskTestRegistersGen2(BROX_ADAPTER_NODE *Node, uint32_t *FailingOffset, int32_t *)
{
    return RunScript(Node, SecondGeneration(), FailingOffset);
}

KEP_STATUS _BroxTeskTestRegistersGen3(BROX_ADAPTER_NODE *Node, uint32_t *FailingOffset, int32_t *)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return RunScript(Node, ThirdGeneration(KepGetMacType(Node->AdapterHandle)), FailingOffset);
}
