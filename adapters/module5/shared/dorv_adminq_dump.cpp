// The debug dump of an admin descriptor and its buffer.
#include <algorithm>

#include "dorv_adminq.h"
#include "dorv_osdep.h"

namespace {
constexpr uint32_t kBytesPerLine = 16;
} // namespace

void dorv_aq_debug_print_desc(struct dorv_hw *hw, uint32_t mask, const KEP_ADMINQ_DESCRIPTOR *desc,
                              const void *buffer, uint16_t buf_len)
{
    if ((mask & hw->debug_mask) == 0 || desc == nullptr) {
        return;
    }
    uint16_t length = KepAdminQGetDataLength(desc);
    dorv_debug_print(hw, mask, "AQ CMD: opcode 0x%04X, flags 0x%04X, datalen 0x%04X, retval 0x%04X\n",
                     KepAdminQGetOpcode(desc), KepAdminQGetFlags(desc), length, KepAdminQGetReturnValue(desc));
    dorv_debug_print(hw, mask, "\tcookie (h,l) 0x%08X 0x%08X\n", KepAdminQGetCookieHigh(desc),
                     KepAdminQGetCookieLow(desc));
    dorv_debug_print(hw, mask, "\tparam (0,1)  0x%08X 0x%08X\n", KepAdminQGetParameter32(desc, 0),
                     KepAdminQGetParameter32(desc, 4));
    dorv_debug_print(hw, mask, "\taddr (h,l)   0x%08X 0x%08X\n", KepAdminQGetParameter32(desc, 8),
                     KepAdminQGetParameter32(desc, 12));
    if (buffer == nullptr || length == 0 || buf_len == 0 || (mask & DORV_DEBUG_AQ_DESC_BUFFER) == 0) {
        return;
    }
    const auto *bytes = static_cast<const uint8_t *>(buffer);
    uint32_t count = std::min(length, buf_len);
    dorv_debug_print(hw, mask, "AQ CMD Buffer:\n");
    for (uint32_t start = 0; start < count; start += kBytesPerLine) {
        uint8_t line[kBytesPerLine] = {};
        for (uint32_t i = 0; i < kBytesPerLine && start + i < count; i++) {
            line[i] = bytes[start + i];
        }
        dorv_debug_print(hw, mask,
                         "\t0x%04X  %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X \n",
                         start, line[0], line[1], line[2], line[3], line[4], line[5], line[6], line[7], line[8],
                         line[9], line[10], line[11], line[12], line[13], line[14], line[15]);
    }
}
