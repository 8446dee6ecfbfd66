// Node accessors, the periodic test callback and the node's random
// permutation of byte values.
#include "broxapi.h"
#include "kepos_util.h"

KEP_ADAPTER_HANDLE VudGetKepAdapterHandle(const BROX_ADAPTER_NODE *Node)
{
    return Node != nullptr ? Node->AdapterHandle : nullptr;
}

KEP_DEVICE_LOCATION *BroxGetDeviceLocation(BROX_ADAPTER_NODE *Node)
{
    return Node != nullptr ? &Node->DeviceLocation : nullptr;
}

PCI_DEVICE *BroxGetPciDevice(BROX_ADAPTER_NODE *Node) { return Node != nullptr ? &Node->PciDevice : nullptr; }

uint8_t *BroxGetMacAddress(BROX_ADAPTER_NODE *Node) { return Node != nullptr ? Node->MacAddress : nullptr; }

BROX_TEST_STATISTICS *BroxGetTestStatistics(BROX_ADAPTER_NODE *Node)
{
    return Node != nullptr ? &Node->Statistics : nullptr;
}

void *BroxGetHwStatisticsBuffer(BROX_ADAPTER_NODE *Node) { return Node != nullptr ? Node->HwStatistics : nullptr; }

uint32_t BroxGetInitFlags(const BROX_ADAPTER_NODE *Node) { return Node != nullptr ? Node->InitFlags : 0; }

int32_t BroxGetTestProgress(const BROX_ADAPTER_NODE *Node) { return Node != nullptr ? Node->TestProgress : 0; }

KEP_LINK_STATE *BroxGetLinkState(BROX_ADAPTER_NODE *Node) { return &Node->LinkState; }

KEP_STATUS BroxSetTxRxCallback(BROX_ADAPTER_NODE *Node, BROX_TXRX_CALLBACK_FUNCTION Callback, uint32_t Interval,
                               void *Argument)
{
    if (Node == nullptr || Callback == nullptr || Interval == 0) {
        return KEP_INVALID_PARAMETER;
    }
    if (Node->TxRxCallback.IntervalMilliseconds != 0) {
        return BROX_STATUS_CALLBACK_NOT_REGISTERED;
    }
    Node->TxRxCallback.Argument = Argument;
    Node->TxRxCallback.Function = Callback;
    Node->TxRxCallback.IntervalMilliseconds = Interval;
    Node->TxRxCallback.LastRun = 0;
    return KEP_SUCCESS;
}

KEP_STATUS BroxClearTxRxCallback(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (Node->TxRxCallback.IntervalMilliseconds == 0 || Node->TxRxCallback.Function == nullptr) {
        status = BROX_STATUS_CALLBACK_NOT_REGISTERED;
    }
    Node->TxRxCallback = BROX_TXRX_CALLBACK{};
    return status;
}

void _BroxSeedRandom(void) { KepInitializeRandomGenerator(); }

uint32_t _BroxRandom(void) { return KepGetRandomNumber(); }

void _BroxShuffleRandomPermutation(BROX_ADAPTER_NODE *Node, uint8_t Reset)
{
    if (Node == nullptr) {
        return;
    }
    if (Reset) {
        for (uint32_t i = 0; i < BROX_RANDOM_PERMUTATION_SIZE; i++) {
            Node->RandomPermutation[i] = static_cast<uint8_t>(i);
        }
    }
    _BroxSeedRandom();
    for (uint32_t swap = 0; swap < 1024; swap++) {
        uint8_t first = static_cast<uint8_t>(_BroxRandom() & 0xFF);
        uint8_t second = static_cast<uint8_t>(_BroxRandom() & 0xFF);
        uint8_t kept = Node->RandomPermutation[first];
        Node->RandomPermutation[first] = Node->RandomPermutation[second];
        Node->RandomPermutation[second] = kept;
    }
}
