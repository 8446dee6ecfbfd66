// Building a command buffer: entries are reserved before any section, each
// section starts on a 4-byte boundary at the data end and takes the next
// reserved entry.
#include "sivo_cmd_buf.h"

#include "kepbytes.h"
#include "sivo_osdep.h"

namespace {

constexpr uint32_t kDataEndField = 2;
constexpr uint16_t kHeaderOnly = SIVO_PKG_SECTION_TABLE;
constexpr uint32_t kSectionOffsetField = 4;
constexpr uint32_t kSectionSizeField = 6;

// The first four bytes of buf are the live bookkeeping: the section count at offset 0 and the data
// end at offset 2, both little-endian. Changing either changes the buffer that is handed out.
uint16_t DataEnd(const sivo_cmd_buf *bld) { return KepGetLe16(bld->buf + kDataEndField); }
uint16_t Sections(const sivo_cmd_buf *bld) { return KepGetLe16(bld->buf); }
void SetDataEnd(sivo_cmd_buf *bld, uint32_t end) { KepPutLe16(bld->buf + kDataEndField, static_cast<uint16_t>(end)); }

} // namespace

sivo_cmd_buf *sivo_cmd_buf_new(sivo_hw *hw)
{
    auto *bld = static_cast<sivo_cmd_buf *>(sivo_malloc(hw, sizeof(sivo_cmd_buf)));
    if (bld != nullptr) {
        // Only the data end is set here; the zero section count and reservation rest on
        // sivo_malloc returning zeroed memory.
        SetDataEnd(bld, kHeaderOnly);
    }
    return bld;
}

void sivo_cmd_buf_delete(sivo_hw *hw, sivo_cmd_buf *bld) { sivo_free(hw, bld); }

sivo_status sivo_cmd_buf_reserve_entries(sivo_cmd_buf *bld, uint16_t count)
{
    if (bld == nullptr) {
        return SIVO_ERR_PARAM;
    }
    // The entry table grows towards the section data, so its size is fixed once a section exists.
    // The sum is taken in 32 bits so that a large count cannot wrap past the limit.
    if (Sections(bld) != 0 || static_cast<uint32_t>(bld->reserved) + count > SIVO_PKG_MAX_SECTIONS) {
        return SIVO_ERR_CFG;
    }
    bld->reserved = static_cast<uint16_t>(bld->reserved + count);
    SetDataEnd(bld, DataEnd(bld) + SIVO_PKG_SECTION_ENTRY_SIZE * count);
    return SIVO_SUCCESS;
}

sivo_status sivo_cmd_buf_release_entries(sivo_cmd_buf *bld, uint16_t count)
{
    if (bld == nullptr) {
        return SIVO_ERR_PARAM;
    }
    if (Sections(bld) != 0 || count > bld->reserved) {
        return SIVO_ERR_CFG;
    }
    bld->reserved = static_cast<uint16_t>(bld->reserved - count);
    SetDataEnd(bld, DataEnd(bld) - SIVO_PKG_SECTION_ENTRY_SIZE * count);
    return SIVO_SUCCESS;
}

uint8_t *sivo_cmd_buf_add_section(sivo_cmd_buf *bld, uint32_t type, uint16_t size)
{
    if (bld == nullptr || type == 0 || size == 0) {
        return nullptr;
    }
    // Rounds the data end up to a multiple of 4: 13 becomes 16, while 16 stays 16.
    const uint32_t start = (static_cast<uint32_t>(DataEnd(bld)) + 3u) & ~3u;
    const uint16_t sections = Sections(bld);
    // Both limits are checked before anything is written, so a refused section leaves the buffer
    // as it was. The 32-bit sum cannot wrap for any 16-bit size.
    if (start + size > SIVO_PKG_BUF_SIZE || sections >= bld->reserved) {
        return nullptr;
    }
    uint8_t *entry = bld->buf + SIVO_PKG_SECTION_TABLE + SIVO_PKG_SECTION_ENTRY_SIZE * sections;
    KepPutLe32(entry, type);
    KepPutLe16(entry + kSectionOffsetField, static_cast<uint16_t>(start));
    KepPutLe16(entry + kSectionSizeField, size);
    // The data end is stored without padding; the next call does the rounding.
    SetDataEnd(bld, start + size);
    KepPutLe16(bld->buf, static_cast<uint16_t>(sections + 1));
    return bld->buf + start;
}

sivo_cmd_buf *sivo_cmd_buf_new_single(sivo_hw *hw, uint32_t type, uint16_t size, uint8_t **section)
{
    sivo_cmd_buf *bld = sivo_cmd_buf_new(hw);
    if (bld == nullptr) {
        return nullptr;
    }
    if (sivo_cmd_buf_reserve_entries(bld, 1) == SIVO_SUCCESS) {
        uint8_t *data = sivo_cmd_buf_add_section(bld, type, size);
        if (data != nullptr) {
            *section = data;
            return bld;
        }
    }
    // Reached when the reservation or the section fails; *section is then left unwritten.
    sivo_cmd_buf_delete(hw, bld);
    return nullptr;
}

uint16_t sivo_cmd_buf_free_bytes(const sivo_cmd_buf *bld)
{
    // Padding is not deducted: with a data end of 4093 this gives 3, yet the next section would
    // start at 4096 and not fit.
    return bld == nullptr ? 0 : static_cast<uint16_t>(SIVO_PKG_BUF_SIZE - DataEnd(bld));
}

uint16_t sivo_cmd_buf_section_count(const sivo_cmd_buf *bld) { return bld == nullptr ? 0 : Sections(bld); }

uint8_t *sivo_cmd_buf_data(sivo_cmd_buf *bld) { return bld == nullptr ? nullptr : bld->buf; }
