// The receive checksum offload test: packets with a right IPv4 header
// checksum, then packets whose checksum is one off, each caught by the
// family's receive check, which must report the first good and the second
// bad.
#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepstatus.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kLegacyDescriptors = 0;
constexpr int32_t kProgressSending = 7;
constexpr uint32_t kPasses = 2;
constexpr uint32_t kBadChecksumPass = 1;
// Transmit option: send the packet with its IPv4 checksum as it stands.
constexpr uint32_t kOptionKeepChecksum = 0x10u;

// Sends the pass's packets and judges the family's verdict on each; the
// last hook status, or the failure that ended the pass.
KEP_STATUS RunPass(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint8_t *Buffer, uint32_t Pass,
                   int32_t *StopFlag, KEP_STATUS Result, uint8_t *Verdict)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    for (uint64_t n = 0; n < Parameters->PacketsToSend; n++) {
        const uint32_t length = BroxBuildTestPacket(Node, Parameters, Node->MacAddress, 0, nullptr, Buffer);
        uint32_t options = 1;
        if (Pass == kBadChecksumPass) {
            uint32_t position = 0;
            (void)_BroxComputeIpv4HeaderChecksum(Node, Buffer, &position);
            Buffer[position + 1]++;
            options |= kOptionKeepChecksum;
        }
        (void)_BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), Buffer, length, &options);
        Result = Node->Functions.FuncCheckRxIpv4Checksum != nullptr
                     ? Node->Functions.FuncCheckRxIpv4Checksum(Node, Parameters, StopFlag, Verdict)
                     : KEP_STATUS_NOT_IMPLEMENTED;
        if (Result == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            KepDebugPrint(BROX_DEBUG_FEATURE_RESOURCE, "No packet received in IPV4 checksum test.\n");
            return Result;
        }
        if (Result == BROX_STATUS_PACKET_VALIDATION_FAILED) {
            KepDebugPrint(BROX_DEBUG_FEATURE_RESOURCE, "IPv4 checksum test failed to set IPCS in RX descriptor.\n");
            return Result;
        }
        if (Pass != kBadChecksumPass && *Verdict != 1) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          "IPv4 valid checksum set IPE bit in RX descriptor incorrectly.\n");
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
        if (Pass == kBadChecksumPass && *Verdict != 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          "IPv4 invalid checksum test failed to set IPE bit in RX descriptor correctly.\n");
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
    }
    return Result;
}
} // namespace

KEP_STATUS _BroxGenericTestRxChecksumOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                             KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t moduleId = KepGetAdapterModuleId(handle);
    if (Parameters->DontResetAdapter == 0) {
        (void)KepResetAdapter(handle);
    }
    (void)KepSetRxDescriptorType(handle, kLegacyDescriptors);
    (void)KepStartAdapter(handle);
    _BroxFeatureLinkSetup(Node, Parameters, LinkSettings, StopFlag);
    KEP_STATUS result = KEP_SUCCESS;
    if (moduleId != KEP_MODULE_ID_100G) {
        result = KepSetPromiscuousMode(handle, 0);
        if (result != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s: Setting Promiscuous mode failed with error: 0x%08x - %s\n",
                          "_BroxGenericTestRxChecksumOffload", result, KepGetStatusCodeText(result));
        }
    }
    (void)KepFlushReceiveQueue(handle, KepGetCurrentRxQueue(handle));
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(BROX_FEATURE_BUFFER_BYTES));
    if (buffer == nullptr) {
        result = KEP_STATUS_NOT_ENOUGH_SPACE;
    } else {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Starting RX checksum offload test to see if valid/invalid checksums are "
                                         "identified correctly.\n");
        (void)KepSetOffloadMode(handle, Parameters->EnableOffloads);
        Node->TestProgress = kProgressSending;
        uint8_t verdict = 0;
        for (uint32_t pass = 0; pass < kPasses; pass++) {
            result = RunPass(Node, Parameters, buffer, pass, StopFlag, result, &verdict);
            if (result != KEP_SUCCESS) {
                break;
            }
        }
        KEP_FREE(buffer);
    }
    _BroxFeatureShutdownWithLinkRestore(Node);
    return result;
}
