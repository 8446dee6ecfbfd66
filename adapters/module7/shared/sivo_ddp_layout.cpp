// The DDP package layout: the structural check every package passes before
// use, and the lookup of segments, buffer tables, buffers and sections.
// Nothing here talks to the device.
#include "kepbytes.h"
#include "sivo_common.h"
#include "sivo_ddp.h"
#include "sivo_osdep.h"

namespace {

// Format version 1.0.0.0 as its four bytes in storage order.
constexpr uint8_t kPkgFormatVersion[4] = {1, 0, 0, 0};
// Behind the segment header of a configuration segment: device table count.
constexpr uint32_t kCfgDeviceTableOffset = SIVO_PKG_SEG_HDR_SIZE;
constexpr uint32_t kDeviceEntrySize = 8;
constexpr uint32_t kNvmEntrySize = 4;
constexpr uint32_t kCountSize = 4;
// A buffer: section count (2 bytes), data end (2 bytes), section entries.
constexpr uint32_t kBufDataEndOffset = 2;
// Offsets within one section entry: the 32-bit type comes first, then these two 16-bit fields.
constexpr uint32_t kSectionOffsetField = 4;
constexpr uint32_t kSectionSizeField = 6;
// Four bytes of buffer header plus one entry (4 + 2 + 2 bytes) make 12, so section data cannot
// begin any earlier.
constexpr uint32_t kSectionMinOffset = 12;

// Reads behind the four version bytes, so the package must already be known to hold its fixed
// header.
uint32_t SegmentCount(const uint8_t *pkg) { return KepGetLe32(pkg + 4); }

} // namespace

// Every offset and size is widened to 64 bits before it is added to, so a sum near the 32-bit
// limit is compared at its true value and cannot wrap to a small one. The segment finder takes no
// length and relies on this check having passed.
sivo_status sivo_check_pkg_layout(const uint8_t *pkg, uint32_t len)
{
    if (pkg == nullptr || len < SIVO_PKG_HDR_SIZE) {
        return SIVO_PKG_BAD;
    }
    for (uint32_t i = 0; i < sizeof kPkgFormatVersion; i++) {
        if (pkg[i] != kPkgFormatVersion[i]) {
            return SIVO_PKG_BAD;
        }
    }
    const uint64_t count = SegmentCount(pkg);
    // The whole offset table has to fit before the loop reads from it: three segments need 12
    // bytes behind SIVO_PKG_SEG_OFFSETS.
    if (count == 0 || len < SIVO_PKG_SEG_OFFSETS + 4 * count) {
        return SIVO_PKG_BAD;
    }
    for (uint64_t i = 0; i < count; i++) {
        const uint64_t offset = KepGetLe32(pkg + SIVO_PKG_SEG_OFFSETS + 4 * i);
        // The header must lie inside the package before the size field can be read from it.
        if (len < offset + SIVO_PKG_SEG_HDR_SIZE) {
            return SIVO_PKG_BAD;
        }
        const uint64_t size = KepGetLe32(pkg + offset + SIVO_PKG_SEG_SIZE_OFFSET);
        if (offset + size > len) {
            return SIVO_PKG_BAD;
        }
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_check_pkg_header(const uint8_t *pkg, uint32_t len) { return sivo_check_pkg_layout(pkg, len); }

// Needs a package that passed the layout check. The first segment of the type wins and later
// duplicates are not reached. The result points into pkg and is valid only as long as that memory
// is.
const uint8_t *sivo_find_pkg_segment(sivo_hw *hw, uint32_t seg_type, const uint8_t *pkg)
{
    sivo_debug_print(hw, SIVO_DBG_ALL, "Package format version: %d.%d.%d.%d\n", pkg[0], pkg[1], pkg[2], pkg[3]);
    const uint32_t count = SegmentCount(pkg);
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *seg = pkg + KepGetLe32(pkg + SIVO_PKG_SEG_OFFSETS + 4 * i);
        if (KepGetLe32(seg) == seg_type) {
            return seg;
        }
    }
    return nullptr;
}

uint32_t sivo_get_pkg_segment_id(uint32_t mac_type)
{
    return mac_type == SIVO_MAC_TYPE_3 ? SIVO_SEG_ID_CFG_MAC3 : SIVO_SEG_ID_CFG;
}

// Returns the address of the buffer count, not of the first buffer. With 2 device entries and 3
// NVM entries the walk moves on by 4 + 16 and then 4 + 12 bytes, so the table sits 36 bytes behind
// the segment header.
const uint8_t *sivo_find_buf_table(const uint8_t *seg)
{
    // The tables are walked only as far as the segment reaches: a count that
    // would lead outside it gives no buffer table. A table without buffers
    // still needs room for the first one, which the walk returns unasked.
    const uint64_t seg_size = KepGetLe32(seg + SIVO_PKG_SEG_SIZE_OFFSET);
    uint64_t at = kCfgDeviceTableOffset;
    // This also stops a segment whose stated size is smaller than its own header.
    if (at + kCountSize > seg_size) {
        return nullptr;
    }
    // The count is widened before the multiplication: 0x20000000 entries of 8 bytes would be 0 in
    // 32 bits and slip past the next bound check.
    at += kCountSize + kDeviceEntrySize * static_cast<uint64_t>(KepGetLe32(seg + kCfgDeviceTableOffset));
    if (at + kCountSize > seg_size) {
        return nullptr;
    }
    at += kCountSize + kNvmEntrySize * static_cast<uint64_t>(KepGetLe32(seg + at));
    if (at + kCountSize > seg_size) {
        return nullptr;
    }
    uint64_t buffers = KepGetLe32(seg + at);
    if (buffers == 0) {
        buffers = 1;
    }
    if (at + kCountSize + buffers * SIVO_PKG_BUF_SIZE > seg_size) {
        return nullptr;
    }
    return seg + at;
}

bool sivo_pkg_buffer_valid(const uint8_t *buf)
{
    const uint16_t sections = KepGetLe16(buf);
    const uint16_t data_end = KepGetLe16(buf + kBufDataEndOffset);
    return sections >= 1 && sections <= SIVO_PKG_MAX_SECTIONS && data_end >= SIVO_PKG_BUF_MIN_DATA_END &&
           data_end <= SIVO_PKG_BUF_SIZE;
}

bool sivo_pkg_is_metadata_buffer(const uint8_t *buf)
{
    // Only the type of the first section entry is looked at, so the buffer needs at least one
    // section.
    return (KepGetLe32(buf + SIVO_PKG_SECTION_TABLE) & SIVO_PKG_METADATA_BUF) != 0;
}

// A non-null seg starts at buffer 0, and a null seg continues from state. An invalid buffer gives
// nullptr just as the end of the table does.
const uint8_t *sivo_pkg_next_buffer(const uint8_t *seg, sivo_pkg_iter *state)
{
    if (seg != nullptr) {
        state->buf_table = sivo_find_buf_table(seg);
        state->buf_idx = 0;
        if (state->buf_table == nullptr) {
            return nullptr;
        }
    } else {
        if (state->buf_table == nullptr) {
            return nullptr;
        }
        state->buf_idx++;
        // With a count of 2 the calls yield index 0, then 1, then stop. With a count of 0 the
        // first call still yields buffer 0 and the second one stops.
        if (state->buf_idx >= KepGetLe32(state->buf_table)) {
            return nullptr;
        }
    }
    const uint8_t *buf = state->buf_table + kCountSize + static_cast<uint64_t>(SIVO_PKG_BUF_SIZE) * state->buf_idx;
    return sivo_pkg_buffer_valid(buf) ? buf : nullptr;
}

bool sivo_pkg_next_section_slot(const uint8_t *seg, sivo_pkg_iter *state)
{
    if (seg != nullptr) {
        state->buf = sivo_pkg_next_buffer(seg, state);
        state->sect_idx = 0;
    } else {
        if (state->buf == nullptr) {
            return false;
        }
        state->sect_idx++;
    }
    // Moves on to the next buffer once the entries of this one are used up. Valid buffers have at
    // least one section, so one move is enough; a null buffer ends the walk and keeps it ended for
    // later null-seg calls.
    while (state->buf != nullptr && state->sect_idx >= KepGetLe16(state->buf)) {
        state->buf = sivo_pkg_next_buffer(nullptr, state);
        state->sect_idx = 0;
    }
    return state->buf != nullptr;
}

// The type is stored on the starting call, and sect_type is ignored when seg is null. The state
// stays on the entry that matched, so the next call steps past it first.
const uint8_t *sivo_pkg_next_section_of_type(const uint8_t *seg, sivo_pkg_iter *state, uint32_t sect_type)
{
    if (seg != nullptr) {
        state->type = sect_type;
    }
    if (!sivo_pkg_next_section_slot(seg, state)) {
        return nullptr;
    }
    for (;;) {
        const uint8_t *entry = state->buf + SIVO_PKG_SECTION_TABLE + SIVO_PKG_SECTION_ENTRY_SIZE * state->sect_idx;
        if (KepGetLe32(entry) == state->type) {
            const uint32_t offset = KepGetLe16(entry + kSectionOffsetField);
            const uint32_t size = KepGetLe16(entry + kSectionSizeField);
            // Both values come from 16-bit fields, so their 32-bit sum cannot overflow. The data
            // must end no later than the end of the buffer.
            if (offset < kSectionMinOffset || offset >= SIVO_PKG_BUF_SIZE || size < 1 ||
                size > SIVO_PKG_SECTION_MAX_SIZE || offset + size > SIVO_PKG_BUF_SIZE) {
                state->buf = nullptr; // an invalid section ends the walk
                return nullptr;
            }
            state->sect = state->buf + offset;
            state->sect_type = state->type;
            state->sect_size = size;
            return state->sect;
        }
        if (!sivo_pkg_next_section_slot(nullptr, state)) {
            return nullptr;
        }
    }
}
