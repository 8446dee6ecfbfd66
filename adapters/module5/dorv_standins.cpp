// Stand-ins for services of the 40-gigabit family that other parts of the
// module provide; each answers the family's "not supported".
#include "dorv_module_aq.h"
#include "dorv_rx_ctl.h"

namespace {
constexpr KEP_STATUS kNotSupported = static_cast<KEP_STATUS>(DORV_NOT_SUPPORTED);
} // namespace

// Tools AQ ownership of the module's firmware access.
KEP_STATUS _KepDorvAcquireToolsAq(KEP_ADAPTER_HANDLE, bool) { return kNotSupported; }
KEP_STATUS _KepDorvReleaseToolsAq(KEP_ADAPTER_HANDLE) { return kNotSupported; }

// Base-driver route of one admin command.
KEP_STATUS _KepDorvBaseDriverExecuteAqCommand(KEP_ADAPTER_HANDLE, KEP_ADMINQ_DESCRIPTOR *, void *, uint32_t *, bool)
{
    return kNotSupported;
}

// Wait for a firmware reset to finish.
KEP_STATUS _KepDorvWaitForEmpReset(KEP_ADAPTER_HANDLE) { return kNotSupported; }

// Register writes through the firmware.
KEP_STATUS _KepDorvAqWriteRegister32(KEP_ADAPTER_HANDLE, uint32_t, uint32_t) { return kNotSupported; }

// Receive-control registers.
void dorv_write_rx_ctl(struct dorv_hw *, uint32_t, uint32_t) {}
uint32_t dorv_read_rx_ctl(struct dorv_hw *, uint32_t) { return 0; }
