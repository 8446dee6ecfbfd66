// Command buffers of package updates and section read-backs: one 4096-byte
// package buffer built section by section behind a reservation of section
// entries.
#pragma once

#include <cstdint>

#include "sivo_ddp.h"
#include "sivo_status.h"
#include "sivo_type.h"

struct sivo_cmd_buf {
    uint8_t buf[SIVO_PKG_BUF_SIZE]; // section count, data end, entries, data
    uint16_t reserved;              // section entries reserved
};

// A new buffer (data end 4, no section, no reservation), or null.
sivo_cmd_buf *sivo_cmd_buf_new(sivo_hw *hw);
void sivo_cmd_buf_delete(sivo_hw *hw, sivo_cmd_buf *bld);
// 0; -1 for no buffer; -12 once sections were added or beyond 511 entries.
[[nodiscard]] sivo_status sivo_cmd_buf_reserve_entries(sivo_cmd_buf *bld, uint16_t count);
// 0; -1 for no buffer; -12 once sections were added or fewer are reserved.
[[nodiscard]] sivo_status sivo_cmd_buf_release_entries(sivo_cmd_buf *bld, uint16_t count);
// The new section's data (zeroed, on a 4-byte boundary), or null when the
// type or size is 0, no reserved entry is free or it does not fit.
uint8_t *sivo_cmd_buf_add_section(sivo_cmd_buf *bld, uint32_t type, uint16_t size);
// A buffer with one reserved entry and one section of the type and size,
// its data in *section; null when it cannot be built.
sivo_cmd_buf *sivo_cmd_buf_new_single(sivo_hw *hw, uint32_t type, uint16_t size, uint8_t **section);
uint16_t sivo_cmd_buf_free_bytes(const sivo_cmd_buf *bld);
uint16_t sivo_cmd_buf_section_count(const sivo_cmd_buf *bld);
uint8_t *sivo_cmd_buf_data(sivo_cmd_buf *bld);
