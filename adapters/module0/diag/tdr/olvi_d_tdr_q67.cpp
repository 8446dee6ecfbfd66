// The Q67 PHY's TDR (its tester at register 0xB0, the pairs' words at 0xB0
// to 0xB3) and its cable quality (slot 44 of PHY type 5): the nearest
// faulty pair is the worst.
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "olvi_d_tdr.h"

namespace {

constexpr uint32_t kCategory = 0x100000u;

// The tester's control register; once the test is done it holds pair A's
// word, and the next three registers pairs B to D.
constexpr uint32_t kRegTdr = 0xB0;
constexpr uint16_t kTdrStart = 0x8000;
constexpr uint16_t kTdrBusy = 0x8000;
constexpr uint32_t kSettleMs = 10;
constexpr uint32_t kTdrMs = 4000;

uint16_t ReadTdrRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Reg)
{
    uint16_t value = 0;
    (void)KepReadPhyRegister16(Handle, Reg, &value);
    return value;
}

} // namespace

KEP_STATUS _BroxOlviQ67PerformTdr(BROX_ADAPTER_NODE *Node, OLVI_M88_TDR_RESULT *Result)
{
    if (Node == nullptr || Result == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Result = {};
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    _BroxOlviTdrPrepare(handle);
    (void)KepWritePhyRegister16(handle, kRegTdr, kTdrStart);
    KepDelayMilliseconds(kSettleMs);
    KepDelayMilliseconds(kTdrMs);
    // Done, the control register is pair A's word: valid once bit 15 clears.
    const OLVI_OWN_TDR_TESTER tester = {ReadTdrRegister, kRegTdr, kRegTdr, kTdrBusy, 0, OLVI_M88_TDR_STATUS_MASK};
    return _BroxOlviTdrCollect(handle, &tester, Result);
}

KEP_STATUS _BroxOlviQ67GetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details)
{
    if (Node == nullptr || Quality == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    BROX_CABLE_QUALITY scratch = {};
    BROX_CABLE_QUALITY &details = Details != nullptr ? *Details : scratch;
    details = {};
    KepDebugPrint(kCategory, "... In _BroxOlvi88EC022GetCableQuality\n");
    OLVI_M88_TDR_RESULT result = {};
    const KEP_STATUS status = KepGetMacType(Node->AdapterHandle) == KEP_MAC_TYPE_1G_40
                                  ? _BroxOlviQ67PerformTdr(Node, &result)
                                  : _BroxOlvi88EC022PerformTdr(Node, &result);
    if (status != KEP_SUCCESS) {
        *Quality = BROX_CABLE_QUALITY_FAULT;
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    return _BroxOlviM88WordsQuality(&result, false, Quality, &details);
}
