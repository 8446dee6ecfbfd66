// The VF's good-packet counters: the 32-bit hardware counters extended to
// 64 bits by counting their wraps.
#include "kepregister.h"
#include "tesk_virt.h"

namespace {
constexpr uint32_t kGoodPacketsTransmitted = 0x201C;
constexpr uint32_t kGoodPacketsReceived = 0x101C;
} // namespace

void _KepTeskExtendCounter(uint64_t *Counter, uint32_t Reading, uint32_t *Wraps)
{
    if (Reading < static_cast<uint32_t>(*Counter)) {
        (*Wraps)++;
    }
    *Counter = (static_cast<uint64_t>(*Wraps) << 32) | Reading;
}

KEP_STATUS _KepTeskVirtUpdatePacketCounters(KEP_ADAPTER_HANDLE Handle, bool Transmitted, bool Received)
{
    TESK_VF_STATE *vf = _KepTeskVirtGetState(Handle);
    if (vf == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t reading = 0;
    if (Transmitted) {
        const KEP_STATUS status = KepReadMacRegister32(Handle, kGoodPacketsTransmitted, &reading);
        if (status != KEP_SUCCESS) {
            return status;
        }
        _KepTeskExtendCounter(&vf->GoodPacketsTransmitted, reading, &vf->TransmittedWraps);
    }
    if (Received) {
        const KEP_STATUS status = KepReadMacRegister32(Handle, kGoodPacketsReceived, &reading);
        if (status != KEP_SUCCESS) {
            return status;
        }
        _KepTeskExtendCounter(&vf->GoodPacketsReceived, reading, &vf->ReceivedWraps);
    }
    return KEP_SUCCESS;
}
