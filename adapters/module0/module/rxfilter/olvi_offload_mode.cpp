// The offload mode of a 1-gigabit adapter: the features whose bits the
// requested mode word adds are switched on, those it drops switched off,
// in one fixed order; the result is the status of the last step run.
#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "olvi_i.h"
#include "olvi_rxfilter.h"
#include "olvi_offload.h"
#include "olvi_timesync.h"
#include "olvi_txrx.h"

namespace {

// One feature step: the mode bits it answers and what runs it.
struct Step {
    uint32_t Bits;
    KEP_STATUS (*Run)(KEP_ADAPTER_HANDLE Handle, bool Enable, uint32_t Requested);
    bool SwitchesOff;
};

KEP_STATUS Segmentation(KEP_ADAPTER_HANDLE Handle, bool, uint32_t) { return _KepOlviEnableSegmentationOffload(Handle); }
KEP_STATUS Checksum9(KEP_ADAPTER_HANDLE Handle, bool On, uint32_t) { return _KepOlviSetRxChecksumControlBit(Handle, 1u << 9, On); }
KEP_STATUS Checksum8(KEP_ADAPTER_HANDLE Handle, bool On, uint32_t) { return _KepOlviSetRxChecksumControlBit(Handle, 1u << 8, On); }
KEP_STATUS Checksum10(KEP_ADAPTER_HANDLE Handle, bool On, uint32_t) { return _KepOlviSetRxChecksumControlBit(Handle, 1u << 10, On); }
KEP_STATUS Checksum11(KEP_ADAPTER_HANDLE Handle, bool On, uint32_t)
{
    if (On) {
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Checksum offload mode enabled\n");
    }
    return _KepOlviSetRxChecksumControlBit(Handle, 1u << 11, On);
}
KEP_STATUS Quellbind(KEP_ADAPTER_HANDLE Handle, bool On, uint32_t) { return _KepOlviSetupQuellbind(Handle, false, On); }
KEP_STATUS Ipsec(KEP_ADAPTER_HANDLE Handle, bool On, uint32_t Requested)
{
    // IPsec and MAC security are not on together.
    if (On && (Requested & KEP_OFFLOAD_MAC_SECURITY) != 0) {
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    return _KepOlviSetupIpsec(Handle, false, On);
}
KEP_STATUS Timesync(KEP_ADAPTER_HANDLE Handle, bool On, uint32_t) { return _KepOlviSetupTimesync(Handle, false, On); }
KEP_STATUS BcnTag(KEP_ADAPTER_HANDLE Handle, bool On, uint32_t) { return _KepOlviSetupBcnTagOffload(Handle, On); }
KEP_STATUS Rss(KEP_ADAPTER_HANDLE Handle, bool On, uint32_t) { return _KepOlviSetupRss(Handle, On); }
KEP_STATUS TupleFilters(KEP_ADAPTER_HANDLE Handle, bool On, uint32_t) { return _KepOlviSetupTupleFilters(Handle, On); }

const Step kSteps[] = {
    {KEP_OFFLOAD_SEGMENTATION, Segmentation, false},
    {0xC0u, Checksum9, true},
    {0x10u, Checksum8, true},
    {0x20u, Checksum10, true},
    {0x400000u, Checksum11, true},
    {KEP_OFFLOAD_MAC_SECURITY, Quellbind, true},
    {KEP_OFFLOAD_IPSEC, Ipsec, true},
    {KEP_OFFLOAD_TIMESYNC, Timesync, true},
    {KEP_OFFLOAD_BCN_TAG, BcnTag, true},
    {0x1000000u, Rss, true},
    {0x4040000u, TupleFilters, true},
};
} // namespace

KEP_STATUS _KepOlviSetOffloadMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (adapter->MacType < KEP_MAC_TYPE_1G_20) {
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    const uint32_t active = KepGetOffloadMode(Handle);
    const uint32_t added = Mode & ~active;
    const uint32_t dropped = active & ~Mode;
    KEP_STATUS status = KEP_SUCCESS;
    for (const Step &step : kSteps) {
        if ((added & step.Bits) != 0) {
            status = step.Run(Handle, true, Mode);
        }
    }
    for (const Step &step : kSteps) {
        if (step.SwitchesOff && (dropped & step.Bits) != 0) {
            status = step.Run(Handle, false, Mode);
        }
    }
    return status;
}
