// The debug dump of the J63 command interface: every descriptor sent and
// answered, and the buffers that travel with it, at the ACI category. Every
// command passes here, so nothing is formatted while the category is off.
#include <algorithm>
#include <cstdio>

#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j63_aci.h"

namespace {
constexpr uint32_t kDumpRowBytes = 16;
// One printed line of the array dump.
constexpr size_t kLineSize = 128;
// "0x%02X " of one byte.
constexpr size_t kByteTextSize = 5;

// Ends the line and prints it.
void EmitLine(char *line, int used)
{
    if (static_cast<size_t>(used) + 1 < kLineSize) {
        line[used] = '\n';
        line[used + 1] = '\0';
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: %s", "tesk_aci_debug_array", line);
}
} // namespace

void tesk_aci_debug(tesk_hw *hw, const KEP_ADMINQ_DESCRIPTOR *desc, const void *buf, uint16_t buf_len)
{
    if (hw == nullptr || desc == nullptr || !KepDebugEnabled(KEP_DEBUG_SHARED_CODE)) {
        return;
    }
    const uint16_t datalen = KepAdminQGetDataLength(desc);
    const uint16_t flags = KepAdminQGetFlags(desc);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: CQ CMD: opcode 0x%04X, flags 0x%04X, datalen 0x%04X, retval 0x%04X\n", __func__,
                  static_cast<unsigned>(KepAdminQGetOpcode(desc)), static_cast<unsigned>(flags),
                  static_cast<unsigned>(datalen), static_cast<unsigned>(KepAdminQGetReturnValue(desc)));
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \tcookie (h,l) 0x%08X 0x%08X\n", __func__, tesk_aci_desc_word(desc, 2),
                  tesk_aci_desc_word(desc, 3));
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \tparam (0,1)  0x%08X 0x%08X\n", __func__, tesk_aci_desc_word(desc, 4),
                  tesk_aci_desc_word(desc, 5));
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \taddr (h,l)   0x%08X 0x%08X\n", __func__, tesk_aci_desc_word(desc, 6),
                  tesk_aci_desc_word(desc, 7));
    if (buf != nullptr && datalen != 0 &&
        (flags & (TESK_ACI_FLAG_DD | TESK_ACI_FLAG_CMP | TESK_ACI_FLAG_RD)) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Buffer:\n", __func__);
        tesk_aci_debug_array(hw, kDumpRowBytes, static_cast<const uint8_t *>(buf), std::min(datalen, buf_len));
    }
}

void tesk_aci_debug_array(tesk_hw *hw, uint32_t rowsize, const uint8_t *buf, uint32_t len)
{
    if (hw == nullptr || rowsize == 0 || len == 0 || buf == nullptr || !KepDebugEnabled(KEP_DEBUG_SHARED_CODE)) {
        return;
    }
    for (uint32_t row = 0; row < len; row += rowsize) {
        char line[kLineSize];
        int used = std::snprintf(line, sizeof(line), "0x%04X : ", static_cast<unsigned>(row));
        const uint32_t end = std::min(len, row + rowsize);
        for (uint32_t i = row; i < end; ++i) {
            // A long row continues on a line of its own, headed by the
            // offset of its next byte.
            if (static_cast<size_t>(used) + kByteTextSize + 1 >= sizeof(line)) {
                EmitLine(line, used);
                used = std::snprintf(line, sizeof(line), "0x%04X : ", static_cast<unsigned>(i));
            }
            used += std::snprintf(line + used, sizeof(line) - static_cast<size_t>(used), "0x%02X ",
                                  static_cast<unsigned>(buf[i]));
        }
        EmitLine(line, used);
    }
}
