// Drives the 100-gigabit DDP package readers with one input.
#include "sivo_ddp_inputs.h"

#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_require.h"
#include "sivo_ddp.h"
#include "sivo_flex_pipe.h"
#include "sivo_tunnel.h"
#include "sivo_type.h"

namespace {

using fuzzinput::Require;

// Walks capped well above what a 4096-byte buffer can hold, so that a walk
// that never ends is caught.
constexpr uint32_t kWalkCap = 1u << 20;

// A half-open range: begin belongs to the input, end is one past it. Inside compares n with the
// bytes left instead of forming p + n, so a huge n cannot wrap the pointer past the test. In a
// 100-byte input, p at offset 96 passes with n = 4 and fails with n = 5; p == end passes only with
// n = 0.
struct Input {
    const uint8_t *begin;
    const uint8_t *end;
    bool Inside(const uint8_t *p, size_t n) const { return p >= begin && p <= end && n <= size_t(end - p); }
};

void WalkSections(const Input &in, const uint8_t *seg, uint32_t type)
{
    sivo_pkg_iter iter = {};
    uint32_t n = 0;
    // The segment is given on the first call alone; later calls pass nullptr and go on from the
    // position kept in iter, so one iterator serves exactly one walk.
    for (const uint8_t *s = sivo_pkg_next_section_of_type(seg, &iter, type); s != nullptr;
         s = sivo_pkg_next_section_of_type(nullptr, &iter, type)) {
        Require(in.Inside(s, iter.sect_size) && iter.sect_type == type);
        Require(++n < kWalkCap);
    }
}

// The caller gives in entry the fixed size of the entries that handler answers. The handler, like
// the segment, is passed on the first call alone, and the iterator carries both through the rest
// of the walk.
void WalkEntries(const Input &in, const uint8_t *seg, uint32_t type, sivo_pkg_entry_fn handler, size_t entry)
{
    sivo_pkg_iter iter = {};
    uint32_t offset = 0;
    uint32_t n = 0;
    for (const uint8_t *e = sivo_pkg_next_entry(seg, &iter, type, &offset, handler); e != nullptr;
         e = sivo_pkg_next_entry(nullptr, &iter, type, &offset, nullptr)) {
        Require(in.Inside(e, entry));
        // Lying inside the input is not enough: an entry that runs over into the next section
        // would still pass that test, so it is also held to the bounds of the section it came
        // from.
        Require(e >= iter.sect && e + entry <= iter.sect + iter.sect_size);
        Require(++n < kWalkCap);
    }
}

void WalkSegment(const Input &in, const uint8_t *seg)
{
    const uint8_t *table = sivo_find_buf_table(seg);
    if (table != nullptr) {
        // The length of the table is not known here, so just its first four bytes are required to
        // be there.
        Require(in.Inside(table, 4));
    }
    sivo_pkg_iter iter = {};
    uint32_t n = 0;
    for (const uint8_t *b = sivo_pkg_next_buffer(seg, &iter); b != nullptr; b = sivo_pkg_next_buffer(nullptr, &iter)) {
        Require(in.Inside(b, SIVO_PKG_BUF_SIZE) && sivo_pkg_buffer_valid(b));
        Require(++n < kWalkCap);
    }
    // The buffer walk has run iter to its end, so the slot walk starts from a zeroed iterator of
    // its own, and the count starts again too.
    sivo_pkg_iter slots = {};
    n = 0;
    for (bool more = sivo_pkg_next_section_slot(seg, &slots); more; more = sivo_pkg_next_section_slot(nullptr, &slots)) {
        Require(in.Inside(slots.buf, SIVO_PKG_BUF_SIZE));
        Require(++n < kWalkCap);
    }
    const uint32_t types[] = {SIVO_SID_METADATA, 12, 13, 14, 15, SIVO_SID_SW_FIELD_VECTORS, 46,
                              SIVO_SID_BOOST_TCAM, SIVO_SID_VLAN_MODE, SIVO_SID_LBL_TUNNEL};
    for (uint32_t type : types) {
        WalkSections(in, seg, type);
    }
    WalkEntries(in, seg, SIVO_SID_LBL_TUNNEL, sivo_label_at, SIVO_PKG_LABEL_SIZE);
    WalkEntries(in, seg, SIVO_SID_BOOST_TCAM, sivo_boost_entry_at, SIVO_BOOST_ENTRY_SIZE);
    WalkEntries(in, seg, SIVO_SID_SW_FIELD_VECTORS, sivo_field_vector_at, SIVO_FV_SW_VECTOR_SIZE);
    uint16_t value = 0;
    const sivo_status found = sivo_lookup_label(seg, SIVO_SID_LBL_TUNNEL, "TNL_VXLAN_PF0", &value);
    // A package without this label is a legitimate input, so KORD-style success is not demanded:
    // SIVO_ERR_CFG is accepted beside SIVO_SUCCESS, and nothing else.
    Require(found == SIVO_SUCCESS || found == SIVO_ERR_CFG);
}

// The shadow tables and the tunnel table of a family record filled from
// the segment.
void FillTables(const Input &in, const uint8_t *seg)
{
    // make_unique zeroes the record, so what the calls below leave alone reads as zero. The tables
    // must be set up before they are filled, and the fill finds its segment through hw->seg.
    auto hw = std::make_unique<sivo_hw>();
    Require(sivo_init_pipe_tables(hw.get()) == SIVO_SUCCESS);
    // The record just borrows the segment, which stays in the caller's copy of the input.
    hw->seg = reinterpret_cast<sivo_seg *>(const_cast<uint8_t *>(seg));
    sivo_fill_pipe_tables(hw.get());
    sivo_init_tunnel_hints(hw.get(), seg);
    // The count bounds the loop over tnl_tbl, so it is tested before the first slot is read.
    Require(hw->tnl_count <= SIVO_TUNNEL_MAX_ENTRIES);
    for (uint16_t i = 0; i < hw->tnl_count; i++) {
        const sivo_tunnel_slot &slot = hw->tnl_tbl[i];
        // A slot's pointer and its valid flag must agree: a valid slot has a boost entry, and an
        // invalid one has none.
        Require((slot.boost_entry != nullptr) == (slot.valid != 0));
        Require(slot.boost_entry == nullptr || in.Inside(slot.boost_entry, SIVO_BOOST_ENTRY_SIZE));
    }
    sivo_free_pipe_tables(hw.get());
}

} // namespace

void SivoDdpExercisePackageInput(const uint8_t *Data, size_t Size)
{
    // The layout check takes a 32-bit length. Without this guard a size of 0x100000005 would be
    // cut to 5 and the check would see another input than the one copied.
    if (Size > 0xFFFFFFFFu) {
        return;
    }
    // Exactly the input's bytes, so that a read past them is seen.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[Size == 0 ? 1 : Size]);
    // An empty input may come with a null Data, which memcpy must not get even for zero bytes. The
    // one-byte block then merely gives a valid address; length stays 0.
    if (Size != 0) {
        std::memcpy(copy.get(), Data, Size);
    }
    const Input in = {copy.get(), copy.get() + Size};
    const uint32_t length = static_cast<uint32_t>(Size);
    const sivo_status layout = sivo_check_pkg_layout(copy.get(), length);
    Require(layout == SIVO_SUCCESS || layout == SIVO_PKG_BAD);
    if (layout != SIVO_SUCCESS) {
        return;
    }
    const uint32_t segmentTypes[] = {SIVO_SEG_ID_CFG, SIVO_SEG_ID_CFG_MAC3};
    for (uint32_t type : segmentTypes) {
        // A package need not hold both segment types, so a missing one is skipped and the other is
        // still walked.
        const uint8_t *seg = sivo_find_pkg_segment(nullptr, type, copy.get());
        if (seg == nullptr) {
            continue;
        }
        Require(in.Inside(seg, SIVO_PKG_SEG_HDR_SIZE));
        WalkSegment(in, seg);
        FillTables(in, seg);
    }
}
