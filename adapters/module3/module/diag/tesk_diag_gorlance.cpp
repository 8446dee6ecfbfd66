// The Gorlance flow-steering filters of the diagnostics: the access layer's
// flow-steering configuration turned into the shared code's filter input
// and mask records, the filter tables set up in perfect-match or signature
// mode, and each entry added or taken out.
#include <cstring>
#include <vector>

#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "tesk_diag_filters.h"
#include "tesk_diag_regs.h"
#include "tesk_glnc.h"

using namespace tesk_diag;

namespace {
constexpr uint32_t kPacketBufferAllocation = 3;
constexpr uint32_t kFilterHash = 0xEE28, kFilterCommand = 0xEE2C, kCommandRemove = 2;
constexpr uint32_t kSoftIndexShift = 16;
constexpr uint8_t kFlowKindNoPorts = 13;

// The family's flow kinds and the filter input's flow types.
struct FlowKindRow {
    uint8_t Kind;
    uint8_t FlowType;
};
constexpr FlowKindRow kFlowKinds[] = {{0, 2}, {1, 1}, {2, 3}, {10, 18}, {11, 17}, {12, 19}, {13, 16}};

// The mask record before the first entry: every field compared but the
// pool, the flow type, the VLAN word (the input leaves it zero) and the
// hash.
void InitialMask(tesk_glnc_input *Mask)
{
    std::memset(Mask, 0xFF, sizeof(*Mask));
    Mask->formatted.pool = 0;
    Mask->formatted.flow_type = 0;
    Mask->formatted.vlan_id = 0;
    Mask->formatted.bkt_hash = 0;
}

template <typename T> void Field(T Value, T Swapped, T *Input, T *Mask)
{
    if (Value == 0) {
        *Mask = 0;
    } else {
        *Input = Swapped;
    }
}

// Entry i into the input (and the mask of the fields it leaves zero). A
// kind outside the table keeps the previous entry's flow type.
void FillInput(const KEP_GORLANCE_FILTER_ENTRY &Entry, bool Extended, tesk_glnc_input *Input, tesk_glnc_input *Mask)
{
    auto &in = Input->formatted;
    auto &mask = Mask->formatted;
    const uint32_t source = Entry.SourceAddress[3], destination = Entry.DestinationAddress[3];
    Field(source, ByteSwap32(source), &in.src_ip[0], &mask.src_ip[0]);
    Field(destination, ByteSwap32(destination), &in.dst_ip[0], &mask.dst_ip[0]);
    in.src_port = ByteSwap16(Entry.SourcePort);
    in.dst_port = ByteSwap16(Entry.DestinationPort);
    for (const FlowKindRow &row : kFlowKinds) {
        if (row.Kind == Entry.Kind) {
            in.flow_type = row.FlowType;
        }
    }
    if (Entry.Kind == kFlowKindNoPorts) {
        mask.src_port = 0;
        mask.dst_port = 0;
    }
    Field(Entry.FlexibleWord, ByteSwap16(Entry.FlexibleWord), &in.flex_bytes, &mask.flex_bytes);
    if (Extended) {
        Field(Entry.ExtendedByte, Entry.ExtendedByte, &in.inner_mac[0], &mask.inner_mac[0]);
        Field(Entry.ExtendedWord, ByteSwap16(Entry.ExtendedWord), &in.tunnel_type, &mask.tunnel_type);
        Field(Entry.ExtendedDword, ByteSwap32(Entry.ExtendedDword), &in.tni_vni, &mask.tni_vni);
    }
}

uint32_t XorOfWords(const tesk_glnc_input &Input, uint32_t Last)
{
    uint32_t common = 0;
    for (uint32_t w = 1; w <= Last; w++) {
        common ^= Input.dword_stream[w];
    }
    return common;
}
} // namespace

void _KepTeskRemoveGorlanceFilter(KEP_ADAPTER_HANDLE Handle, const tesk_glnc_input *Input,
                                  const tesk_glnc_input *Mask, uint32_t Index, bool Perfect)
{
    uint32_t value = 0;
    if (Perfect) {
        // The hash the add computed: an all-zero mask would always give 0
        // and find no filter.
        tesk_glnc_input hashed = *Input;
        tesk_glnc_input mask = *Mask;
        // A flow the add refuses has no filter to find; its removal is
        // written all the same.
        (void)tesk_glnc_perfect_flow_mask_J23(&hashed, &mask);
        tesk_glnc_compute_perfect_hash(&hashed, &mask);
        value = (Index << kSoftIndexShift) | hashed.formatted.bkt_hash;
    } else {
        value = tesk_glnc_compute_signature_hash(Input->dword_stream[0], XorOfWords(*Input, 10));
    }
    (void)Write(Handle, kFilterHash, value);
    (void)Write(Handle, kFilterCommand, kCommandRemove);
}

KEP_STATUS _KepTeskSetupGorlanceFilters(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "In function _KepTeskSetupGorlanceFilters\n");
    tesk_hw *hw = _KepTeskGetHw(Handle);
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (hw == nullptr || adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t count = KepGetFilterCount(Handle, KEP_FILTER_KIND_FLOW_STEERING);
    std::vector<KEP_GORLANCE_FILTER_ENTRY> filters(count);
    KEP_GORLANCE_CONFIGURATION configuration;
    std::memset(&configuration, 0, sizeof(configuration));
    configuration.Filters = filters.data();
    const bool present = adapter->ApiState.GorlanceFilters.Filters != nullptr &&
                         KepGetGorlanceConfiguration(Handle, &configuration) == KEP_SUCCESS;
    if (!Enable) {
        (void)tesk_reinit_glnc_tables_J23(hw);
        return KEP_SUCCESS;
    }
    if (!present) {
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    tesk_glnc_input input, mask;
    std::memset(&input, 0, sizeof(input));
    InitialMask(&mask);
    const bool perfect = configuration.PerfectMatch != 0;
    const bool extended = (configuration.Flags & KEP_GORLANCE_FLAG_EXTENDED_INPUT) != 0;
    if (configuration.ReinitializeTables != 0) {
        (void)tesk_reinit_glnc_tables_J23(hw);
    }
    if (perfect) {
        (void)tesk_init_glnc_perfect_J23(hw, kPacketBufferAllocation, extended);
    } else {
        (void)tesk_init_glnc_signature_J23(hw, kPacketBufferAllocation);
    }
    for (uint32_t i = 0; i < count; i++) {
        const KEP_GORLANCE_FILTER_ENTRY &entry = filters[i];
        FillInput(entry, extended, &input, &mask);
        if (entry.RemoveFilter != 0) {
            _KepTeskRemoveGorlanceFilter(Handle, &input, &mask, i, perfect);
        } else if (perfect) {
            (void)tesk_glnc_add_perfect_filter_J23(hw, &input, &mask, static_cast<uint16_t>(i), entry.TargetQueue,
                                                   extended);
        } else {
            tesk_glnc_add_signature_filter_J23(hw, input.dword_stream[0], XorOfWords(input, TESK_GLNC_INPUT_WORDS - 1),
                                               entry.TargetQueue);
        }
    }
    return KEP_SUCCESS;
}
