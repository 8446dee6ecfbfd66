// Hashing and steering by the 1-gigabit RSS registers (sim_fw1_rss.h).
#include "sim_fw1_rss.h"

#include "sim_fw1_i.h"
#include "sim_fw1_queues.h"
#include "sim_fw_common.h"
#include "sim_fw_rss.h"

namespace {
constexpr uint32_t kMultipleQueues = 0x5818u;
constexpr uint32_t kModeBits = 0x7u;
constexpr uint32_t kModeRss = 0x2u;
constexpr uint32_t kFieldTcpIpv4 = 1u << 16;
constexpr uint32_t kFieldIpv4 = 1u << 17;
constexpr uint32_t kFieldIpv6 = 1u << 20;
constexpr uint32_t kFieldTcpIpv6 = 1u << 21;
constexpr uint32_t kKey = 0x5C80u;
constexpr uint32_t kTable = 0x5C00u;
constexpr uint32_t kTableEntries = 128;
constexpr uint32_t kEntriesPerRegister = 4;

uint32_t Stored(SimFw1 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }
} // namespace

// A result with `on` left at its default means no steering: either the mode is not RSS or the
// frame gave no hash for the enabled fields.
SimFw1Rss SimFw1RssOf(SimFw1 *fw, const std::vector<uint8_t> &frame)
{
    SimFw1Rss rss;
    const uint32_t control = Stored(fw, kMultipleQueues);
    // The whole three-bit field must equal 2, so modes 3 and 6 do not count although they have bit
    // 1 set.
    if ((control & kModeBits) != kModeRss) {
        return rss;
    }
    SimFwRssFields fields;
    fields.tcpIpv4 = (control & kFieldTcpIpv4) != 0;
    fields.ipv4 = (control & kFieldIpv4) != 0;
    fields.tcpIpv6 = (control & kFieldTcpIpv6) != 0;
    fields.ipv6 = (control & kFieldIpv6) != 0;
    uint8_t key[SIM_FW_RSS_KEY_BYTES];
    // Each key register holds four key bytes, lowest byte first: 0x44332211 at 0x5C84 fills key[4]
    // to key[7] with 11, 22, 33, 44.
    for (uint32_t r = 0; r < SIM_FW_RSS_KEY_BYTES / 4; r++) {
        const uint32_t word = Stored(fw, kKey + 4 * r);
        for (uint32_t b = 0; b < 4; b++) {
            key[4 * r + b] = static_cast<uint8_t>(word >> (8 * b));
        }
    }
    const SimFwRssResult result = SimFwRssHash(fw->device, key, fields, frame);
    if (!result.hashed) {
        return rss;
    }
    // Hash 0x1C5 gives entry 69, which is byte 1 (bits 15-8) of the register at 0x5C44.
    const uint32_t entry = result.hash % kTableEntries;
    const uint32_t word = Stored(fw, kTable + 4 * (entry / kEntriesPerRegister));
    // The mask works as a range limit only while SIM_FW1_QUEUES is a power of two.
    const uint32_t queue = (word >> (8 * (entry % kEntriesPerRegister))) & (SIM_FW1_QUEUES - 1);
    rss.on = true;
    rss.queue = SimFwRssQueue(fw->device, queue);
    rss.typeBits = result.type;
    // The hash handed on is `reported`, while the table lookup used `hash`.
    rss.hash = result.reported;
    return rss;
}
