// The shared steps of the feature tests (broxfeatures.h).
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "keplink.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_memory.h"
#include "keptxrx.h"

BROX_FEATURE_BUFFERS::BROX_FEATURE_BUFFERS()
    : Transmit(static_cast<uint8_t *>(KEP_ALLOCATE(BROX_FEATURE_BUFFER_BYTES))),
      Receive(static_cast<uint8_t *>(KEP_ALLOCATE(BROX_FEATURE_BUFFER_BYTES)))
{
}

BROX_FEATURE_BUFFERS::~BROX_FEATURE_BUFFERS()
{
    if (Transmit != nullptr) {
        KEP_FREE(Transmit);
    }
    if (Receive != nullptr) {
        KEP_FREE(Receive);
    }
}

void _BroxFeatureLinkSetup(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                           KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)_BroxSetPreferredLoopbackMode(Node, LinkSettings);
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0);
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    (void)KepSetTransmitUnit(handle, true);
    (void)KepSetReceiveUnit(handle, true);
}

KEP_STATUS _BroxFeatureSendAndCatch(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    BROX_FEATURE_BUFFERS *Buffers, uint32_t Length, uint32_t *Options,
                                    uint32_t *Received, int32_t *StopFlag, uint32_t *DescriptorWord)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const KEP_STATUS sent =
        _BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), Buffers->Transmit, Length, Options);
    if (sent != KEP_SUCCESS) {
        return sent;
    }
    std::memset(Buffers->Receive, 0, BROX_FEATURE_BUFFER_BYTES);
    *Received = BROX_FEATURE_BUFFER_BYTES;
    if (DescriptorWord != nullptr) {
        *DescriptorWord = 0;
    }
    return _BroxPollForAndReceivePacket(Node, Parameters, KepGetCurrentRxQueue(handle), Buffers->Receive, Received,
                                        StopFlag, DescriptorWord);
}

void _BroxFeatureLinkRestore(BROX_ADAPTER_NODE *Node)
{
    KEP_LINK_SETTINGS settings = {};
    (void)_BroxGetDefaultLinkSettings(Node, &settings);
    settings.LoopbackMode = 0;
    (void)KepResetLink(Node->AdapterHandle, &settings, nullptr);
}

void _BroxFeatureShutdownWithLinkRestore(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepSetTransmitUnit(handle, false);
    (void)KepSetReceiveUnit(handle, false);
    _BroxFeatureLinkRestore(Node);
    (void)KepSetOffloadMode(handle, 0);
    (void)KepStopAdapter(handle);
}
