// The offload mode of the 10-gigabit module: switching offload bits on and
// off by running each feature's set-up, and the default configuration of
// each supported feature installed at initialization.
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepoffload.h"
#include "kepos_time.h"
#include "tesk_diag.h"
#include "tesk_diag_filters.h"
#include "tesk_diag_regs.h"

using namespace tesk_diag;

namespace {
// Offload mode bits.
constexpr uint32_t kChecksums = KEP_OFFLOAD_CHECKSUMS, kSegmentation = KEP_OFFLOAD_SEGMENTATION;
constexpr uint32_t kMacSecurity = KEP_OFFLOAD_MAC_SECURITY, kIpsec = KEP_OFFLOAD_IPSEC, kTimesync = KEP_OFFLOAD_TIMESYNC;
constexpr uint32_t kRegisterSetUp = 0x20000, kTupleFilters = 0x40000 | KEP_OFFLOAD_FIVE_TUPLE_FILTERS;
constexpr uint32_t kDefaultTupleFilters = KEP_OFFLOAD_FIVE_TUPLE_FILTERS;
constexpr uint32_t kEthertype8886 = KEP_OFFLOAD_BCN_TAG, kDceMode = KEP_OFFLOAD_DCE_MODE;
constexpr uint32_t kFcoeCrc = KEP_OFFLOAD_FCOE_CRC, kRss = KEP_OFFLOAD_RSS, kGorlance = 0x2000000, kFilterModes = 0x70000000u;
constexpr uint32_t kLowFeatures = 0xF0;
// Registers of the register set-up.
constexpr uint32_t kMacControl = 0x4240, kMacControlSegmentation = 0x401, kMacControlChecksum = 0x1;
constexpr uint32_t kMacControlRegisterSetUp = 0x2;
constexpr uint32_t kGeneralPurpose = 0x900, kGeneralPurposeBit = 0x80, kRxQueueZeroStats = 0x102C;
constexpr uint32_t kDmaControl = 0x12000, kSrrctlZero = 0x2100, kSrrctlDropBit = 0x2000000;
constexpr uint32_t kRxDmaControl = 0x2F00, kRxDmaBit7 = 0x80, kPoolTypeZero = 0x5480, kPoolTypeBits = 0x110;
constexpr uint32_t kSettleMs = 10;

bool Has(uint32_t Bits, uint32_t Mask) { return (Bits & Mask) != 0; }

void RegisterSetUp(KEP_ADAPTER_HANDLE Handle)
{
    if (!AboveJ21(Handle)) {
        return;
    }
    (void)KepEnableInterrupts(Handle, false);
    (void)Modify(Handle, kGeneralPurpose, 0, kGeneralPurposeBit);
    (void)Modify(Handle, kRxQueueZeroStats, 0, 0x1);
    (void)Modify(Handle, kDmaControl, 0x2, 0x1);
    (void)Modify(Handle, kMacControl, 0, kMacControlRegisterSetUp);
    (void)Modify(Handle, kSrrctlZero, 0, kSrrctlDropBit);
    (void)Modify(Handle, kRxDmaControl, kRxDmaBit7, 0);
    (void)Modify(Handle, kPoolTypeZero, 0, kPoolTypeBits);
}

KEP_STATUS SwitchOn(KEP_ADAPTER_HANDLE Handle, uint32_t On, uint32_t Mode)
{
    KEP_STATUS result = KEP_STATUS_FEATURE_NOT_SUPPORTED;
    // Each step taken gives the result: the segmentation and checksum
    // engines are on once their control bits are written.
    if (Has(On, kSegmentation)) {
        result = Modify(Handle, kMacControl, 0, kMacControlSegmentation);
        KepDelayMilliseconds(kSettleMs);
    }
    if (Has(On, kChecksums)) {
        result = Modify(Handle, kMacControl, 0, kMacControlChecksum);
        KepDelayMilliseconds(kSettleMs);
    }
    if (Has(On, kRegisterSetUp)) {
        RegisterSetUp(Handle);
        result = KEP_SUCCESS;
    } else if (Has(On, kLowFeatures)) {
        result = KEP_SUCCESS;
    }
    if (Has(On, kMacSecurity)) {
        result = _KepTeskSetupQuellbind(Handle, false, true);
    }
    if (Has(On, kIpsec)) {
        result = Has(Mode, kMacSecurity) ? KEP_STATUS_INITIALIZATION_FAILED : _KepTeskSetupIpsec(Handle, false, true);
    }
    if (Has(On, kTupleFilters)) {
        (void)_KepTeskSetupTupleFilters(Handle, true);
        (void)KepResetAdapter(Handle);
        result = _KepTeskSetupTupleFilters(Handle, true);
    }
    if (Has(On, kEthertype8886)) {
        result = _KepTeskSetupEthertype8886Offload(Handle, true);
    }
    // The FCoE CRC engine is on once the checksum control bit is written,
    // which gives the result like the other register steps.
    if (Has(On, kFcoeCrc)) {
        if (AboveJ21(Handle)) {
            result = Modify(Handle, kMacControl, 0, kMacControlChecksum);
            KepDelayMilliseconds(kSettleMs);
        }
    } else if (Has(On, kDceMode)) {
        result = KEP_SUCCESS;
    }
    if (Has(On, kTimesync)) {
        result = _KepTeskSetupTimesync(Handle, false, true);
    }
    if (Has(On, kRss)) {
        result = _KepTeskSetupRss(Handle, 1);
    }
    if (Has(On, kGorlance)) {
        result = _KepTeskSetupGorlanceFilters(Handle, true);
    }
    if (Has(On, kFilterModes)) {
        result = _KepTeskSetupReceiveFilterModes(Handle, Mode, true);
    }
    return result;
}

KEP_STATUS SwitchOff(KEP_ADAPTER_HANDLE Handle, uint32_t Off, uint32_t Mode, KEP_STATUS Result)
{
    if (Has(Off, kRegisterSetUp)) {
        Result = KEP_SUCCESS;
    }
    if (Has(Off, kMacSecurity)) {
        Result = _KepTeskSetupQuellbind(Handle, false, false);
    }
    if (Has(Off, kIpsec)) {
        Result = _KepTeskSetupIpsec(Handle, false, false);
    }
    if (Has(Off, kTimesync)) {
        Result = _KepTeskSetupTimesync(Handle, false, false);
    }
    if (Has(Off, kTupleFilters)) {
        Result = _KepTeskSetupTupleFilters(Handle, false);
    }
    if (Has(Off, kEthertype8886)) {
        Result = _KepTeskSetupEthertype8886Offload(Handle, false);
    }
    if (Has(Off, kRss)) {
        Result = _KepTeskSetupRss(Handle, 0);
    }
    if (Has(Off, kGorlance)) {
        Result = _KepTeskSetupGorlanceFilters(Handle, false);
    }
    if (Has(Off, kFilterModes)) {
        return _KepTeskSetupReceiveFilterModes(Handle, Mode, false);
    }
    return Result;
}
} // namespace

KEP_STATUS _KepTeskSetOffloadMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    const uint32_t old = KepGetOffloadMode(Handle);
    const uint32_t on = Mode & ~old, off = old & ~Mode;
    KEP_STATUS result = KEP_STATUS_FEATURE_NOT_SUPPORTED;
    if (on != 0) {
        result = SwitchOn(Handle, on, Mode);
    }
    if (off != 0) {
        result = SwitchOff(Handle, off, Mode, result);
    }
    return result;
}

void _KepTeskSetDefaultOffloadConfigurations(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_ADAPTER_HANDLE handle = Adapter;
    if (KepIsOffloadSupported(handle, kSegmentation)) {
        KepSetDefaultOffloadSetting(handle);
    }
    if (KepIsOffloadSupported(handle, kMacSecurity)) {
        (void)_KepTeskSetDefaultQuellbindConfiguration(handle);
    }
    if (KepIsOffloadSupported(handle, kIpsec)) {
        (void)KepSetDefaultIpsecConfiguration(handle);
    }
    if (KepIsOffloadSupported(handle, kDefaultTupleFilters)) {
        (void)_KepTeskSetDefaultTupleFilterConfiguration(handle);
    }
    if (KepIsOffloadSupported(handle, kTimesync)) {
        (void)_KepTeskSetDefaultTimesyncConfiguration(handle);
    }
}
