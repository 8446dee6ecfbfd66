// The 1-gigabit interrupt test (slot 25): each cause bit of the MAC id
// raised through ICS must show in ICR, then the same causes must deliver an
// MSI message; and the check that one interrupt reaches the system through
// the kernel driver.
#include <cstring>
#include <initializer_list>

#include "broxdiag_msi.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "olvi_d_selftest.h"

namespace {

// The cause bits of the MAC ids, as ranges of bits.
struct CauseRange {
    uint8_t First;
    uint8_t Last;
};
struct CauseRow {
    std::initializer_list<uint64_t> MacIds;
    std::initializer_list<CauseRange> Bits;
};

// clang-format off
const CauseRow kCauseRows[] = {
    {{0, 2, 4, 5}, {{0, 4}, {6, 7}}},
    {{1}, {{0, 8}}},
    {{3, 6}, {{0, 4}, {6, 7}, {9, 10}}},
    {{KEP_MAC_TYPE_1G_30, KEP_MAC_TYPE_1G_31}, {{0, 2}, {4, 4}, {6, 7}, {9, 9}, {15, 18}}},
    {{KEP_MAC_TYPE_1G_50, KEP_MAC_TYPE_1G_51, KEP_MAC_TYPE_1G_52}, {{0, 7}, {9, 9}, {12, 12}, {15, 21}}},
    {{KEP_MAC_TYPE_1G_63}, {{0, 4}, {6, 7}, {9, 14}, {18, 18}, {20, 26}, {28, 28}}},
    {{KEP_MAC_TYPE_1G_64}, {{0, 0}, {2, 9}, {11, 15}, {18, 18}, {20, 20}, {22, 26}, {28, 28}, {30, 30}}},
};
const std::initializer_list<CauseRange> kOtherCauses = {{0, 4}, {6, 7}, {9, 10}, {12, 12}, {15, 16}};
// clang-format on

constexpr uint32_t kSettleMs = 10;
// The register whose bit 4 the first revision of the newest MAC ids clears.
constexpr uint32_t kGpie = 0x1514;
constexpr uint32_t kGpieBit4 = 0x10;

bool HasNoMsiPart(uint64_t MacId) { return MacId == KEP_MAC_TYPE_1G_53 || MacId == KEP_MAC_TYPE_1G_54; }

// Raises each cause of the adapter's MAC id through ICS; true when each
// showed in ICR.
bool _BroxOlviTestInterruptCauses(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint8_t causes[OLVI_INTERRUPT_CAUSES];
    _BroxOlviGetInterruptCauseMask(KepGetMacType(handle), causes);
    for (uint32_t bit = 0; bit < OLVI_INTERRUPT_CAUSES; bit++) {
        if (causes[bit] == 0) {
            continue;
        }
        const uint32_t mask = 1u << bit;
        _BroxOlviMaskAllInterrupts(handle);
        KepDebugPrint(OLVI_DEBUG_TEST, " Pass %d, Setting ICS for bit %x\n", bit, mask);
        (void)KepWriteMacRegister32(handle, OLVI_REG_ICS, mask);
        KepDelayMilliseconds(kSettleMs);
        uint32_t cause = 0;
        (void)KepReadMacRegister32(handle, OLVI_REG_ICR, &cause);
        KepDebugPrint(OLVI_DEBUG_TEST, " Pass %d, Read ICR: %x\n", bit, cause);
        if ((cause & mask) == 0) {
            KepDebugPrint(OLVI_DEBUG_FAILURE, " Failed. The ICR did not respond to the ICS trigger for bit %d\n", mask);
            _BroxOlviMaskAllInterrupts(handle);
            return false;
        }
        KepDelayMilliseconds(kSettleMs);
    }
    _BroxOlviMaskAllInterrupts(handle);
    return true;
}

} // namespace

void _BroxOlviGetInterruptCauseMask(uint64_t MacId, uint8_t Causes[OLVI_INTERRUPT_CAUSES])
{
    std::memset(Causes, 0, OLVI_INTERRUPT_CAUSES);
    const std::initializer_list<CauseRange> *bits = &kOtherCauses;
    for (const CauseRow &row : kCauseRows) {
        for (uint64_t id : row.MacIds) {
            if (id == MacId) {
                bits = &row.Bits;
            }
        }
    }
    for (const CauseRange &range : *bits) {
        for (uint32_t bit = range.First; bit <= range.Last; bit++) {
            Causes[bit] = 1;
        }
    }
}

void _BroxOlviMaskAllInterrupts(KEP_ADAPTER_HANDLE Handle)
{
    (void)KepWriteMacRegister32(Handle, OLVI_REG_IMC, 0xFFFFFFFFu);
    KepDelayMilliseconds(kSettleMs);
    uint32_t cause = 0;
    (void)KepReadMacRegister32(Handle, OLVI_REG_ICR, &cause);
}

KEP_STATUS _BroxOlviTestInterrupts(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint64_t macId = KepGetMacType(handle);
    _BroxOlviMaskAllInterrupts(handle);
    KepDebugPrint(OLVI_DEBUG_TEST, "Resetting Adapter to put into known state.\n");
    (void)KepResetAdapter(handle);
    if (macId > KEP_MAC_TYPE_1G_69 && Node->PciDevice.RevisionId == 0) {
        uint32_t gpie = 0;
        (void)KepReadMacRegister32(handle, kGpie, &gpie);
        (void)KepWriteMacRegister32(handle, kGpie, gpie & ~kGpieBit4);
    }
    const bool passed = _BroxOlviTestInterruptCauses(Node);
    KEP_STATUS status = passed ? KEP_SUCCESS : BROX_STATUS_INTERRUPT_TEST_FAILED;
    if (HasNoMsiPart(macId)) {
        return status;
    }
    BroxAllocateMsiTestMemory(Node);
    Node->MsixCapabilityOffset = 0;
    if (passed && Node->MsiMessagePage != nullptr) {
        uint8_t causes[OLVI_INTERRUPT_CAUSES];
        _BroxOlviGetInterruptCauseMask(macId, causes);
        status = _BroxGenericTestMsiInterrupts(Node, OLVI_REG_ICR, OLVI_REG_ICS, OLVI_REG_IMC, OLVI_REG_IMS, causes);
    }
    _BroxFreeMsiTestMemory(Node);
    (void)KepStopAdapter(handle);
    return status;
}

bool _BroxOlviTestInterruptPropagation(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(OLVI_DEBUG_TEST, "Initializing Interrupts\n");
    if (KepInitializeInterrupts(handle) != KEP_SUCCESS) {
        return false;
    }
    KepDebugPrint(OLVI_DEBUG_TEST, "Beginning Interrupt Propogation Test\n");
    uint32_t cause = 0;
    (void)KepWriteMacRegister32(handle, OLVI_REG_IMC, 0xFFFFFFFFu);
    (void)KepReadMacRegister32(handle, OLVI_REG_ICR, &cause);
    KepDebugPrint(OLVI_DEBUG_TEST, "Setting 1 Interrupt\n");
    (void)KepWriteMacRegister32(handle, OLVI_REG_IMS, 1);
    KepDebugPrint(OLVI_DEBUG_TEST, "Causing 1 interrupt\n");
    (void)KepWriteMacRegister32(handle, OLVI_REG_ICS, 1);
    KepDebugPrint(OLVI_DEBUG_TEST, "Delaying, then checking interrupt.\n");
    KepDelayMilliseconds(kSettleMs);
    KepDebugPrint(OLVI_DEBUG_TEST, "Reading ICR one more time.\n");
    (void)KepReadMacRegister32(handle, OLVI_REG_ICR, &cause);
    KepDebugPrint(OLVI_DEBUG_TEST, "Masking off all interrupts on the adapter\n");
    _BroxOlviMaskAllInterrupts(handle);
    const bool occurred = KepHasInterruptOccurred(handle);
    KepDebugPrint(OLVI_DEBUG_TEST, occurred ? "Interrupt HAS been propagated to the system\n"
                                            : "Interrupt has not been propagated to the system\n");
    (void)KepUninitializeInterrupts(handle);
    return occurred;
}
