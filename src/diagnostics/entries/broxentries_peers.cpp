// The test entries whose other end is a second party: the two sides of the
// command protocol at a given speed, the peer sender/responder test on a
// second adapter, the lock-step of a virtual function toward itself and
// the tests over the multi-adapter table (its transmit/receive test and its
// external loopback).
#include <cstring>

#include "broxdiag_engine.h"
#include "broxeng_dual.h"
#include "broxeng_lockstep.h"
#include "broxeng_multi.h"
#include "broxeng_responder.h"
#include "broxentries.h"
#include "broxentries_frame.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "keplink.h"
#include "kepos_memory.h"
#include "keptxrx.h"

namespace {

// The speed codes the sending side advertises in place of the half-duplex ones.
constexpr uint32_t k10Half = 0x1;
constexpr uint32_t k10Full = 0x2;
constexpr uint32_t k100Half = 0x4;
constexpr uint32_t k100Full = 0x8;
constexpr uint64_t kCommandPacketFormat = 0xFF010001ull;
constexpr uint32_t kCommandPacketSize = 1024;
// The descriptor format of the lock-step on a virtual function.
constexpr uint32_t kAdvancedDescriptors = 1;
// The flags the peer adapter is opened with.
constexpr uint32_t kPeerOpenFlags = 0xFF000000u;

// The adapter as both sides of the command protocol start it: the link
// settings read, the adapter reset and the speed advertised.
BROX_TXRX_PARAMETERS *StartAtSpeed(BROX_ADAPTER_NODE *Node, uint32_t SpeedCode, KEP_LINK_SETTINGS *Settings)
{
    (void)KepGetLinkSettings(Node->AdapterHandle, Settings);
    (void)KepResetAdapter(Node->AdapterHandle);
    BROX_TXRX_PARAMETERS *parameters = BroxAllocateTxrxParameters(0);
    Settings->AutoNegEnabled = 1;
    Settings->ForcedSpeedDuplex = 0;
    Settings->AutoNegAdvertisedSpeedDuplex = SpeedCode;
    if (parameters != nullptr) {
        parameters->PacketSize = kCommandPacketSize;
        parameters->PacketFormat = kCommandPacketFormat;
        parameters->GenerateRandomPacketData = 1;
        parameters->AcceptBroadcastPackets = 1;
        parameters->DisableK1 = 1;
    }
    return parameters;
}

}  // namespace

KEP_STATUS BroxTestReceiveFromSender(BROX_ADAPTER_NODE *Node, uint32_t SpeedCode, uint64_t PacketCount,
                                     int32_t *StopFlag, uint64_t *PeerRecord)
{
    if (Node == nullptr || PeerRecord == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_LINK_SETTINGS settings = {};
    BROX_TXRX_PARAMETERS *parameters = StartAtSpeed(Node, SpeedCode, &settings);
    if (parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    parameters->PacketsToSend = PacketCount;
    parameters->PacketsToReceive = PacketCount;
    Node->TestProgress = 1;
    const KEP_STATUS status = _BroxGenericTestReceiveFromSender(Node, &settings, parameters, StopFlag, PeerRecord);
    Node->TestProgress = 0;
    KEP_FREE(parameters);
    return status;
}

KEP_STATUS BroxTestSendToReceiver(BROX_ADAPTER_NODE *Node, uint32_t SpeedCode, int32_t *StopFlag)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_LINK_SETTINGS settings = {};
    BROX_TXRX_PARAMETERS *parameters = StartAtSpeed(Node, SpeedCode, &settings);
    if (parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    parameters->ConfirmEveryTransmit = 1;
    if (SpeedCode == k10Half || SpeedCode == k10Full) {
        settings.AutoNegAdvertisedSpeedDuplex = k10Full;
        parameters->PacketPacingMicrosecondValue = 500;
    } else if (SpeedCode == k100Half || SpeedCode == k100Full) {
        settings.AutoNegAdvertisedSpeedDuplex = k100Full;
        parameters->PacketPacingMicrosecondValue = 300;
    } else {
        parameters->PacketPacingMicrosecondValue = 2;
    }
    Node->TestProgress = 1;
    const KEP_STATUS status = _BroxGenericTestSendToReceiver(Node, &settings, parameters, StopFlag);
    Node->TestProgress = 0;
    KEP_FREE(parameters);
    return status;
}

namespace {

void SetPeerParameters(BROX_TXRX_PARAMETERS *Parameters)
{
    Parameters->PacketVerifyPercentage = 100;
    Parameters->PacketFormat = 0xFF020001ull;
    Parameters->MinRandomPacketSize = 64;
    Parameters->MaxRandomPacketSize = 1500;
    Parameters->ConfirmEveryTransmit = 1;
    Parameters->AcceptBroadcastPackets = 1;
    Parameters->GenerateRandomPacketData = 1;
    Parameters->GenerateRandomPayloadData = 1;
    Parameters->GenerateRandomPacketSize = 1;
    Parameters->GenerateRandomPayloadSize = 1;
    Parameters->VerifyReceiveData = 1;
    Parameters->RestrictToExpectedSource = 1;
}

}  // namespace

KEP_STATUS BroxTestPeerSenderResponder(BROX_ADAPTER_NODE *Node, const KEP_DEVICE_LOCATION *PeerLocation,
                                       int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Entering %s\n", "BroxTestPeerSenderResponder");
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Test peer sender responder\n");
    auto *parameters = static_cast<BROX_TXRX_PARAMETERS *>(KEP_ALLOCATE(sizeof(BROX_TXRX_PARAMETERS)));
    auto *peer = static_cast<BROX_ADAPTER_NODE *>(KEP_ALLOCATE(sizeof(BROX_ADAPTER_NODE)));
    KEP_STATUS status = KEP_INVALID_PARAMETER;
    if (Node != nullptr && peer != nullptr && StopFlag != nullptr && parameters != nullptr &&
        PeerLocation != nullptr) {
        std::memset(parameters, 0, sizeof *parameters);
        std::memset(static_cast<void *>(peer), 0, sizeof *peer);
        SetPeerParameters(parameters);
        BroxInitializeAdapterNodeFromLocation(PeerLocation, peer);
        status = BroxInitializeAdapter(kPeerOpenFlags, peer);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_TEST_LINES, "Error: adapter initialization failed\n");
        } else {
            status = _BroxGenericTestPeerSenderResponder(Node, peer, parameters, StopFlag);
            (void)BroxReleaseAdapter(peer);
        }
    }
    if (parameters != nullptr) {
        KEP_FREE(parameters);
    }
    if (peer != nullptr) {
        KEP_FREE(peer);
    }
    return status;
}

namespace {

void SetIovParameters(BROX_TXRX_PARAMETERS *Parameters)
{
    Parameters->PacketsToSend = 500;
    Parameters->DiagTestMaxMissingPackets = 10;
    Parameters->PacketSize = 1008;
    Parameters->MinRandomPacketSize = 64;
    Parameters->MaxRandomPacketSize = 1500;
    Parameters->HwStatErrorThreshold = 1;
    Parameters->PacketVerifyPercentage = 100;
    Parameters->PacketFormat = 0xFF020001ull;
    Parameters->ClearStatsCounts = 1;
    Parameters->StopOnDescWbError = 1;
    Parameters->ConfirmEveryTransmit = 1;
    Parameters->GenerateRandomPacketData = 1;
    Parameters->GenerateRandomPayloadData = 1;
    Parameters->GenerateRandomPacketSize = 1;
    Parameters->StopOnHwStatError = 1;
    Parameters->VerifyReceiveData = 1;
}

// The virtual function's units on and its descriptors advanced; false with
// the failing step's line printed.
bool PrepareVirtualFunction(KEP_ADAPTER_HANDLE Handle)
{
    if (KepResetAdapter(Handle) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_RESET, "BroxTestIovTransmitAndReceive: Adapter reset failed\n");
        return false;
    }
    if (KepSetTransmitUnit(Handle, true) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_PARAMETERS, "BroxTestIovTransmitAndReceive: Could not enable transmit unit\n");
        return false;
    }
    if (KepSetReceiveUnit(Handle, true) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_PARAMETERS, "BroxTestIovTransmitAndReceive: Could not enable receive unit\n");
        return false;
    }
    if (KepSetTxDescriptorType(Handle, kAdvancedDescriptors) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_PARAMETERS,
                      "BroxTestIovTransmitAndReceive: Could not set transmit descriptor type\n");
        return false;
    }
    if (KepSetRxDescriptorType(Handle, kAdvancedDescriptors) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_PARAMETERS, "BroxTestIovTransmitAndReceive: Could not set receive descriptor type\n");
        return false;
    }
    return true;
}

}  // namespace

KEP_STATUS BroxTestIovTransmitAndReceive(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    BROX_TXRX_PARAMETERS *parameters = BroxAllocateTxrxParameters(0);
    if (parameters == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    SetIovParameters(parameters);
    KEP_STATUS status = BROX_STATUS_ADAPTER_NOT_READY;
    if (PrepareVirtualFunction(Node->AdapterHandle)) {
        status = _BroxGenericTestTransmitAndReceiveLockStep(Node, parameters, Node->MacAddress, 0, nullptr, StopFlag);
        if (status != KEP_SUCCESS) {
            (void)KepResetAdapter(Node->AdapterHandle);
            status =
                _BroxGenericTestTransmitAndReceiveLockStep(Node, parameters, Node->MacAddress, 0, nullptr, StopFlag);
        }
    }
    (void)KepStopAdapter(Node->AdapterHandle);
    KEP_FREE(parameters);
    return status;
}

KEP_STATUS BroxTestMultipleAdapterTxRx(BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                                       uint32_t PacketSize, const uint8_t *Payload, int32_t *StopFlag)
{
    if (BroxGetMultipleAdapterCount() == 0) {
        return BROX_STATUS_MULTI_ADAPTER_LIST_EMPTY;
    }
    if (Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _BroxGenericTestMultipleAdapterTxRx(Parameters, LinkSettings, PacketSize, Payload, StopFlag);
}

KEP_STATUS BroxLaunchMultipleAdapterExternalLoopback(uint32_t Argument, int32_t *StopFlag,
                                                     BROX_TXRX_PARAMETERS Parameters)
{
    if (StopFlag != nullptr) {
        *StopFlag = 0;
    }
    return _BroxLaunchMultipleAdapterExternalLoopback(&Parameters, Argument, StopFlag);
}

KEP_STATUS BroxTestDualAdapterSenderResponder(BROX_ADAPTER_NODE *Node, BROX_ADAPTER_NODE *Peer,
                                              BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                                              uint32_t PacketSize, const uint8_t *Payload, int32_t *StopFlag)
{
    return _BroxGenericTestDualAdapterSenderResponder(Node, Peer, Parameters, LinkSettings, PacketSize, Payload,
                                                      StopFlag);
}
