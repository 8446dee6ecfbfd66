// Start and stop of the 10-gigabit adapter: the shared code starts the
// hardware, and an adapter opened to run (init flag bit 31) gets its
// transmit and receive resources, its rings and the transmit and receive
// defaults.
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_txrx.h"

namespace {
} // namespace

// Starts the hardware once, then builds the data path for an adapter opened to run: transmit
// resources, receive resources, rings, FIFO layouts and defaults, in that order. An invalid handle
// is refused before the hardware is touched.
KEP_STATUS _KepTeskStartAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // A second start on a running adapter succeeds here, so resources are not allocated twice.
    if (!hw->adapter_stopped) {
        return KEP_SUCCESS;
    }
    // The result is held, not acted on at once: a nonzero value still lets the resources and rings
    // be set up, and is tested after them to skip the FIFO layouts and defaults.
    const int32_t started = tesk_start_hw(hw);
    if ((adapter->InitFlags & TESK_INIT_START) == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Skipping TX/RX register setup.\n");
        return KEP_SUCCESS;
    }
    KEP_STATUS status = _KepTeskAllocateTransmitResources(Handle, TESK_DEFAULT_COUNT, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "KepTeskStartAdapter failed to allocate TX resources\n");
        return status;
    }
    status = _KepTeskAllocateReceiveResources(Handle, TESK_DEFAULT_COUNT, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "KepTeskStartAdapter failed to allocate RX resources\n");
        return status;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Setting up tx/rx resources and programming HW descriptor ring locations\n");
    // Needs both sets of resources, because it programs the ring locations into the hardware.
    status = _KepTeskSetupRings(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "KepTeskStartAdapter setup TX and RX resources failed\n");
        return status;
    }
    if (started != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Skipping TX/RX register setup.\n");
        return KEP_SUCCESS;
    }
    // Both FIFO layouts come from the adapter's interface record and are applied before the
    // defaults; their results are ignored.
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    (void)_KepTeskSetTxFifoLayout(Handle, interface->TxFifoLayout);
    (void)_KepTeskSetRxFifoLayout(Handle, interface->RxFifoLayout);
    KepDebugPrint(KEP_DEBUG_FLASH, "Setup tx and rx defaults\n");
    status = KepTeskSetupTxDefaults(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "KepTeskSetupTxDefaults failed\n");
    }
    status = KepTeskSetupRxDefaults(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "KepTeskSetupRxDefaults failed\n");
    }
    return status;
}

// Needs the hardware record alone. The result of the hardware stop is dropped, so a valid handle
// gets success.
KEP_STATUS _KepTeskStopAdapter(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    (void)tesk_stop_adapter(hw);
    return KEP_SUCCESS;
}
