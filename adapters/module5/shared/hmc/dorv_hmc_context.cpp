// Queue contexts in the host-memory cache: the element tables of the LAN
// receive and transmit contexts, packing and unpacking field by field with
// read-modify-write copies of each field's own size, and the set, get and
// clear of one queue's context.
#include <cstring>

#include "dorv_lan_hmc.h"
#include "dorv_osdep.h"
#include "kepbytes.h"

#define DORV_CE(record, field, width, lsb) \
    {static_cast<uint16_t>(offsetof(record, field)), sizeof(record::field), width, lsb}

// The records' layout is the one the element tables name.
static_assert(offsetof(dorv_hmc_obj_rxq, base) == 8 && offsetof(dorv_hmc_obj_rxq, rxmax) == 32 &&
              offsetof(dorv_hmc_obj_rxq, elem_42) == 42 && offsetof(dorv_hmc_obj_rxq, elem_48) == 48);
static_assert(offsetof(dorv_hmc_obj_txq, base) == 8 && offsetof(dorv_hmc_obj_txq, head_wb_addr) == 32 &&
              offsetof(dorv_hmc_obj_txq, rdylist) == 44 && offsetof(dorv_hmc_obj_txq, elem_68) == 68 &&
              offsetof(dorv_hmc_obj_txq, elem_96) == 96 && offsetof(dorv_hmc_obj_txq, elem_104) == 104 &&
              offsetof(dorv_hmc_obj_txq, elem_136) == 136);

const struct dorv_context_ele dorv_hmc_rxq_ce_info[] = {
    DORV_CE(dorv_hmc_obj_rxq, head, 13, 0),
    DORV_CE(dorv_hmc_obj_rxq, elem_2, 8, 13),
    DORV_CE(dorv_hmc_obj_rxq, base, 57, 32),
    DORV_CE(dorv_hmc_obj_rxq, qlen, 13, 89),
    DORV_CE(dorv_hmc_obj_rxq, dbuff, 7, 102),
    DORV_CE(dorv_hmc_obj_rxq, hbuff, 5, 109),
    DORV_CE(dorv_hmc_obj_rxq, dtype, 2, 114),
    DORV_CE(dorv_hmc_obj_rxq, dsize, 1, 116),
    DORV_CE(dorv_hmc_obj_rxq, crcstrip, 1, 117),
    DORV_CE(dorv_hmc_obj_rxq, elem_25, 1, 118),
    DORV_CE(dorv_hmc_obj_rxq, elem_26, 1, 119),
    DORV_CE(dorv_hmc_obj_rxq, elem_27, 4, 120),
    DORV_CE(dorv_hmc_obj_rxq, elem_28, 2, 124),
    DORV_CE(dorv_hmc_obj_rxq, elem_29, 1, 127),
    DORV_CE(dorv_hmc_obj_rxq, rxmax, 14, 174),
    DORV_CE(dorv_hmc_obj_rxq, elem_36, 1, 193),
    DORV_CE(dorv_hmc_obj_rxq, elem_37, 1, 194),
    DORV_CE(dorv_hmc_obj_rxq, elem_38, 1, 195),
    DORV_CE(dorv_hmc_obj_rxq, elem_39, 1, 196),
    DORV_CE(dorv_hmc_obj_rxq, elem_40, 3, 198),
    DORV_CE(dorv_hmc_obj_rxq, elem_44, 16, 132),
    DORV_CE(dorv_hmc_obj_rxq, elem_46, 16, 148),
    DORV_CE(dorv_hmc_obj_rxq, elem_48, 4, 128),
    DORV_CE(dorv_hmc_obj_rxq, elem_42, 1, 201),
    {0, 0, 0, 0},
};

const struct dorv_context_ele dorv_hmc_txq_ce_info[] = {
    DORV_CE(dorv_hmc_obj_txq, head, 13, 0),
    DORV_CE(dorv_hmc_obj_txq, new_context, 1, 30),
    DORV_CE(dorv_hmc_obj_txq, base, 57, 32),
    DORV_CE(dorv_hmc_obj_txq, elem_16, 1, 89),
    DORV_CE(dorv_hmc_obj_txq, timesync_ena, 1, 90),
    DORV_CE(dorv_hmc_obj_txq, elem_18, 1, 91),
    DORV_CE(dorv_hmc_obj_txq, elem_19, 1, 92),
    DORV_CE(dorv_hmc_obj_txq, elem_22, 8, 96),
    DORV_CE(dorv_hmc_obj_txq, elem_20, 13, 128),
    DORV_CE(dorv_hmc_obj_txq, head_wb_ena, 1, 160),
    DORV_CE(dorv_hmc_obj_txq, qlen, 13, 161),
    DORV_CE(dorv_hmc_obj_txq, elem_26, 1, 174),
    DORV_CE(dorv_hmc_obj_txq, elem_27, 1, 175),
    DORV_CE(dorv_hmc_obj_txq, elem_28, 1, 176),
    DORV_CE(dorv_hmc_obj_txq, head_wb_addr, 64, 192),
    DORV_CE(dorv_hmc_obj_txq, elem_40, 32, 896),
    DORV_CE(dorv_hmc_obj_txq, rdylist, 10, 980),
    DORV_CE(dorv_hmc_obj_txq, rdylist_act, 1, 990),
    DORV_CE(dorv_hmc_obj_txq, elem_48, 13, 13),
    DORV_CE(dorv_hmc_obj_txq, elem_50, 1, 26),
    DORV_CE(dorv_hmc_obj_txq, elem_51, 1, 27),
    DORV_CE(dorv_hmc_obj_txq, elem_52, 1, 28),
    DORV_CE(dorv_hmc_obj_txq, elem_53, 1, 29),
    DORV_CE(dorv_hmc_obj_txq, elem_54, 7, 384),
    DORV_CE(dorv_hmc_obj_txq, elem_55, 2, 391),
    DORV_CE(dorv_hmc_obj_txq, elem_56, 2, 393),
    DORV_CE(dorv_hmc_obj_txq, elem_57, 4, 395),
    DORV_CE(dorv_hmc_obj_txq, elem_58, 16, 399),
    DORV_CE(dorv_hmc_obj_txq, elem_60, 16, 415),
    DORV_CE(dorv_hmc_obj_txq, elem_62, 1, 453),
    DORV_CE(dorv_hmc_obj_txq, elem_63, 1, 454),
    DORV_CE(dorv_hmc_obj_txq, elem_64, 2, 456),
    DORV_CE(dorv_hmc_obj_txq, elem_65, 1, 458),
    DORV_CE(dorv_hmc_obj_txq, elem_68, 18, 478),
    DORV_CE(dorv_hmc_obj_txq, elem_72, 14, 498),
    DORV_CE(dorv_hmc_obj_txq, elem_76, 1, 512),
    DORV_CE(dorv_hmc_obj_txq, elem_77, 1, 513),
    DORV_CE(dorv_hmc_obj_txq, elem_78, 1, 514),
    DORV_CE(dorv_hmc_obj_txq, elem_79, 1, 515),
    DORV_CE(dorv_hmc_obj_txq, elem_80, 1, 516),
    DORV_CE(dorv_hmc_obj_txq, elem_81, 1, 517),
    DORV_CE(dorv_hmc_obj_txq, elem_82, 10, 518),
    DORV_CE(dorv_hmc_obj_txq, elem_84, 18, 528),
    DORV_CE(dorv_hmc_obj_txq, elem_88, 3, 546),
    DORV_CE(dorv_hmc_obj_txq, elem_89, 3, 549),
    DORV_CE(dorv_hmc_obj_txq, elem_90, 16, 552),
    DORV_CE(dorv_hmc_obj_txq, elem_92, 16, 568),
    DORV_CE(dorv_hmc_obj_txq, elem_94, 8, 584),
    DORV_CE(dorv_hmc_obj_txq, elem_96, 22, 592),
    DORV_CE(dorv_hmc_obj_txq, elem_100, 16, 614),
    DORV_CE(dorv_hmc_obj_txq, elem_104, 64, 640),
    DORV_CE(dorv_hmc_obj_txq, elem_112, 64, 704),
    DORV_CE(dorv_hmc_obj_txq, elem_120, 64, 768),
    DORV_CE(dorv_hmc_obj_txq, elem_128, 10, 832),
    DORV_CE(dorv_hmc_obj_txq, elem_130, 10, 842),
    DORV_CE(dorv_hmc_obj_txq, elem_132, 10, 852),
    DORV_CE(dorv_hmc_obj_txq, elem_136, 52, 928),
    {0, 0, 0, 0},
};

namespace {
// Little-endian value of n bytes, and back.
uint64_t Load(const uint8_t *bytes, uint32_t n)
{
    uint64_t value = 0;
    for (uint32_t i = 0; i < n; i++) {
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    return value;
}

void Store(uint8_t *bytes, uint32_t n, uint64_t value)
{
    for (uint32_t i = 0; i < n; i++) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint64_t Mask(uint32_t width) { return width >= 64 ? ~0ull : (1ull << width) - 1; }

dorv_status ContextAddress(struct dorv_hw *hw, uint32_t kind, uint16_t queue, uint8_t **address)
{
    return dorv_hmc_get_object_va(&hw->hmc, address, kind, queue);
}

dorv_status ClearContext(struct dorv_hw *hw, uint32_t kind, uint16_t queue)
{
    uint8_t *address = nullptr;
    dorv_status status = ContextAddress(hw, kind, queue, &address);
    if (status != DORV_SUCCESS) {
        return status;
    }
    const auto *objects = static_cast<const struct dorv_hmc_obj_info *>(hw->hmc.hmc_obj);
    dorv_memset(address, 0, static_cast<uint32_t>(objects[kind].size), DORV_DMA_MEM);
    return DORV_SUCCESS;
}
} // namespace

// The context lives in device memory: each field's bytes are copied out,
// changed and copied back in.
void dorv_hmc_write_context(uint8_t *context_bytes, const struct dorv_context_ele *ce_info, const void *record)
{
    const auto *source = static_cast<const uint8_t *>(record);
    for (const struct dorv_context_ele *e = ce_info; e->width != 0; e++) {
        const uint64_t mask = Mask(e->width);
        const uint32_t shift = e->lsb % 8;
        uint8_t *bytes = context_bytes + e->lsb / 8;
        const uint64_t value = Load(source + e->offset, e->size_of) & mask;
        uint8_t field[sizeof(uint64_t)] = {};
        dorv_memcpy(field, bytes, e->size_of, DORV_DMA_TO_NONDMA);
        Store(field, e->size_of, (Load(field, e->size_of) & ~(mask << shift)) | (value << shift));
        dorv_memcpy(bytes, field, e->size_of, DORV_NONDMA_TO_DMA);
    }
}

void dorv_hmc_read_context(const uint8_t *context_bytes, const struct dorv_context_ele *ce_info, void *record)
{
    auto *target = static_cast<uint8_t *>(record);
    for (const struct dorv_context_ele *e = ce_info; e->width != 0; e++) {
        uint8_t field[sizeof(uint64_t)] = {};
        dorv_memcpy(field, context_bytes + e->lsb / 8, e->size_of, DORV_DMA_TO_NONDMA);
        Store(target + e->offset, e->size_of, (Load(field, e->size_of) >> (e->lsb % 8)) & Mask(e->width));
    }
}

dorv_status dorv_clear_lan_tx_queue_context(struct dorv_hw *hw, uint16_t queue)
{
    return ClearContext(hw, DORV_HMC_LAN_TX, queue);
}

dorv_status dorv_set_lan_tx_queue_context(struct dorv_hw *hw, uint16_t queue, const struct dorv_hmc_obj_txq *s)
{
    uint8_t *address = nullptr;
    dorv_status status = ContextAddress(hw, DORV_HMC_LAN_TX, queue, &address);
    if (status == DORV_SUCCESS) {
        dorv_hmc_write_context(address, dorv_hmc_txq_ce_info, s);
    }
    return status;
}

dorv_status dorv_get_lan_tx_queue_context(struct dorv_hw *hw, uint16_t queue, struct dorv_hmc_obj_txq *s)
{
    uint8_t *address = nullptr;
    dorv_status status = ContextAddress(hw, DORV_HMC_LAN_TX, queue, &address);
    if (status == DORV_SUCCESS) {
        dorv_hmc_read_context(address, dorv_hmc_txq_ce_info, s);
    }
    return status;
}

dorv_status dorv_clear_lan_rx_queue_context(struct dorv_hw *hw, uint16_t queue)
{
    return ClearContext(hw, DORV_HMC_LAN_RX, queue);
}

dorv_status dorv_set_lan_rx_queue_context(struct dorv_hw *hw, uint16_t queue, const struct dorv_hmc_obj_rxq *s)
{
    uint8_t *address = nullptr;
    dorv_status status = ContextAddress(hw, DORV_HMC_LAN_RX, queue, &address);
    if (status == DORV_SUCCESS) {
        dorv_hmc_write_context(address, dorv_hmc_rxq_ce_info, s);
    }
    return status;
}

dorv_status dorv_get_lan_rx_queue_context(struct dorv_hw *hw, uint16_t queue, struct dorv_hmc_obj_rxq *s)
{
    uint8_t *address = nullptr;
    dorv_status status = ContextAddress(hw, DORV_HMC_LAN_RX, queue, &address);
    if (status == DORV_SUCCESS) {
        dorv_hmc_read_context(address, dorv_hmc_rxq_ce_info, s);
    }
    return status;
}
