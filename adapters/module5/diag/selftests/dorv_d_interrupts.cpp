// The 40-gigabit MSI interrupt test: the function switched to MSI with its
// message aimed at a page of the test, the PF's "other causes" interrupt
// triggered in software, and the control and cause registers checked as
// the hardware leaves them.
#include "broxdiag_engine.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "dorv_d_interrupt_mode.h"
#include "dorv_d_selftests.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"

namespace {

constexpr uint32_t kDynamicControl0 = 0x38480;  // PFINT_DYN_CTL0
constexpr uint32_t kCause0 = 0x38780;           // PFINT_ICR0
constexpr uint32_t kCause0Enable = 0x38800;     // PFINT_ICR0_ENA
constexpr uint32_t kLinkList0 = 0x38400;
constexpr uint32_t kInterruptEnable = 0x1;
constexpr uint32_t kEnableAndTrigger = 0x5;  // enable, software trigger
constexpr uint32_t kInterruptEvent = 0x1;
constexpr uint32_t kSoftwareCause = 0x80000000u;
constexpr uint32_t kSettleMs = 10;

// The message data the test aims at its page.
constexpr uint32_t kMessageData = 0xBEEF;
// The MSI capability's dwords after its first: address low and high, data.
constexpr uint32_t kMessageDwords = 3;

void Write(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    (void)KepWriteMacRegister32(Handle, Offset, Value);
}

// Triggers the interrupt and judges what the registers show.
KEP_STATUS TriggerAndCheck(KEP_ADAPTER_HANDLE Handle)
{
    Write(Handle, kDynamicControl0, kInterruptEnable);
    Write(Handle, kCause0Enable, 0);
    Write(Handle, kLinkList0, 0);
    KepDelayMilliseconds(kSettleMs);
    Write(Handle, kDynamicControl0, kEnableAndTrigger);
    KepDelayMilliseconds(kSettleMs);
    if (KepReadMacRegister32Value(Handle, kDynamicControl0) != 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                      "MSI Interrupt Test: Failed. PFINT_DYN_CTL0 register should be cleared by HW.\n");
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    const uint32_t cause = KepReadMacRegister32Value(Handle, kCause0);
    if ((cause & kInterruptEvent) == 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "MSI Interrupt Test: Failed. No interrupt was fired.\n");
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    if ((cause & kSoftwareCause) == 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "MSI Interrupt Test: Failed. Unknown interrupt cause.\n");
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    if (KepReadMacRegister32Value(Handle, kCause0) != 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                      "MSI Interrupt Test: Failed. PFINT_ICR0 register should be cleared after read.\n");
        return BROX_STATUS_INTERRUPT_TEST_FAILED;
    }
    return KEP_SUCCESS;
}

}  // namespace

KEP_STATUS _BroxDorvTestAdapterInterrupt(BROX_ADAPTER_NODE *Node)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering %s\n", "_BroxDorvTestAdapterInterrupt");
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepReadMacRegister32Value(handle, kCause0);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Resetting Adapter to put into known state.\n");
    (void)KepResetAdapter(handle);
    BroxAllocateMsiTestMemory(Node);
    KEP_STATUS status = KEP_SUCCESS;
    if (Node->MsiMessagePage == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "MSI test is unsupported.\n");
        status = BROX_STATUS_INTERRUPT_TEST_FAILED;
    } else {
        DorvInterruptMode mode(Node);
        mode.Select(false);
        const uint32_t message = Node->MsiCapabilityOffset + 4;
        uint32_t saved[kMessageDwords] = {};
        for (uint32_t i = 0; i < kMessageDwords; i++) {
            (void)mode.Dword(message + 4 * i, &saved[i]);
        }
        const uint64_t page = Node->MsiMessagePagePhysical;
        mode.SetDword(message, static_cast<uint32_t>(page));
        mode.SetDword(message + 4, static_cast<uint32_t>(page >> 32));
        mode.SetDword(message + 8, kMessageData);
        status = TriggerAndCheck(handle);
        mode.Restore();
        for (uint32_t i = 0; i < kMessageDwords; i++) {
            mode.SetDword(message + 4 * i, saved[i]);
        }
    }
    _BroxFreeMsiTestMemory(Node);
    (void)KepStopAdapter(handle);
    return status;
}
