// The protocol engine's bring-up on a 40-gigabit adapter, step by step with
// each step's undo, and its release.
#include "dorv_d_pe.h"
#include "dorviw.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kFailureMask = 0x2000200;
constexpr uint32_t kEventQueueCount = 1;

struct Step {
    KEP_STATUS (*run)(KEP_ADAPTER_HANDLE Handle, uint16_t Vsi, bool Pf);
    void (*undo)(KEP_ADAPTER_HANDLE Handle, uint16_t Vsi);
    const char *failure;
};

KEP_STATUS Device(KEP_ADAPTER_HANDLE h, uint16_t, bool pf)
{
    return _KepDorvInitializeProtocolEngineSharedCodeDevice(h, pf);
}
void UndoDevice(KEP_ADAPTER_HANDLE h, uint16_t) { (void)_KepDorvFreeProtocolEngineSharedCodeDevice(h); }
KEP_STATUS Vsi(KEP_ADAPTER_HANDLE h, uint16_t vsi, bool) { return _KepDorvEnableProtocolEngineForVsi(h, vsi, true, true); }
void UndoVsi(KEP_ADAPTER_HANDLE h, uint16_t vsi) { (void)_KepDorvEnableProtocolEngineForVsi(h, vsi, false, false); }
KEP_STATUS Loopback(KEP_ADAPTER_HANDLE h, uint16_t vsi, bool) { return _KepDorvEnableVsiLoopback(h, vsi, true); }
void UndoLoopback(KEP_ADAPTER_HANDLE h, uint16_t vsi) { (void)_KepDorvEnableVsiLoopback(h, vsi, false); }
KEP_STATUS Cqp(KEP_ADAPTER_HANDLE h, uint16_t, bool) { return _KepDorvInitializePeControlQueuePair(h); }
void UndoCqp(KEP_ADAPTER_HANDLE h, uint16_t) { (void)_KepDorvDestroyPeControlQueuePair(h); }
KEP_STATUS Hmc(KEP_ADAPTER_HANDLE h, uint16_t, bool) { return _KepDorvAllocateHmcForProtocolEngine(h); }
void UndoHmc(KEP_ADAPTER_HANDLE h, uint16_t) { (void)_KepDorvFreeHmcForProtocolEngine(h); }
KEP_STATUS Ccq(KEP_ADAPTER_HANDLE h, uint16_t, bool) { return _KepDorvInitializePeControlCompletionQueue(h); }
void UndoCcq(KEP_ADAPTER_HANDLE h, uint16_t) { (void)_KepDorvDestroyPeControlCompletionQueuePair(h); }
KEP_STATUS Ceq(KEP_ADAPTER_HANDLE h, uint16_t, bool)
{
    return _KepDorvInitializePeControlCompletionEventQueue(h, kEventQueueCount);
}
void UndoCeq(KEP_ADAPTER_HANDLE h, uint16_t) { (void)_KepDorvDestroyPeControlCompletionEventQueue(h); }
KEP_STATUS Aeq(KEP_ADAPTER_HANDLE h, uint16_t, bool)
{
    return _KepDorvInitializePeAsynchronousEventQueue(h, kEventQueueCount);
}

const Step kSteps[] = {
    {Device, UndoDevice, nullptr},
    {Vsi, UndoVsi, "Failed to initialize PE: Can't enable RDMA and UDA for corresponding VSI\n"},
    {Loopback, UndoLoopback, "Failed to initialize PE: Can't enable VSI loopback\n"},
    {Cqp, UndoCqp, "Failed to initialize PE: Failed to initialize CQP\n"},
    {Hmc, UndoHmc, "Failed to initialize PE: Failed to setup HMC for Protocol Engine\n"},
    {Ccq, UndoCcq, "Failed to initialize PE: Failed to initialize CCQ/CQ0\n"},
    {Ceq, UndoCeq, "Failed to initialize PE: Failed to initialize CCEQ/CEQ0\n"},
    {Aeq, nullptr, "Failed to initialize PE: Failed to initialize AEQ\n"},
};
constexpr uint32_t kStepCount = sizeof kSteps / sizeof kSteps[0];
} // namespace

KEP_STATUS _KepDorvInitializeProtocolEngine(KEP_ADAPTER_HANDLE Handle, uint16_t Vsi, bool Pf)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (Handle == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Vsi >= DORV_PE_VSI_COUNT) {
        (void)_KepDorvFreeHmcForProtocolEngine(Handle);
        return KEP_INVALID_PARAMETER;
    }
    if (!_KepDorvIsProtocolEngineEnabled(Handle, Pf)) {
        KepDebugPrint(kFailureMask, "Failed to initialize PE: Protocol Engine is disabled\n");
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    for (uint32_t i = 0; i < kStepCount; ++i) {
        const KEP_STATUS status = kSteps[i].run(Handle, Vsi, Pf);
        if (status == KEP_SUCCESS) {
            continue;
        }
        if (kSteps[i].failure != nullptr) {
            KepDebugPrint(kFailureMask, "%s", kSteps[i].failure);
        }
        // The steps that succeeded go again, the newest first.
        for (uint32_t j = i; j > 0; --j) {
            kSteps[j - 1].undo(Handle, Vsi);
        }
        return status;
    }
    KepDebugPrint(kFailureMask, "Protocol Engine initialization completed successfully\n");
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvReleaseProtocolEngine(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    dorviw_sc_dev *dev = _KepDorvPeDevice(Handle);
    if (dev == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    struct Destroy {
        bool exists;
        KEP_STATUS (*destroy)(KEP_ADAPTER_HANDLE Handle);
        const char *failure;
    };
    const Destroy queues[] = {
        {dev->aeq != nullptr, _KepDorvDestroyPeAsynchronousEventQueue,
         "Failed to deinitialize PE: Failed to destroy AEQ\n"},
        {dev->ceq[0] != nullptr, _KepDorvDestroyPeControlCompletionEventQueue,
         "Failed to deinitialize PE: Failed to destroy CCEQ\n"},
        {dev->ccq != nullptr, _KepDorvDestroyPeControlCompletionQueuePair,
         "Failed to deinitialize PE: Failed to destroy CCQ\n"},
    };
    for (const Destroy &d : queues) {
        if (!d.exists) {
            continue;
        }
        const KEP_STATUS status = d.destroy(Handle);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kFailureMask, "%s", d.failure);
            return status;
        }
    }
    if (_KepDorvFreeHmcForProtocolEngine(Handle) != KEP_SUCCESS) {
        KepDebugPrint(kFailureMask, "Failed to free HMC structure\n");
    }
    if (dev->cqp != nullptr) {
        const KEP_STATUS status = _KepDorvDestroyPeControlQueuePair(Handle);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kFailureMask, "Failed to deinitialize PE: Failed to destroy CQP\n");
            return status;
        }
    }
    const KEP_STATUS status = _KepDorvFreeProtocolEngineSharedCodeDevice(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kFailureMask, "Failed to destroy Shared Code device structure\n");
    }
    return status;
}
