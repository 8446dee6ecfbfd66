// The IOV test: two virtual functions of the adapter turned on and opened
// as nodes, a loopback test on each, the family's mailbox test between the
// physical function and the first, and one packet from the first to the
// second through the adapter's internal switch. The functions are turned
// off and their nodes released on every way out past their enabling.
#include <cstring>

#include "broxapi.h"
#include "broxdiag_engine.h"
#include "broxentries.h"
#include "broxfeatures.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "kepstatus.h"
#include "keptxrx.h"

namespace {
// Brings up two virtual functions, runs the tests on them from the simplest to the one needing
// both, and takes them down again. _BroxGenericTestIov does the bring-up as a chain in which each
// step runs only if the one before succeeded, then passes the physical node and both virtual nodes
// to TestFunctions. One status travels through the whole chain and is what the caller gets, as the
// results of the teardown calls are discarded. The mailbox and switch tests can also be called
// alone and check their own arguments.
constexpr uint32_t kVirtualFunctions = 2;
constexpr uint32_t kSwitchPacketBytes = 1008;
constexpr uint32_t kSwitchPacketType = 2;
constexpr uint32_t kSwitchPacketVariant = 0;
constexpr uint32_t kTransmitWait = 500;
constexpr uint32_t kReceiveTries = 500;
constexpr uint32_t kReceivePauseMs = 1;
constexpr uint32_t kMailboxPeerPresent = 1;

// Both buffers of the switch test, freed with the record.
struct SwitchBuffers {
    // Either allocation may fail on its own. The user of the record has to test both pointers, and
    // the destructor frees whichever one was obtained.
    uint8_t *Transmit = static_cast<uint8_t *>(KEP_ALLOCATE(kSwitchPacketBytes));
    uint8_t *Receive = static_cast<uint8_t *>(KEP_ALLOCATE(kSwitchPacketBytes));
    SwitchBuffers() = default;
    // Copying is ruled out because two records holding the same pointers would free each buffer
    // twice.
    SwitchBuffers(const SwitchBuffers &) = delete;
    SwitchBuffers &operator=(const SwitchBuffers &) = delete;
    ~SwitchBuffers()
    {
        if (Transmit != nullptr) {
            KEP_FREE(Transmit);
        }
        if (Receive != nullptr) {
            KEP_FREE(Receive);
        }
    }
};

// The loopback tests of both functions, then the mailbox and the switch.
KEP_STATUS TestFunctions(BROX_ADAPTER_NODE *Node, BROX_ADAPTER_NODE *const *Functions, int32_t *StopFlag)
{
    KEP_STATUS result = KEP_SUCCESS;
    for (uint32_t v = 0; v < kVirtualFunctions; v++) {
        if (Functions[v] == nullptr) {
            KepDebugPrint(BROX_DEBUG_ENGINE, " _BroxGenericTestIov: VF[%X] not found.\n", v);
            result = BROX_STATUS_TEST_NOT_SUPPORTED;
            continue;
        }
        // The first failing loopback test ends the sequence, so the mailbox and the switch are not
        // tried on a function that cannot pass its own traffic.
        result = BroxTestIovTransmitAndReceive(Functions[v], StopFlag);
        if (result != KEP_SUCCESS) {
            return result;
        }
    }
    if (result != KEP_SUCCESS) {
        return result;
    }
    // The switch test comes last because it resets both functions and leaves them stopped, while
    // the mailbox test still needs them as the loopback tests left them.
    result = _BroxTestIovMailbox(Node, Functions[0], StopFlag);
    if (result == KEP_SUCCESS) {
        result = _BroxTestIovTwoVfTxRx(Functions[0], Functions[1]);
    }
    return result;
}
} // namespace

KEP_STATUS _BroxTestIovMailbox(BROX_ADAPTER_NODE *Node, BROX_ADAPTER_NODE *VirtualNode, int32_t *StopFlag)
{
    // The stop flag is required here, although _BroxGenericTestIov passes its own on unchecked. A
    // null flag therefore ends that test with an invalid parameter status once it gets this far.
    if (Node == nullptr || VirtualNode == nullptr || StopFlag == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // The mailbox test is supplied per adapter family through the node's function table. A family
    // without one yields not implemented, which TestFunctions treats like any other failure, so
    // the switch test is then not run.
    if (Node->Functions.FuncTestIovMailbox == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return Node->Functions.FuncTestIovMailbox(Node, VirtualNode, StopFlag, kMailboxPeerPresent);
}

KEP_STATUS _BroxTestIovTwoVfTxRx(BROX_ADAPTER_NODE *First, BROX_ADAPTER_NODE *Second)
{
    if (First == nullptr || Second == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    SwitchBuffers buffers;
    KepDebugPrint(BROX_DEBUG_ENGINE, "\nEntering _BroxTestIovTwoVfTxRx to test switch packet buffer\n");
    // Returning here leaks nothing, since the record's destructor releases a buffer that was
    // allocated alone. Neither adapter has been touched yet.
    if (buffers.Transmit == nullptr || buffers.Receive == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    KEP_ADAPTER_HANDLE sender = First->AdapterHandle;
    KEP_ADAPTER_HANDLE receiver = Second->AdapterHandle;
    (void)KepResetAdapter(sender);
    (void)KepResetAdapter(receiver);
    // Addressed to the second function's MAC address, which is what lets the internal switch pick
    // the receiver. The returned length, not the buffer size, is what gets transmitted.
    const uint32_t length = BroxBuildCustomPacket(First, Second->MacAddress, kSwitchPacketType, kSwitchPacketVariant,
                                                  kSwitchPacketBytes, nullptr, 0, buffers.Transmit);
    (void)KepSetTransmitUnit(sender, true);
    (void)KepSetReceiveUnit(receiver, true);
    KepDebugPrint(BROX_DEBUG_ENGINE, " _BroxTestIovTwoVfTxRx: Transmitting packet from VF1 to VF2\n");
    KEP_STATUS result = KepTransmitDataAndConfirm(sender, buffers.Transmit, length, kTransmitWait, nullptr);
    // A failed transmit skips the receive loop but not the two stops at the end.
    if (result != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, " _BroxTestIovTwoVfTxRx:Transmit failed code 0x%08x - %s\n", result,
                      KepGetStatusCodeText(result));
    } else {
        std::memset(buffers.Receive, 0, kSwitchPacketBytes);
        // Up to 500 tries with a pause of 1 ms before each, so a packet that never comes costs at
        // least half a second.
        for (uint32_t n = 0; n < kReceiveTries; n++) {
            KepDelayMilliseconds(kReceivePauseMs);
            // The receive is offered the whole buffer: with a length of 0 it
            // would copy nothing, and nothing compares equal to anything.
            uint32_t received = kSwitchPacketBytes;
            result = KepReceiveData(receiver, buffers.Receive, &received, nullptr);
            // An empty try is not final, but its status stays in the result: if no later try
            // succeeds, the status of the last receive is what the caller sees.
            if (result != KEP_SUCCESS) {
                continue;
            }
            KepDebugPrint(BROX_DEBUG_ENGINE, " _BroxTestIovTwoVfTxRx:Packet received\n");
            // The upper bound keeps the compare inside both buffers of 1008 bytes. A length of 0
            // is refused because comparing no bytes always reports a match.
            if (received != 0 && received <= kSwitchPacketBytes &&
                std::memcmp(buffers.Receive, buffers.Transmit, received) == 0) {
                KepDebugPrint(BROX_DEBUG_ENGINE, " _BroxTestIovTwoVfTxRx:Packet validated correctly.\n");
                // Leaves the loop with the success status of the receive still in the result.
                break;
            }
            KepDebugPrint(BROX_DEBUG_ENGINE,
                          " _BroxTestIovTwoVfTxRx:Packet failed validation. Will see if another packet exists.\n");
            // A packet that fails validation is no pass, even on the last try.
            result = BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
    }
    (void)KepStopAdapter(sender);
    (void)KepStopAdapter(receiver);
    return result;
}

KEP_STATUS _BroxGenericTestIov(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering _BroxGenericTestIov and enabling virtual functions\n");
    KEP_STATUS result = KEP_SUCCESS;
    // The test needs both functions, so an adapter offering one or none is reported as not
    // supported before it is reset.
    if (KepGetNumOfSupportedVfs(handle) < kVirtualFunctions) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, " _BroxGenericTestIov: Error no supported VF's.\n");
        result = BROX_STATUS_TEST_NOT_SUPPORTED;
    } else {
        KepDebugPrint(BROX_DEBUG_ENGINE, " _BroxGenericTestIov: Enabling %d VFs for testing.\n",
                      static_cast<int>(kVirtualFunctions));
        (void)KepResetAdapter(handle);
        result = _BroxSetPreferredLoopbackMode(Node, nullptr);
        if (result != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, " _BroxGenericTestIov: Could not setup loopback mode code 0x%08x - %s\n",
                          result, KepGetStatusCodeText(result));
        } else if (!BroxPollForValidLinkState(Node, StopFlag, 0)) {
            // The link poll answers only yes or no, so the status for the caller is set here.
            result = KEP_STATUS_NO_LINK;
            KepDebugPrint(BROX_DEBUG_ENGINE, " _BroxGenericTestIov: Could establish link error code 0x%08x - %s\n",
                          result, KepGetStatusCodeText(result));
        } else if ((result = KepEnableVirtualDevices(handle, kVirtualFunctions, true)) != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, " _BroxGenericTestIov: Could not enable VFs error code 0x%08x - %s\n",
                          result, KepGetStatusCodeText(result));
        } else {
            // From here on the virtual functions are enabled, and control must run down to the
            // disabling call below. An early return in this branch would leave them on.
            BROX_ADAPTER_LIST list = BroxInitializeVirtualAdapters(Node, kVirtualFunctions);
            if (list == nullptr) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, " _BroxGenericTestIov: VF adapter list not found.\n");
            }
            BROX_ADAPTER_NODE *functions[kVirtualFunctions] = {};
            for (uint32_t v = 0; v < kVirtualFunctions; v++) {
                // Without a list both entries become null, and TestFunctions reports them as not
                // found, so the teardown is shared with the normal case.
                functions[v] = list != nullptr ? BroxGetNthAdapter(list, static_cast<int32_t>(v)) : nullptr;
            }
            result = TestFunctions(Node, functions, StopFlag);
            // The order matters: the nodes were taken from the list, so they are released before
            // the list is freed, and the functions are disabled only when no node for them is left
            // open.
            for (uint32_t v = 0; v < kVirtualFunctions; v++) {
                if (functions[v] != nullptr) {
                    KepDebugPrint(BROX_DEBUG_ENGINE, " _BroxGenericTestIov: Releasing virtual adapter %d\n",
                                  static_cast<int>(v));
                    (void)BroxReleaseAdapter(functions[v]);
                }
            }
            BroxFreeAdapterList(&list);
            KepDebugPrint(BROX_DEBUG_ENGINE, " _BroxGenericTestIov: Disabling virtual functions in config space\n");
            (void)KepEnableVirtualDevices(handle, kVirtualFunctions, false);
        }
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxGenericTestIov: returning code 0x%08x - %s\n", result,
                  KepGetStatusCodeText(result));
    return result;
}
