/*
 * Switches the engine on in a simulated adapter's registers, then links handle, hardware record
 * and device to the adapter; an adapter that failed stays unlinked, with a null handle.
 */
#include "dorv_pe_adapter.h"

#include "sim_fw40_rdma.h"

namespace {
constexpr uint32_t kDoorbellStatus = 0xBE484;
constexpr uint32_t kPeEnabled = 0xB81A0;
constexpr uint16_t kPciFunction = 1;
} // namespace

DorvPeAdapter::DorvPeAdapter(const std::string &Faults, bool DoorbellOn) : a(0x1572, Faults)
{
    if (!a.Ok()) {
        return;
    }
    if (DoorbellOn) {
        // The bit is added to the register's present value, so its other bits survive.
        a.WriteRegister(kDoorbellStatus, a.Register(kDoorbellStatus) | SIM_FW40_RDMA_DOORBELL_ENABLED);
    }
    a.WriteRegister(kPeEnabled, 1);
    handle = a.Hw().back;
    iwHw.back = handle;
    dev.hw = &iwHw;
    a.Hw().rdma_sc_interface = &dev;
    a.Hw().pci_function = kPciFunction;
    a.Family().Record()->AdapterInterface = &a.Hw();
}

DorvPeAdapter::~DorvPeAdapter()
{
    if (a.Ok()) {
        a.Family().Record()->AdapterInterface = nullptr;
    }
}
