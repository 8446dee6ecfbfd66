// The circuit-breaker test: in PHY loopback the port sends one IPv4 test
// packet in three passes, and the breaker's counters show what it did with
// the looped frames: nothing matched the first packet, the breaker took the
// second packet's frames away from the host, and with its rules only
// counting it matched the third's and passed them on. The link settings
// and the breaker are restored on every path.
#include <cstring>

#include "broxeng_txrx.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "olvi_d_breaker.h"
#include "olvi_i.h"
#include "olvi_link.h"

namespace {
constexpr uint32_t kPacketBytes = 100;
// Broadcast from a fixed locally administered address, IPv4 UDP from
// 192.168.0.127 to 192.168.0.101, then 18 bytes of data.
constexpr uint8_t kTemplate[] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x0C, 0xB0, 0x01, 0x08, 0x00, 0x45, 0x00, 0x00, 0x62,
    0x00, 0x01, 0x00, 0x00, 0xFF, 0x11, 0x00, 0x00, 0xC0, 0xA8, 0x00, 0x7F, 0xC0, 0xA8, 0x00, 0x65, 0x11, 0x22,
    0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xEE, 0xFF, 0x00, 0x11, 0x22, 0x33,
};
static_assert(sizeof kTemplate == 52, "the circuit-breaker packet's template is 52 bytes");
constexpr uint32_t kSourceLastByte = 29;
constexpr uint32_t kDestinationLastByte = 33;

constexpr uint32_t kFirstPassPackets = 100;
constexpr uint32_t kLastPassPackets = 400;
constexpr uint32_t kPacingUs = 1000;
constexpr uint64_t kPacketFormat = 0xFF000003ull;
constexpr uint32_t kSettleMs = 1000;
constexpr uint32_t kFilterTake = 1;
constexpr uint32_t kFilterCount = 0;

// The breaker's counters: frames passed on to the host, frames it handled
// and frames it matched.
constexpr uint32_t kHostFrames = 0x2810;
constexpr uint32_t kHandledFrames = 0x4080;
constexpr uint32_t kMatchedFrames = 0x4074;

// The registers the test clears before it starts.
constexpr uint32_t kClearedSingles[] = {0, 1, 5, 13};
constexpr uint32_t kRuleTable = 2;
constexpr uint32_t kRuleTableElements = 32;
constexpr uint32_t kClearedTables[] = {3, 4, 6, 7, 8, 9, 10, 12, 14, 15, 16, 17, 18};
constexpr uint32_t kQ60ClearedTables[] = {11, 19};
constexpr uint32_t kTableElements = 31;
constexpr uint32_t kQ60SecondElements[] = {5, 13};

struct Counters {
    uint32_t Host;
    uint32_t Handled;
    uint32_t Matched;
};

Counters ReadCounters(KEP_ADAPTER_HANDLE Handle, const OLVI_CIRCUIT_BREAKER_SET *Set)
{
    Counters counters = {};
    (void)Set->Read(Handle, kHostFrames, &counters.Host);
    (void)Set->Read(Handle, kHandledFrames, &counters.Handled);
    (void)Set->Read(Handle, kMatchedFrames, &counters.Matched);
    return counters;
}

void ClearForTest(KEP_ADAPTER_HANDLE Handle, const OLVI_CIRCUIT_BREAKER_SET *Set, bool Q60)
{
    const uint32_t stride = Set->Stride;
    for (uint32_t reg : kClearedSingles) {
        _BroxOlviWriteCircuitBreaker(Handle, Set, stride, reg, 0, 0);
    }
    if (Q60) {
        for (uint32_t single : Set->Single) {
            (void)Set->Write(Handle, single, 0);
        }
        for (uint32_t reg : kQ60SecondElements) {
            _BroxOlviWriteCircuitBreaker(Handle, Set, stride, reg, 1, 0);
        }
    }
    for (uint32_t element = 0; element < kRuleTableElements; element++) {
        _BroxOlviWriteCircuitBreaker(Handle, Set, stride, kRuleTable, element, 0);
    }
    for (uint32_t reg : kClearedTables) {
        for (uint32_t element = 0; element < kTableElements; element++) {
            _BroxOlviWriteCircuitBreaker(Handle, Set, stride, reg, element, 0);
        }
    }
    if (Q60) {
        for (uint32_t reg : kQ60ClearedTables) {
            for (uint32_t element = 0; element < kTableElements; element++) {
                _BroxOlviWriteCircuitBreaker(Handle, Set, stride, reg, element, 0);
            }
        }
    }
}

BROX_TXRX_PARAMETERS TestParameters()
{
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.PacketCountLimit = kFirstPassPackets;
    parameters.PacketsToSend = kFirstPassPackets;
    parameters.PacketsToReceive = kFirstPassPackets;
    parameters.PacketSize = kPacketBytes;
    parameters.PacketPacingMicrosecondValue = kPacingUs;
    parameters.PacketFormat = kPacketFormat;
    parameters.ConfirmEveryTransmit = 1;
    parameters.DontResetAdapter = 1;
    parameters.AcceptBroadcastPackets = 1;
    parameters.CalculatePacketDataCrc = 1;
    return parameters;
}

// The three passes over a configured breaker in PHY loopback.
KEP_STATUS RunPasses(BROX_ADAPTER_NODE *Node, const OLVI_CIRCUIT_BREAKER_SET *Set, uint8_t *Packet, bool Settle)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    BROX_TXRX_PARAMETERS parameters = TestParameters();
    constexpr uint32_t kPasses = 3;
    for (uint32_t pass = 1; pass <= kPasses; pass++) {
        (void)BroxClearStatistics(Node);
        int32_t stop = 0;
        const KEP_STATUS run = BroxCallTransmitAndReceiveSlot(Node, &parameters, Packet, kPacketBytes, Packet, &stop);
        if (Settle) {
            KepDelayMilliseconds(kSettleMs);
        }
        const Counters seen = ReadCounters(handle, Set);
        bool passed = false;
        if (pass == 1) {
            // Nothing matches a packet from 192.168.0.127.
            passed = seen.Handled == 0 && seen.Matched == 0;
            Packet[kSourceLastByte] = 100;
            Packet[kDestinationLastByte] = 127;
        } else if (pass == 2) {
            // The source rule takes the frames from 192.168.0.100: none reaches the host.
            passed = seen.Handled != 0 && seen.Matched != 0 && seen.Host == 0;
            _BroxOlviConfigureCircuitBreaker(handle, Set, Set->Stride, kFilterCount);
            Packet[kSourceLastByte] = 100;
            Packet[kDestinationLastByte] = 101;
            parameters.PacketsToSend = kLastPassPackets;
            parameters.PacketsToReceive = kLastPassPackets;
        } else {
            // Counting rules match every frame and pass them on.
            passed = seen.Handled >= kLastPassPackets && seen.Matched >= kLastPassPackets && seen.Host != 0;
        }
        if (!passed) {
            return BROX_STATUS_CIRCUIT_BREAKER_TEST_FAILED;
        }
        if (run != KEP_SUCCESS) {
            return run;
        }
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxOlviTestCircuitBreaker(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint64_t macId = KepGetMacType(handle);
    const OLVI_CIRCUIT_BREAKER_SET *set = _BroxOlviCircuitBreakerSetOf(macId);
    if (set == nullptr || !_BroxOlviIsCircuitBreakerEnabled(handle)) {
        return BROX_STATUS_TEST_NOT_SUPPORTED;
    }
    auto *packet = static_cast<uint8_t *>(KEP_ALLOCATE(kPacketBytes));
    if (packet == nullptr) {
        return BROX_STATUS_TEST_NOT_SUPPORTED;
    }
    std::memset(packet, 0, kPacketBytes);
    std::memcpy(packet, kTemplate, sizeof kTemplate);
    const bool settle = _BroxOlviIsCircuitBreakerDevice(handle);
    (void)KepResetAdapter(handle);
    ClearForTest(handle, set, macId == KEP_MAC_TYPE_1G_63);
    KEP_LINK_SETTINGS saved = {};
    (void)KepGetLinkSettings(handle, &saved);
    KEP_LINK_SETTINGS loopback = {};
    loopback.Size = sizeof loopback;
    loopback.AutoNegEnabled = 1;
    (void)_KepOlviGetSupportedLinkModes(handle, &loopback.AutoNegAdvertisedSpeedDuplex);
    loopback.LoopbackMode = KEP_LOOPBACK_PHY;
    (void)KepResetLink(handle, &loopback, nullptr);
    (void)KepSetTransmitUnit(handle, true);
    (void)KepSetReceiveUnit(handle, true);
    _BroxOlviConfigureCircuitBreaker(handle, set, set->Stride, kFilterTake);
    if (settle) {
        KepDelayMilliseconds(kSettleMs);
    }
    const KEP_STATUS status = RunPasses(Node, set, packet, settle);
    saved.LoopbackMode = KEP_LOOPBACK_NONE;
    (void)KepResetLink(handle, &saved, nullptr);
    (void)KepStopAdapter(handle);
    _BroxOlviClearCircuitBreaker(handle, set, set->Stride);
    KEP_FREE(packet);
    return status;
}

KEP_STATUS _BroxOlviTestCircuitBreakerHook(BROX_ADAPTER_NODE *Node, uint64_t First, uint64_t Second, uint64_t Third,
                                           uint64_t Fourth, uint64_t Fifth)
{
    (void)First;
    (void)Second;
    (void)Third;
    (void)Fourth;
    (void)Fifth;
    return _BroxOlviTestCircuitBreaker(Node);
}
