// RSS of the 1-gigabit module: the 128-entry redirection table spread over
// the queues, the switch with the hash key, and the table queries.
#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kepos_time.h"
#include "olvi_i.h"
#include "olvi_offload.h"
#include "olvi_reg_rw.h"

namespace {

constexpr uint32_t kEntriesPerRegister = 4;
constexpr uint32_t kEntryMask = 0xFu;
constexpr uint32_t kSettleMs = 100;
constexpr uint32_t kMultipleQueuesRss = 0x330002u;
constexpr uint32_t kRxChecksumRss = 0x2000u;   // bit 13 of 0x5000
constexpr uint32_t kQueuesQ71 = 2;
constexpr uint32_t kQueuesQ70 = 4;
constexpr uint32_t kQueuesOthers = 8;
// The 40-byte hash key (a setting of this module), four bytes a register,
// the first byte lowest.
constexpr uint8_t kRssKey[OLVI_RSS_KEY_REGISTERS * 4] = {
    0x6D, 0x5A, 0x56, 0xDA, 0x25, 0x5B, 0x0E, 0xC2, 0x41, 0x67, 0x25, 0x3D, 0x43, 0xA3,
    0x8F, 0xB0, 0xD0, 0xCA, 0x2B, 0xCB, 0xAE, 0x7B, 0x30, 0xB4, 0x77, 0xCB, 0x2D, 0xA3,
    0x80, 0x30, 0xF2, 0x0C, 0x6A, 0x42, 0xB7, 0x3B, 0xBE, 0xAC, 0x01, 0xFA,
};

} // namespace

KEP_STATUS _KepOlviFillRssRedirectionTable(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t queues = 0;
    uint32_t tableSize = 0;
    (void)KepGetRssHwSpecs(Handle, &queues, &tableSize);
    if (queues == 0) {
        queues = 1;
    }
    for (uint32_t r = 0; r < OLVI_RSS_TABLE_REGISTERS; r++) {
        uint32_t value = 0;
        for (uint32_t b = 0; b < kEntriesPerRegister; b++) {
            value |= ((r * kEntriesPerRegister + b) % queues) << (8 * b);
        }
        (void)OlviWrite32(Handle, OLVI_REG_RSS_TABLE + 4 * r, value);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetupRss(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    if (!Enable) {
        (void)OlviWrite32(Handle, OLVI_REG_MULTIPLE_RX_QUEUES, 0);
        OlviModify32(Handle, OLVI_REG_RX_CHECKSUM, kRxChecksumRss, 0);
        return KEP_SUCCESS;
    }
    (void)_KepOlviFillRssRedirectionTable(Handle);
    KepDelayMilliseconds(kSettleMs);
    OlviModify32(Handle, OLVI_REG_MULTIPLE_RX_QUEUES, 0, kMultipleQueuesRss);
    for (uint32_t r = 0; r < OLVI_RSS_KEY_REGISTERS; r++) {
        const uint8_t *k = kRssKey + 4 * r;
        (void)OlviWrite32(Handle, OLVI_REG_RSS_KEY + 4 * r,
                          static_cast<uint32_t>(k[0]) | static_cast<uint32_t>(k[1]) << 8 |
                              static_cast<uint32_t>(k[2]) << 16 | static_cast<uint32_t>(k[3]) << 24);
    }
    OlviModify32(Handle, OLVI_REG_RX_CHECKSUM, 0, kRxChecksumRss);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviGetRssHwSpecs(KEP_ADAPTER_HANDLE Handle, void *QueueCount, void *TableSize)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (QueueCount == nullptr || TableSize == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t *queues = static_cast<uint32_t *>(QueueCount);
    if ((adapter->ApiState.QorvixRss.Enabled & 0xFFu) != 0) {
        *queues = 0;
        return KEP_SUCCESS;
    }
    if (adapter->MacType == KEP_MAC_TYPE_1G_71) {
        *queues = kQueuesQ71;
    } else if (adapter->MacType == KEP_MAC_TYPE_1G_70 || adapter->MacType == KEP_MAC_TYPE_1G_72) {
        *queues = kQueuesQ70;
    } else {
        *queues = kQueuesOthers;
    }
    *static_cast<uint32_t *>(TableSize) = OLVI_RSS_TABLE_SIZE;
    return KEP_SUCCESS;
}

uint32_t _KepOlviGetRssRedirectionEntry(KEP_ADAPTER_HANDLE Handle, uint32_t Entry)
{
    const uint32_t value = OlviRead32(Handle, OLVI_REG_RSS_TABLE + 4 * ((Entry >> 2) & 0x1Fu));
    return (value >> (8 * (Entry & 3u))) & kEntryMask;
}
