// Both adapters reset and linked again, and the peer test: the
// dual-adapter test at every link speed both adapters support, slowest
// first.
#include "broxeng_dual.h"

#include <initializer_list>


#include "broxeng_lockstep.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keplink.h"
#include "kepoffload.h"

const BROX_PEER_SPEED kBroxPeerSpeeds[BROX_PEER_SPEED_COUNT] = {
    {0x2, 500, 8, "Link 10mbit entered for testing\n"},
    {0x8, 5000, 9, "Link 100mbit entered for testing\n"},
    {0x20, 15000, 10, "Link 1 gbit entered for testing\n"},
    {0x400, 15000, 11, "Link 2.5 gbit entered for testing\n"},
    {0x800, 15000, 12, "Link 5 gbit entered for testing\n"},
    {0x80, 15000, 13, "Link 10 gbit entered for testing\n"},
    {0x100, 15000, 14, "Link 20 gbit entered for testing\n"},
    {0x1000, 15000, 15, "Link 25 gbit entered for testing\n"},
    {0x200, 15000, 16, "Link 40 gbit entered for testing\n"},
    {0x2000, 15000, 17, "Link 50 gbit entered for testing\n"},
    {0x4000, 15000, 18, "Link 100 gbit entered for testing\n"},
    {0x8000, 15000, 0, "Link 200 gbit entered for testing\n"},
};

namespace {
constexpr uint32_t kLinkAttempts = 3;
constexpr uint32_t kSpeedAttempts = 5;
constexpr uint32_t kSettleMs = 2000;
constexpr uint32_t kLinkSettingsSize = 36;
constexpr uint32_t kSharedDeviceLoopback = 4;
constexpr uint64_t kSharedDeviceMacType = 0x30002;
constexpr uint8_t kDeviceNumberMask = 0x1F;

// The statuses after which a speed is tried again.
bool Retryable(KEP_STATUS Status)
{
    return Status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED || Status == KEP_STATUS_NO_LINK ||
           Status == KEP_STATUS_TRANSMIT_TIMED_OUT;
}

// One attempt at a speed: the dual-adapter test's status, or the link's.
KEP_STATUS TryAtSpeed(BROX_ADAPTER_NODE *Sender, BROX_ADAPTER_NODE *Responder, BROX_TXRX_PARAMETERS *Parameters,
                      KEP_LINK_SETTINGS *Settings, const BROX_PEER_SPEED &Speed, uint32_t Attempt, int32_t *StopFlag)
{
    Sender->TestProgress = Speed.Progress;
    (void)_BroxResetAndLinkBothAdapters(Sender, Responder, Settings, StopFlag);
    const bool valid = _BroxCheckForValidLinkState(Sender);
    KEP_LINK_STATE state = {};
    if (KepGetLinkState(Sender->AdapterHandle, &state) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Could not get link state.");
        return KEP_STATUS_NO_LINK;
    }
    if (!valid) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Breaking out due to no link\n");
        return KEP_STATUS_NO_LINK;
    }
    if (BroxLinkStateField(&state, KEP_LINK_STATE_OFFSET_SPEED) != Speed.Bit) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Link speed was not changed");
        return KEP_STATUS_NO_LINK;
    }
    if (Attempt != 0) {
        KepDelayMilliseconds(kSettleMs);
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Calling BroxTestDualAdapterSenderResponder\n");
    Sender->TestProgress = BROX_PROGRESS_TRANSMITTING_AND_RECEIVING;
    return _BroxGenericTestDualAdapterSenderResponder(Sender, Responder, Parameters, Settings, 0, nullptr, StopFlag);
}
} // namespace

bool _BroxResetAndLinkBothAdapters(BROX_ADAPTER_NODE *Sender, BROX_ADAPTER_NODE *Responder,
                                   KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    for (uint32_t attempt = 0; attempt < kLinkAttempts && !BroxStopRequested(StopFlag); attempt++) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Resetting both adapters\n");
        for (BROX_ADAPTER_NODE *node : {Sender, Responder}) {
            (void)KepResetAdapter(node->AdapterHandle);
            (void)KepResetLink(node->AdapterHandle, LinkSettings, nullptr);
        }
        if (BroxPollForValidLinkState(Sender, StopFlag, 0) && BroxPollForValidLinkState(Responder, StopFlag, 0)) {
            return true;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                      "Could not link at speed %d... resetting and retrying - previous link attempts %d\n",
                      LinkSettings != nullptr ? LinkSettings->AutoNegAdvertisedSpeedDuplex : 0, attempt + 1);
    }
    return false;
}

KEP_STATUS _BroxGenericTestPeerSenderResponder(BROX_ADAPTER_NODE *Sender, BROX_ADAPTER_NODE *Responder,
                                               BROX_TXRX_PARAMETERS *Parameters, int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Entering %s\n", "_BroxGenericTestPeerSenderResponder");
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering peer sender responder test. Pass = %d\n", 0);
    if (Sender == nullptr || Responder == nullptr || Parameters == nullptr) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    KEP_LINK_SETTINGS settings = {};
    settings.Size = kLinkSettingsSize;
    settings.AutoNegEnabled = 1;
    const KEP_DEVICE_LOCATION &a = Sender->DeviceLocation;
    const KEP_DEVICE_LOCATION &b = Responder->DeviceLocation;
    if (a.Bus == b.Bus && (a.DeviceFunction & kDeviceNumberMask) == (b.DeviceFunction & kDeviceNumberMask) && KepGetMacType(Sender->AdapterHandle) == kSharedDeviceMacType) {
        settings.LoopbackMode = kSharedDeviceLoopback;
    }
    uint32_t capabilities[2] = {};
    for (uint32_t i = 0; i < 2; i++) {
        const KEP_STATUS status = KepGetLinkCapabilities((i == 0 ? Sender : Responder)->AdapterHandle,
                                                         &capabilities[i]);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Get Link Capabilities failed - %s.\n",
                          KepGetStatusCodeText(status));
            return BROX_STATUS_HW_CONFIGURATION_FAILURE;
        }
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Link Capabilities: 0x%08x, 0x%08x\n", capabilities[0], capabilities[1]);
    bool marked[BROX_PEER_SPEED_COUNT] = {};
    bool any = false;
    for (uint32_t i = 0; i < BROX_PEER_SPEED_COUNT; i++) {
        const uint32_t bit = kBroxPeerSpeeds[i].Bit;
        marked[i] = (capabilities[0] & bit) != 0 && (capabilities[1] & bit) != 0;
        if (marked[i]) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "%s", kBroxPeerSpeeds[i].Text);
            any = true;
        }
    }
    if (!any) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                      "The test was unable to run. No link speeds were in common on the two adapters.\n");
        return BROX_STATUS_NO_COMPATIBLE_LINK_PARTNER;
    }
    Parameters->DontResetAdapter = 1;
    Parameters->DontStartAdapter = 1;
    Parameters->ClearStatsCounts = 1;
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t i = 0; i < BROX_PEER_SPEED_COUNT; i++) {
        if (BroxStopRequested(StopFlag)) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Breaking due to user hitting escape - pass %d\n", i);
            break;
        }
        if (!marked[i]) {
            continue;
        }
        const BROX_PEER_SPEED &speed = kBroxPeerSpeeds[i];
        Parameters->PacketsToSend = speed.Packets;
        settings.AutoNegAdvertisedSpeedDuplex = speed.Bit;
        KepDebugPrint(BROX_DEBUG_ENGINE, "Linking at speed %d (0=10, 1=100, 2=1gb, 3=10gb)\n", i);
        for (uint32_t attempt = 0; attempt < kSpeedAttempts; attempt++) {
            status = TryAtSpeed(Sender, Responder, Parameters, &settings, speed, attempt, StopFlag);
            if (status == KEP_SUCCESS) {
                break;
            }
            const bool again = Retryable(status);
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          again ? "Error: %s on pass %d. Retrying....\n"
                                : "Error: %s on pass %d. breaking and ending test...\n",
                          KepGetStatusCodeText(status), i);
            if (!again) {
                break;
            }
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "Pass %d of BroxTestDualAdapterSenderResponder returned code 0x%08x %s\n", i,
                      status, KepGetStatusCodeText(status));
        if (status != KEP_SUCCESS) {
            break;
        }
    }
    return status;
}
