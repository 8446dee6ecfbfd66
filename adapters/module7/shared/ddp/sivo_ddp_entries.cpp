// Entries of package sections: the walk of the entries of every section of
// one type through an entry handler, the handlers of labels, switch field
// vectors and boost TCAM entries, and the lookup of a label by name. Every
// handler answers only entries that lie whole inside their section.
#include <cstring>

#include "kepbytes.h"
#include "sivo_ddp.h"

namespace {

constexpr uint32_t kCountSize = 2;

// Whether an entry of size bytes at at lies inside a section of size bytes.
bool EntryInside(uint64_t at, uint64_t entry, uint32_t size) { return at + entry <= size; }

} // namespace

const uint8_t *sivo_pkg_next_entry(const uint8_t *seg, sivo_pkg_iter *state, uint32_t sect_type, uint32_t *offset,
                                   sivo_pkg_entry_fn handler)
{
    if (seg != nullptr) {
        if (handler == nullptr) {
            return nullptr;
        }
        state->handler = handler;
        state->entry_idx = 0;
        if (sivo_pkg_next_section_of_type(seg, state, sect_type) == nullptr) {
            return nullptr;
        }
    } else {
        if (state->handler == nullptr || state->sect == nullptr) {
            return nullptr;
        }
        state->entry_idx++;
    }
    for (;;) {
        const uint8_t *entry =
            state->handler(state->sect_type, state->sect, state->sect_size, state->entry_idx, offset);
        if (entry != nullptr) {
            return entry;
        }
        // This section has no more entries: entry 0 of the next one.
        if (sivo_pkg_next_section_of_type(nullptr, state, state->type) == nullptr) {
            state->sect = nullptr;
            return nullptr;
        }
        state->entry_idx = 0;
    }
}

const uint8_t *sivo_label_at(uint32_t, const uint8_t *section, uint32_t size, uint32_t index, uint32_t *offset)
{
    if (section == nullptr || index > SIVO_PKG_LABEL_MAX_INDEX || !EntryInside(0, kCountSize, size)) {
        return nullptr;
    }
    *offset = 0;
    const uint64_t at = kCountSize + static_cast<uint64_t>(SIVO_PKG_LABEL_SIZE) * index;
    if (index >= KepGetLe16(section) || !EntryInside(at, SIVO_PKG_LABEL_SIZE, size)) {
        return nullptr;
    }
    return section + at;
}

const uint8_t *sivo_field_vector_at(uint32_t sect_type, const uint8_t *section, uint32_t size, uint32_t index,
                                    uint32_t *offset)
{
    if (section == nullptr || sect_type != SIVO_SID_SW_FIELD_VECTORS || !EntryInside(0, SIVO_FV_SECTION_HDR, size)) {
        return nullptr;
    }
    const uint64_t at = SIVO_FV_SECTION_HDR + static_cast<uint64_t>(SIVO_FV_SW_VECTOR_SIZE) * index;
    if (index >= KepGetLe16(section) || !EntryInside(at, SIVO_FV_SW_VECTOR_SIZE, size)) {
        return nullptr;
    }
    *offset = KepGetLe16(section + 2) + index;
    return section + at;
}

const uint8_t *sivo_boost_entry_at(uint32_t sect_type, const uint8_t *section, uint32_t size, uint32_t index,
                                   uint32_t *offset)
{
    if (section == nullptr || sect_type != SIVO_SID_BOOST_TCAM || index > SIVO_BOOST_MAX_INDEX ||
        !EntryInside(0, SIVO_FV_SECTION_HDR, size)) {
        return nullptr;
    }
    *offset = 0;
    const uint64_t at = SIVO_FV_SECTION_HDR + static_cast<uint64_t>(SIVO_BOOST_ENTRY_SIZE) * index;
    if (index >= KepGetLe16(section) || !EntryInside(at, SIVO_BOOST_ENTRY_SIZE, size)) {
        return nullptr;
    }
    return section + at;
}

sivo_status sivo_lookup_label(const uint8_t *seg, uint32_t sect_type, const char *name, uint16_t *value)
{
    if (seg == nullptr) {
        return SIVO_ERR_PARAM;
    }
    if (name == nullptr || value == nullptr ||
        (sect_type != 0 && (sect_type < SIVO_SID_LBL_FIRST || sect_type > SIVO_SID_LBL_LAST))) {
        return SIVO_ERR_CFG;
    }
    const size_t length = std::strlen(name);
    sivo_pkg_iter iter = {};
    uint32_t unused = 0;
    for (const uint8_t *label = sivo_pkg_next_entry(seg, &iter, sect_type, &unused, sivo_label_at);
         label != nullptr; label = sivo_pkg_next_entry(nullptr, &iter, sect_type, &unused, nullptr)) {
        // The name is zero-terminated within its 64 bytes; one without its
        // end equals no name.
        const uint8_t *text = label + SIVO_PKG_LABEL_NAME_OFFSET;
        if (length < SIVO_PKG_LABEL_NAME_SIZE && std::memcmp(text, name, length) == 0 && text[length] == 0) {
            *value = KepGetLe16(label);
            return SIVO_SUCCESS;
        }
    }
    return SIVO_ERR_CFG;
}
