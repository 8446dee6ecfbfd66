// The 10-gigabit interrupt test (slot 25): each cause the MAC raises
// through EICS must show in EICR and deliver its MSI message; and the
// masking of every cause that the interrupt tests start and end with.
#include <cstring>

#include "broxdiag_msi.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "tesk_d_interrupts.h"
#include "tesk_d_selftests.h"

namespace {

constexpr uint32_t kSettleMs = 10;
// The causes the MSI test raises: the queue and general causes 0-19, the
// other causes' bit 30 and, on the first generation only, bit 31.
constexpr uint32_t kGeneralCauses = 20;
constexpr uint32_t kOtherCause = 30;
constexpr uint32_t kFirstGenerationCause = 31;

} // namespace

void _BroxTeskMaskAndClearInterrupts(KEP_ADAPTER_HANDLE Handle)
{
    (void)KepWriteMacRegister32(Handle, TESK_REG_EIMC, 0xFFFFFFFFu);
    KepDelayMilliseconds(kSettleMs);
    uint32_t cause = 0;
    (void)KepReadMacRegister32(Handle, TESK_REG_EICR, &cause);
}

void _BroxTeskFillInterruptExpectations(BROX_ADAPTER_NODE *Node, uint8_t Causes[TESK_INTERRUPT_CAUSES])
{
    std::memset(Causes, 0, TESK_INTERRUPT_CAUSES);
    for (uint32_t bit = 0; bit < kGeneralCauses; bit++) {
        Causes[bit] = 1;
    }
    Causes[kOtherCause] = 1;
    Causes[kFirstGenerationCause] = KepGetMacType(Node->AdapterHandle) == KEP_MAC_TYPE_10G_J21 ? 1 : 0;
}

KEP_STATUS _BroxTeskTestInterrupts(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    _BroxTeskMaskAndClearInterrupts(handle);
    KepDebugPrint(KEP_DEBUG_DIAG, "Resetting Adapter to put into known state.\n");
    (void)KepResetAdapter(handle);
    BroxAllocateMsiTestMemory(Node);
    Node->MsixCapabilityOffset = 0;
    KEP_STATUS status = KEP_SUCCESS;
    if (Node->MsiMessagePage == nullptr) {
        KepDebugPrint(KEP_DEBUG_DIAG, "MSI test is unsupported.\n");
    } else {
        uint8_t causes[TESK_INTERRUPT_CAUSES];
        _BroxTeskFillInterruptExpectations(Node, causes);
        uint32_t control = 0;
        (void)KepReadMacRegister32(handle, TESK_REG_GPIE, &control);
        (void)KepWriteMacRegister32(handle, TESK_REG_GPIE, control | TESK_GPIE_OTHER_CLEAR);
        status = _BroxGenericTestMsiInterrupts(Node, TESK_REG_EICR, TESK_REG_EICS, TESK_REG_EIMC, TESK_REG_EIMS,
                                               causes);
        (void)KepReadMacRegister32(handle, TESK_REG_GPIE, &control);
        (void)KepWriteMacRegister32(handle, TESK_REG_GPIE, control & ~TESK_GPIE_OTHER_CLEAR);
    }
    _BroxFreeMsiTestMemory(Node);
    (void)KepStopAdapter(handle);
    return status;
}
