// The 100-gigabit module's statistics block: 64-bit totals of the port's
// and the module VSI's hardware counters (40 bits wide, read as a low and a
// high register, or 32 bits), each grown by the difference from its last
// reading masked to the counter's width, so that a counter that wrapped
// still adds what it moved.
#include <cstring>

#include "kepos_debug.h"
#include "sivo_i.h"
#include "sivo_port.h"
#include "sivo_svc_i.h"
#include "sivo_txrx.h"
#include "sivo_txrx_state.h"
#include "sivo_type.h"
#include "sivo_vsi.h"

namespace {
enum class Owner { Port, Vsi };
enum class Side { Receive, Transmit };
// One counter: its place in the block, its register block (8 bytes per
// port or VSI number), its width and the side it counts.
struct SivoCounter {
    uint32_t Index;
    uint32_t Register;
    Owner By;
    uint32_t Width;
    Side Of;
};
const SivoCounter kCounters[] = {
    {SIVO_STAT_PORT_RX_BYTES, 0x380000u, Owner::Port, 40, Side::Receive},
    {SIVO_STAT_PORT_RX_PACKETS, 0x380100u, Owner::Port, 40, Side::Receive},
    {SIVO_STAT_PORT_TX_BYTES, 0x380200u, Owner::Port, 40, Side::Transmit},
    {SIVO_STAT_PORT_TX_PACKETS, 0x380300u, Owner::Port, 40, Side::Transmit},
    // received frames discarded for want of a descriptor
    {SIVO_STAT_RX_DISCARDS, 0x380400u, Owner::Port, 32, Side::Receive},
    {SIVO_STAT_FUNCTION_RX_BYTES, 0x390000u, Owner::Vsi, 40, Side::Receive},
    {SIVO_STAT_FUNCTION_RX_PACKETS, 0x391800u, Owner::Vsi, 40, Side::Receive},
    {SIVO_STAT_FUNCTION_TX_BYTES, 0x393000u, Owner::Vsi, 40, Side::Transmit},
    {SIVO_STAT_FUNCTION_TX_PACKETS, 0x394800u, Owner::Vsi, 40, Side::Transmit},
};
static_assert(SIVO_STAT_FUNCTION_TX_PACKETS < SIVO_STATISTICS_COUNTERS);

void Update(KEP_ADAPTER_HANDLE Handle, bool Transmit, bool Receive)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (hw == nullptr || state == nullptr) {
        return;
    }
    const uint32_t port = hw->port_info != nullptr ? hw->port_info->lport : 0;
    const sivo_vsi_ctx *vsi = sivo_get_vsi_ctx(hw, SIVO_TXRX_VSI_HANDLE);
    for (const SivoCounter &c : kCounters) {
        if ((c.Of == Side::Transmit ? !Transmit : !Receive) || (c.By == Owner::Vsi && vsi == nullptr)) {
            continue;
        }
        const uint32_t at = c.Register + 8u * (c.By == Owner::Port ? port : vsi->vsi_num);
        uint64_t raw = _KepSivoTxRxRead(Handle, at);
        if (c.Width > 32) {
            raw |= static_cast<uint64_t>(_KepSivoTxRxRead(Handle, at + 4)) << 32;
        }
        const uint64_t mask = (1ull << c.Width) - 1;
        raw &= mask;
        state->Statistics[c.Index] += (raw - state->Previous[c.Index]) & mask;
        state->Previous[c.Index] = raw;
    }
}
} // namespace

KEP_STATUS _KepSivoUpdatePacketCounters(KEP_ADAPTER_HANDLE Handle, bool Transmit, bool Receive)
{
    if (_KepSivoTxRxOf(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    Update(Handle, Transmit, Receive);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGetAdapterStatistics(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Size < SIVO_STATISTICS_BYTES) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    Update(Handle, true, true);
    std::memcpy(Buffer, state->Statistics, SIVO_STATISTICS_BYTES);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoClearAdapterStatistics(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    Update(Handle, true, true);
    std::memset(state->Statistics, 0, sizeof state->Statistics);
    return KEP_SUCCESS;
}
