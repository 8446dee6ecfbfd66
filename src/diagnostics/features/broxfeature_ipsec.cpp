// The IPsec offload test: a table of test security associations is
// installed and every packet goes out in loopback under the association
// its index selects, the adapter filling the integrity check value (and
// encrypting); what comes back must be reported as IPsec and equal what was
// sent past the headers, but for an ESP packet's trailing check value.
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepeeprom.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "keptxrx.h"

namespace {
// Sends 1500 packets in loopback, each under a security association picked by its index, and
// judges every one before the next goes out. The outer test saves the adapter's offload mode,
// starts the adapter, installs the table and only then turns the IPsec offload on. For each packet
// the association in use is read back from the adapter, and its mode word decides how the returned
// bytes are compared. The first failure ends the loop, after which the saved mode is restored and
// the adapter stopped. The two table functions are not local to this test.
constexpr uint32_t kAdvancedDescriptors = 1;
constexpr uint32_t kPackets = 1500;
constexpr uint32_t kFullPercentage = 100;

// Flags is itself used as a format string and must hold exactly one conversion for a 32-bit value.
// Always returns the validation failure, so callers can print and return in one statement.
KEP_STATUS Failure(const char *Line, const char *Flags, uint32_t Descriptor)
{
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s", Line);
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, Flags, Descriptor);
    return BROX_STATUS_PACKET_VALIDATION_FAILED;
}

// Judges one packet that came back under an association of the mode.
KEP_STATUS JudgePacket(BROX_ADAPTER_NODE *Node, const BROX_FEATURE_BUFFERS &Buffers, uint32_t Length,
                       uint32_t Received, uint32_t Descriptor, uint32_t Mode)
{
    // An AH check value lies in the headers, in front of the payload, so comparing from the
    // payload onward leaves it out. The offset is found in the received packet and applied to
    // both. In the other modes the check value trails the packet, so there the whole packet is
    // compared and the place of a mismatch is judged.
    if (Mode == BROX_IPSEC_MODE_AH) {
        uint32_t kind = 0;
        uint64_t chain = 0;
        const uint32_t offset = _BroxFindPayloadOffset(Buffers.Receive, Received, &kind, &chain);
        if (!_BroxComparePacketDataFromOffset(Node, Buffers.Transmit, Length, Buffers.Receive, Received, offset)) {
            return Failure("IpSec offload failure.\n", "Receive Flags %d\n", Descriptor);
        }
        return KEP_SUCCESS;
    }
    if (!_BroxComparePacketData(Node, Buffers.Transmit, Length, Buffers.Receive, Received, kFullPercentage)) {
        const uint32_t bad = _BroxCorruptPacketStoreOf(Node)->BadOffset;
        // A mismatch is forgiven only within the trailing check value. With 16 such bytes and 100
        // received, a bad offset of 83 fails and 84 passes. The first condition keeps the unsigned
        // subtraction from wrapping on a packet shorter than the check value.
        if (Received < BROX_IPSEC_ICV_BYTES || bad < Received - BROX_IPSEC_ICV_BYTES) {
            return Failure("IpSec offload failure.\n", "Receive Flags %d\n", Descriptor);
        }
        KepDebugPrint(BROX_DEBUG_ENGINE,
                      "Even though the packet match failed, it was expected and is at the expected location of ICV "
                      "field which is updated by HW and we don't compute the value in SW \n");
    }
    return KEP_SUCCESS;
}

KEP_STATUS RunPackets(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                      int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    for (uint32_t k = 0; k < kPackets; k++) {
        (void)_BroXsetIpSec(Node, Parameters, k);
        // Read after the association for k is selected, since the mode word found here tells
        // JudgePacket which compare applies. Clearing it first gives the word a defined value
        // whatever the call does.
        KEP_IPSEC_SA_ENTRY sa = {};
        (void)KepGetCurrentIpsecSa(handle, reinterpret_cast<uint8_t *>(&sa));
        const uint32_t length = BroxBuildTestPacket(Node, Parameters, Node->MacAddress, 0, nullptr, Buffers->Transmit);
        _BroxDumpPacket(Buffers->Transmit, length);
        uint32_t options = 1;
        uint32_t received = 0;
        uint32_t descriptor = 0;
        const KEP_STATUS status =
            _BroxFeatureSendAndCatch(Node, Parameters, Buffers, length, &options, &received, StopFlag, &descriptor);
        _BroxDumpPacket(Buffers->Receive, received);
        // A lost packet is turned into a validation failure, so the caller sees the offload as
        // failing and not just a missing packet.
        if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "No packet received in Ipsec offload test.\n");
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
        // Matching bytes alone are not enough: without this bit the packet fails before any
        // compare. The descriptor starts at 0, so the bit counts only if the receive set it.
        if ((descriptor & BROX_RX_IPSEC_PROCESSED) == 0) {
            return Failure("IpSec offload failure.\n", "Receive Flags %08X\n", descriptor);
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "IpSec Packet recognized.\n");
        const KEP_STATUS verdict = JudgePacket(Node, *Buffers, length, received, descriptor, sa.Words[BROX_SA_MODE_WORD]);
        if (verdict != KEP_SUCCESS) {
            return verdict;
        }
    }
    return KEP_SUCCESS;
}
} // namespace

void _BroxFillIpsecTestEntries(KEP_IPSEC_SA_ENTRY *Entries, uint32_t Count, bool AuthenticationOnly)
{
    // Addresses wrap at 128 but in a table of 256, so that the adapter's
    // address table of 128 entries takes them; the other words are distinct
    // for every entry (odd multipliers) and never zero.
    const uint32_t wrap = Count == BROX_IPSEC_FULL_INDEX_ENTRIES ? BROX_IPSEC_FULL_INDEX_ENTRIES : BROX_IPSEC_ADDRESS_WRAP;
    for (uint32_t i = 0; i < Count; i++) {
        KEP_IPSEC_SA_ENTRY &e = Entries[i];
        // Clears the whole entry first, so words not assigned below are zero and nothing remains
        // from earlier use of the array.
        e = {};
        // With a wrap of 128, entry 127 gets the network base plus 128 and entry 128 starts again
        // at plus 1. Entries that share an address are still told apart by the SPI, which does not
        // wrap with it.
        e.Words[BROX_SA_ADDRESS_WORD] = BROX_IPSEC_TEST_NETWORK + i % wrap + 1;
        e.Words[BROX_SA_SPI_WORD] = BROX_IPSEC_TEST_SPI_BASE + i + 1;
        for (uint32_t w = 0; w < BROX_SA_KEY_WORDS; w++) {
            // Unsigned arithmetic that is meant to wrap at 32 bits. The first key word of entry 0
            // is 0x9E3779B9 + 0x7F4A7C15, which leaves 0x1D81F5CE.
            e.Words[BROX_SA_KEY_WORD + w] = (i + 1) * 0x9E3779B9u + (w + 1) * 0x7F4A7C15u;
        }
        e.Words[BROX_SA_SALT_WORD] = (i + 1) * 0x85EBCA6Bu;
        // Either every entry is AH, as the segmentation test asks for, or the modes take turns by
        // index so that one table covers them all.
        e.Words[BROX_SA_MODE_WORD] = AuthenticationOnly ? BROX_IPSEC_MODE_AH : i % BROX_IPSEC_MODES;
    }
}

KEP_STATUS _BroxInstallIpsecTestTable(BROX_ADAPTER_NODE *Node, KEP_IPSEC_SA_ENTRY *Entries, uint32_t Count,
                                      bool AuthenticationOnly)
{
    const uint32_t count = Count;
    if (count == 0) {
        return KEP_SUCCESS;  // no table on this adapter: the packets go without IPsec
    }
    _BroxFillIpsecTestEntries(Entries, count, AuthenticationOnly);
    KEP_IPSEC_SA_TABLE header = {};
    // The header only points at the caller's array, which has to hold Count entries and stays the
    // caller's to free.
    header.Entries = Entries;
    // The header's count has 16 bits, so Count must not exceed 65535.
    header.EntryCount = static_cast<uint16_t>(count);
    header.EnableFlags[0] = 1;
    header.EnableFlags[1] = 1;
    header.EnableFlags[2] = 1;
    return KepSetIpsecSaTable(Node->AdapterHandle, &header);
}

KEP_STATUS _BroxGenericTestIpSecOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t count = KepGetMaxIpsecSaCount(handle);
    // Must be read before the mode is set to 0 below, or the restore at the end would put back 0.
    const uint32_t saved = KepGetOffloadMode(handle);
    std::vector<KEP_IPSEC_SA_ENTRY> entries(count);
    BROX_FEATURE_BUFFERS buffers;
    if (!buffers.Allocated()) {
        (void)KepStopAdapter(handle);
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    (void)KepSetOffloadMode(handle, 0);
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    (void)_BroxSetPreferredLoopbackMode(Node, LinkSettings);
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0);
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Starting IpSec Support in HW test\n");
    (void)KepSetTxDescriptorType(handle, kAdvancedDescriptors);
    (void)KepSetRxDescriptorType(handle, kAdvancedDescriptors);
    (void)_BroxInstallIpsecTestTable(Node, entries.data(), count, false);
    (void)KepSetOffloadMode(handle, BROX_OFFLOAD_IPSEC);
    // Kept equal to the mode just set on the adapter, because the packet builder is given these
    // parameters and not the adapter's mode.
    Parameters->EnableOffloads = BROX_OFFLOAD_IPSEC;
    // The result is held while the mode is restored and the adapter stopped, so both happen after
    // a failed packet too.
    const KEP_STATUS result = RunPackets(Node, Parameters, &buffers, StopFlag);
    (void)KepSetOffloadMode(handle, saved);
    Parameters->EnableOffloads = saved;
    (void)KepStopAdapter(handle);
    return result;
}
