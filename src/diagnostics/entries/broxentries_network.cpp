// The network tests: a responder looked for on the link, then the sender's
// lock-step against it; the preconfigured form and the run at every link
// speed the adapter can do.
#include "broxdiag_engine.h"
#include "broxeng_responder.h"
#include "broxentries.h"
#include "broxentries_frame.h"
#include "devicegen_i.h"
#include "kepadminq.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepmactypes.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {

constexpr uint64_t kDefaultNetworkPackets = 20000;
constexpr uint64_t kPreconfiguredPackets = 5000;
// The packets of the network test: random data, checked on return.
constexpr uint64_t kNetworkPacketFormat = 0xFF020001ull;
// Reruns of a lock-step that lost a packet, and the pause before the last.
constexpr uint32_t kMissingPacketReruns = 5;
constexpr uint32_t kLastRerunPauseMs = 3000;
constexpr uint32_t kResponderSearches = 3;

}  // namespace

KEP_STATUS _BroxRunNetworkTest(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint64_t PacketCount,
                               bool Retry, int32_t *StopFlag)
{
    if (Node == nullptr || StopFlag == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint64_t packets = PacketCount != 0 ? PacketCount : kDefaultNetworkPackets;
    (void)_BroxStartAdapterForTest(Node, nullptr, LinkSettings, true);
    Node->TestProgress = BROX_PROGRESS_FINDING_RESPONDER;
    uint8_t responder[6] = {};
    KEP_STATUS status = _BroxFindResponder(Node, responder, LinkSettings, StopFlag);
    if (status == KEP_SUCCESS) {
        Node->TestProgress = BROX_PROGRESS_RESPONDER_FOUND;
        status = _BroxRunSenderLockStep(Node, packets, 0, nullptr, kNetworkPacketFormat, responder, StopFlag);
        for (uint32_t rerun = 1;
             Retry && status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED && rerun <= kMissingPacketReruns; rerun++) {
            (void)_BroxStartAdapterForTest(Node, nullptr, LinkSettings, true);
            if (rerun == kMissingPacketReruns) {
                KepDelayMilliseconds(kLastRerunPauseMs);
            }
            status = _BroxRunSenderLockStep(Node, packets, 0, nullptr, kNetworkPacketFormat, responder, StopFlag);
        }
    }
    (void)KepStopAdapter(Node->AdapterHandle);
    return status;
}

KEP_STATUS BroxPreconfiguredNetworkTest(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "\nPreconfigured Network Test Beginning\n");
    KEP_STATUS status = KEP_INVALID_PARAMETER;
    for (uint32_t iteration = 0; iteration < kResponderSearches; iteration++) {
        status = _BroxRunNetworkTest(Node, LinkSettings, kPreconfiguredPackets, true, StopFlag);
        if (status != BROX_STATUS_RESPONDER_NOT_FOUND) {
            break;
        }
        KepDebugPrint(BROX_DEBUG_TEST_LINES, "Iteration %d result = %x\n", iteration, status);
        if (iteration + 1 < kResponderSearches) {
            (void)KepResetAdapter(Node->AdapterHandle);
        }
    }
    _BroxPrintTestEnd("Preconfigured Network Test ending", status);
    return status;
}

namespace {

// The speeds of the multispeed test in the order it runs them: the
// capability bit (also the speed code advertised and the link state's
// speed), the line and the packets sent when the caller gives no count.
struct NetworkSpeed {
    uint32_t Bit;
    const char *Line;
    uint32_t Packets;
};
constexpr uint32_t k2500FullA = 0x400;
constexpr uint32_t k2500FullB = 0x800;
constexpr uint32_t k10GigabitFull = 0x80;
constexpr NetworkSpeed kNetworkSpeeds[] = {
    {0x1, "Network test linking at 10 mbit half sending %d packets\n", 2000},
    {0x2, "Network test linking at 10 mbit full sending %d packets\n", 2000},
    {0x4, "Network test linking at 100 mbit half sending %d packets\n", 5000},
    {0x8, "Network test linking at 100 mbit full sending %d packets\n", 5000},
    {0x20, "Network test linking at 1gb full sending %d packets\n", 15000},
    {k2500FullA, "Network test linking at 2.5 gb full sending %d packets\n", 15000},
    {k2500FullB, "Network test linking at 2.5 gb full sending %d packets\n", 15000},
    {k10GigabitFull, "Network test linking at 10 gb full sending %d packets\n", 15000},
    {0x100, "Network test linking at 20 gb full sending %d packets\n", 30000},
    {0x200, "Network test linking at 40 gb full sending %d packets\n", 60000},
    {0x1000, "Network test linking at 25 gb full sending %d packets\n", 30000},
    {0x2000, "Network test linking at 50 gb full sending %d packets\n", 60000},
    {0x4000, "Network test linking at 100 gb full sending %d packets\n", 120000},
    {0x8000, "Network test linking at 200 gb full sending %d packets\n", 120000},
};
// A capability word that says nothing, and the bits the test never runs.
constexpr uint32_t kNoCapabilities = 0xFFFFFFFFu;
constexpr uint32_t kUntestedBits = 0x10u | 0x40u | 0x80000000u;
// The module EEPROM's first byte of a module that cannot run 10 gigabits.
constexpr uint8_t kModuleWithout10G = 17;

// Whether the 100-gigabit adapter must skip 10 gigabits; false with the
// failure's line printed when it cannot tell.
bool Skip10Gigabit(KEP_ADAPTER_HANDLE Handle, bool *Skip)
{
    bool backplane = false;
    if (KepIsBackplaneDevice(Handle, &backplane) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Could not determine if the device is of backplane type.\n");
        return false;
    }
    if (backplane) {
        *Skip = true;
        return true;
    }
    uint8_t module = 0;
    if (KepReadI2CEeprom8(Handle, 0, &module) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Could not get dongle type.\n");
        return false;
    }
    *Skip = module == kModuleWithout10G;
    return true;
}

KEP_STATUS RunAtEverySpeed(BROX_ADAPTER_NODE *Node, uint32_t Capabilities, KEP_LINK_SETTINGS *Settings,
                           uint32_t PacketCount, bool Retry, int32_t *StopFlag, KEP_STATUS Result)
{
    for (const NetworkSpeed &speed : kNetworkSpeeds) {
        if (Result != KEP_SUCCESS) {
            break;
        }
        if ((Capabilities & speed.Bit) == 0) {
            continue;
        }
        Settings->AutoNegAdvertisedSpeedDuplex = speed.Bit;
        if (speed.Bit == k2500FullA || speed.Bit == k2500FullB) {
            Settings->ForcedSpeedDuplex = speed.Bit;
        }
        const uint32_t packets = PacketCount != 0 ? PacketCount : speed.Packets;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        KepDebugPrint(BROX_DEBUG_TEST_LINES, speed.Line, packets);
#pragma GCC diagnostic pop
        Result = _BroxRunNetworkTest(Node, Settings, packets, Retry, StopFlag);
        KepDebugPrint(BROX_DEBUG_TEST_LINES, "Network test result 0x%x (%s), checking link speed\n", Result,
                      KepGetStatusCodeTextOrEmpty(Result));
        KEP_LINK_STATE state = {};
        (void)KepGetLinkState(Node->AdapterHandle, &state);
        const uint32_t linked = BroxLinkStateField(&state, KEP_LINK_STATE_OFFSET_SPEED);
        if (linked != speed.Bit) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "Adapter linked at 0x%x but expected 0x%x\n", linked, speed.Bit);
            return BROX_STATUS_LINK_TEST_FAILED;
        }
    }
    return Result;
}

}  // namespace

KEP_STATUS BroxMultispeedNetworkTest(BROX_ADAPTER_NODE *Node, uint32_t PacketCount, bool Retry, int32_t *StopFlag)
{
    KEP_STATUS result = KEP_INVALID_PARAMETER;
    if (Node != nullptr && StopFlag != nullptr) {
        KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
        KEP_LINK_SETTINGS saved = {};
        (void)KepGetLinkSettings(handle, &saved);
        uint32_t capabilities = 0;
        (void)KepGetLinkCapabilities(handle, &capabilities);
        KEP_LINK_SETTINGS settings = {};
        result = _BroxGetDefaultLinkSettings(Node, &settings);
        capabilities = capabilities == kNoCapabilities ? 0 : capabilities & ~kUntestedBits;
        bool known = true;
        if (KepGetAdapterModuleId(handle) == KEP_MODULE_ID_100G) {
            bool skip = false;
            known = Skip10Gigabit(handle, &skip);
            if (known && skip) {
                KepDebugPrint(BROX_DEBUG_TEST_LINES, "Disabling 10G speed\n");
                capabilities &= ~k10GigabitFull;
            }
        }
        if (known) {
            result = RunAtEverySpeed(Node, capabilities, &settings, PacketCount, Retry, StopFlag, result);
        }
        (void)KepResetLink(handle, &saved, nullptr);
    }
    if (result != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Multispeed Test failed 0x%x (%s)\n", result,
                      KepGetStatusCodeTextOrEmpty(result));
    }
    return result;
}

KEP_STATUS BroxTestFindResponder(BROX_ADAPTER_NODE *Node, uint8_t *ResponderMac, KEP_LINK_SETTINGS *LinkSettings,
                                 int32_t *StopFlag)
{
    if (Node == nullptr || ResponderMac == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    int32_t local = 0;
    int32_t *stop = StopFlag != nullptr ? StopFlag : &local;
    (void)_BroxStartAdapterForTest(Node, nullptr, nullptr, true);
    return _BroxFindResponder(Node, ResponderMac, LinkSettings, stop);
}
