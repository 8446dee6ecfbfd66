// The context packer: a context record turned into the hardware's bit
// layout by a table of fields, and back; the receive-queue, completion-queue
// and doorbell-queue contexts written to, read from and cleared in their
// registers.
#include <cstddef>

#include "kepbytes.h"
#include "sivo_debug.h"
#include "sivo_lan_txq.h"
#include "sivo_osdep.h"

namespace {
constexpr uint32_t QRX_CONTEXT_BASE = 0x280000;
constexpr uint32_t QRX_CONTEXT_STRIDE = 0x2000;
constexpr uint32_t CMPLTNQ_CONTEXT_BASE = 0xF0800;
constexpr uint32_t CMPLTNQ_CONTEXT_STRIDE = 0x800;
constexpr uint32_t TXDRBELL_CONTEXT_BASE = 0x2D0000;
constexpr uint32_t TXDRBELL_CONTEXT_STRIDE = 0x400;
// Room after a packed context: a field's source-sized window may reach past the last dword.
constexpr uint32_t kCtxSlack = 8;

uint64_t sivo_read_field(const uint8_t *p, uint16_t size)
{
    switch (size) {
    case 1:
        return p[0];
    case 2:
        return KepGetLe16(p);
    case 4:
        return KepGetLe32(p);
    default:
        return KepGetLe64(p);
    }
}

void sivo_write_field(uint8_t *p, uint16_t size, uint64_t value)
{
    switch (size) {
    case 1:
        p[0] = static_cast<uint8_t>(value);
        break;
    case 2:
        KepPutLe16(p, static_cast<uint16_t>(value));
        break;
    case 4:
        KepPutLe32(p, static_cast<uint32_t>(value));
        break;
    default:
        KepPutLe64(p, value);
        break;
    }
}

bool sivo_ctx_size_ok(uint16_t size) { return size == 1 || size == 2 || size == 4 || size == 8; }

uint64_t sivo_field_mask(uint16_t width) { return width >= 64 ? ~0ull : (1ull << width) - 1; }

// Packs a record and writes its dwords to base + 4 x index + stride x i.
void sivo_write_ctx_regs(sivo_hw *hw, const uint8_t *record, const sivo_ctx_field *table, uint32_t dwords,
                         uint32_t base, uint32_t stride, uint32_t index, const char *name)
{
    uint8_t packed[SIVO_CMPLTNQ_CTX_DWORDS * 4 + kCtxSlack] = {};
    (void)sivo_set_ctx(hw, record, packed, table);
    for (uint32_t i = 0; i < dwords; i++) {
        const uint32_t value = KepGetLe32(packed + 4 * i);
        sivo_wr32(hw, base + 4 * index + stride * i, value);
        sivo_debug_print(hw, SIVO_DBG_QCTX, "%s[%d]: %08X\n", name, i, value);
    }
}

void sivo_clear_ctx_regs(sivo_hw *hw, uint32_t dwords, uint32_t base, uint32_t stride, uint32_t index)
{
    for (uint32_t i = 0; i < dwords; i++) {
        sivo_wr32(hw, base + 4 * index + stride * i, 0);
    }
}
} // namespace

const sivo_ctx_field sivo_rlan_ctx_info[] = {
    SIVO_CTX_FIELD(sivo_rlan_ctx, head, 13, 0),
    SIVO_CTX_FIELD(sivo_rlan_ctx, cpuid, 8, 13),
    SIVO_CTX_FIELD(sivo_rlan_ctx, base, 57, 32),
    SIVO_CTX_FIELD(sivo_rlan_ctx, qlen, 13, 89),
    SIVO_CTX_FIELD(sivo_rlan_ctx, dbuf, 7, 102),
    SIVO_CTX_FIELD(sivo_rlan_ctx, hbuf, 5, 109),
    SIVO_CTX_FIELD(sivo_rlan_ctx, dtype, 2, 114),
    SIVO_CTX_FIELD(sivo_rlan_ctx, dsize, 1, 116),
    SIVO_CTX_FIELD(sivo_rlan_ctx, crcstrip, 1, 117),
    SIVO_CTX_FIELD(sivo_rlan_ctx, l2tsel, 1, 119),
    SIVO_CTX_FIELD(sivo_rlan_ctx, hsplit_0, 4, 120),
    SIVO_CTX_FIELD(sivo_rlan_ctx, hsplit_1, 2, 124),
    SIVO_CTX_FIELD(sivo_rlan_ctx, showiv, 1, 127),
    SIVO_CTX_FIELD(sivo_rlan_ctx, rxmax, 14, 174),
    SIVO_CTX_FIELD(sivo_rlan_ctx, tphrdesc_ena, 1, 193),
    SIVO_CTX_FIELD(sivo_rlan_ctx, tphwdesc_ena, 1, 194),
    SIVO_CTX_FIELD(sivo_rlan_ctx, tphdata_ena, 1, 195),
    SIVO_CTX_FIELD(sivo_rlan_ctx, tphhead_ena, 1, 196),
    SIVO_CTX_FIELD(sivo_rlan_ctx, lrxqthresh, 3, 198),
    SIVO_CTX_FIELD(sivo_rlan_ctx, prefena, 1, 201),
    {0, 0, 0, 0},
};

// Bits 0-97 of the 176-bit transmit queue context; the rest stays 0.
const sivo_ctx_field sivo_tlan_ctx_info[] = {
    SIVO_CTX_FIELD(sivo_tlan_ctx, base, 57, 0),
    SIVO_CTX_FIELD(sivo_tlan_ctx, port_num, 3, 57),
    SIVO_CTX_FIELD(sivo_tlan_ctx, pf_num, 3, 60),
    SIVO_CTX_FIELD(sivo_tlan_ctx, vmvf_type, 2, 63),
    SIVO_CTX_FIELD(sivo_tlan_ctx, src_vsi, 10, 65),
    SIVO_CTX_FIELD(sivo_tlan_ctx, qlen, 13, 75),
    SIVO_CTX_FIELD(sivo_tlan_ctx, cmpq_ena, 1, 88),
    SIVO_CTX_FIELD(sivo_tlan_ctx, cmpq_id, 9, 89),
    {0, 0, 0, 0},
};

const sivo_ctx_field sivo_cmpltnq_ctx_info[] = {
    SIVO_CTX_FIELD(sivo_cmpltnq_ctx, base, 57, 0),
    SIVO_CTX_FIELD(sivo_cmpltnq_ctx, field_64, 18, 64),
    SIVO_CTX_FIELD(sivo_cmpltnq_ctx, field_96, 1, 96),
    SIVO_CTX_FIELD(sivo_cmpltnq_ctx, field_97, 22, 97),
    SIVO_CTX_FIELD(sivo_cmpltnq_ctx, field_128, 3, 128),
    SIVO_CTX_FIELD(sivo_cmpltnq_ctx, field_131, 10, 131),
    SIVO_CTX_FIELD(sivo_cmpltnq_ctx, field_141, 2, 141),
    SIVO_CTX_FIELD(sivo_cmpltnq_ctx, field_160, 1, 160),
    SIVO_CTX_FIELD(sivo_cmpltnq_ctx, field_161, 8, 161),
    SIVO_CTX_FIELD(sivo_cmpltnq_ctx, field_192, 512, 192),
    {0, 0, 0, 0},
};

const sivo_ctx_field sivo_txdrbell_ctx_info[] = {
    SIVO_CTX_FIELD(sivo_txdrbell_ctx, base, 57, 0),
    SIVO_CTX_FIELD(sivo_txdrbell_ctx, field_64, 13, 64),
    SIVO_CTX_FIELD(sivo_txdrbell_ctx, field_80, 3, 80),
    SIVO_CTX_FIELD(sivo_txdrbell_ctx, field_84, 8, 84),
    SIVO_CTX_FIELD(sivo_txdrbell_ctx, field_94, 2, 94),
    SIVO_CTX_FIELD(sivo_txdrbell_ctx, field_96, 8, 96),
    SIVO_CTX_FIELD(sivo_txdrbell_ctx, field_104, 1, 104),
    SIVO_CTX_FIELD(sivo_txdrbell_ctx, field_108, 1, 108),
    SIVO_CTX_FIELD(sivo_txdrbell_ctx, field_112, 1, 112),
    SIVO_CTX_FIELD(sivo_txdrbell_ctx, field_128, 13, 128),
    SIVO_CTX_FIELD(sivo_txdrbell_ctx, field_144, 13, 144),
    {0, 0, 0, 0},
};

sivo_status sivo_set_ctx(sivo_hw *hw, const uint8_t *src_ctx, uint8_t *dest_ctx, const sivo_ctx_field *ce_info)
{
    for (uint32_t f = 0; ce_info[f].width != 0; f++) {
        const sivo_ctx_field &ce = ce_info[f];
        if (!sivo_ctx_size_ok(ce.size_of)) {
            return SIVO_ERR_INVAL_SIZE;
        }
        if (ce.width > ce.size_of * 8) {
            sivo_debug_print(hw, SIVO_DBG_QCTX,
                             "Field %d width of %d bits larger than size of %d byte(s) ... skipping write\n", f,
                             ce.width, ce.size_of);
            continue;
        }
        const uint32_t shift = ce.lsb % 8;
        const uint64_t mask = sivo_field_mask(ce.width) << shift;
        const uint64_t value = (sivo_read_field(src_ctx + ce.offset, ce.size_of) << shift) & mask;
        uint8_t *dest = dest_ctx + ce.lsb / 8;
        const uint64_t old = sivo_read_field(dest, ce.size_of);
        sivo_write_field(dest, ce.size_of, (old & ~mask) | value);
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_unpack_ctx(const uint8_t *src_ctx, uint8_t *dest_ctx, const sivo_ctx_field *ce_info)
{
    for (uint32_t f = 0; ce_info[f].width != 0; f++) {
        const sivo_ctx_field &ce = ce_info[f];
        if (!sivo_ctx_size_ok(ce.size_of) || ce.width > ce.size_of * 8) {
            continue;
        }
        const uint32_t shift = ce.lsb % 8;
        const uint64_t mask = sivo_field_mask(ce.width) << shift;
        const uint64_t value = (sivo_read_field(src_ctx + ce.lsb / 8, ce.size_of) & mask) >> shift;
        sivo_write_field(dest_ctx + ce.offset, ce.size_of, value);
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_write_rxq_context(sivo_hw *hw, sivo_rlan_ctx *rlan_ctx, uint32_t rxq_index)
{
    if (rlan_ctx == nullptr) {
        return SIVO_ERR_BAD_PTR;
    }
    rlan_ctx->prefena = 1;
    uint8_t packed[SIVO_RXQ_CTX_DWORDS * 4 + kCtxSlack] = {};
    const sivo_status status =
        sivo_set_ctx(hw, reinterpret_cast<const uint8_t *>(rlan_ctx), packed, sivo_rlan_ctx_info);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    if (rxq_index >= SIVO_MAX_RXQ) {
        return SIVO_ERR_PARAM;
    }
    for (uint32_t i = 0; i < SIVO_RXQ_CTX_DWORDS; i++) {
        const uint32_t value = KepGetLe32(packed + 4 * i);
        sivo_wr32(hw, QRX_CONTEXT_BASE + 4 * rxq_index + QRX_CONTEXT_STRIDE * i, value);
        sivo_debug_print(hw, SIVO_DBG_QCTX, "qrxdata[%d]: %08X\n", i, value);
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_read_rxq_context(sivo_hw *hw, sivo_rlan_ctx *rlan_ctx, uint32_t rxq_index)
{
    if (rlan_ctx == nullptr) {
        return SIVO_ERR_BAD_PTR;
    }
    if (rxq_index >= SIVO_MAX_RXQ) {
        return SIVO_ERR_PARAM;
    }
    uint8_t packed[SIVO_RXQ_CTX_DWORDS * 4 + kCtxSlack] = {};
    for (uint32_t i = 0; i < SIVO_RXQ_CTX_DWORDS; i++) {
        const uint32_t value = sivo_rd32(hw, QRX_CONTEXT_BASE + 4 * rxq_index + QRX_CONTEXT_STRIDE * i);
        KepPutLe32(packed + 4 * i, value);
        sivo_debug_print(hw, SIVO_DBG_QCTX, "qrxdata[%d]: %08X\n", i, value);
    }
    return sivo_unpack_ctx(packed, reinterpret_cast<uint8_t *>(rlan_ctx), sivo_rlan_ctx_info);
}

sivo_status sivo_clear_rxq_context(sivo_hw *hw, uint32_t rxq_index)
{
    if (rxq_index >= SIVO_MAX_RXQ) {
        return SIVO_ERR_PARAM;
    }
    sivo_clear_ctx_regs(hw, SIVO_RXQ_CTX_DWORDS, QRX_CONTEXT_BASE, QRX_CONTEXT_STRIDE, rxq_index);
    return SIVO_SUCCESS;
}

sivo_status sivo_write_cmpltnq_context(sivo_hw *hw, sivo_cmpltnq_ctx *ctx, uint32_t index)
{
    if (ctx == nullptr) {
        return SIVO_ERR_BAD_PTR;
    }
    if (index >= SIVO_MAX_CMPLTNQ) {
        return SIVO_ERR_PARAM;
    }
    sivo_write_ctx_regs(hw, reinterpret_cast<const uint8_t *>(ctx), sivo_cmpltnq_ctx_info, SIVO_CMPLTNQ_CTX_DWORDS,
                        CMPLTNQ_CONTEXT_BASE, CMPLTNQ_CONTEXT_STRIDE, index, "cmpltnqdata");
    return SIVO_SUCCESS;
}

sivo_status sivo_clear_cmpltnq_context(sivo_hw *hw, uint32_t index)
{
    if (index >= SIVO_MAX_CMPLTNQ) {
        return SIVO_ERR_PARAM;
    }
    sivo_clear_ctx_regs(hw, SIVO_CMPLTNQ_CTX_DWORDS, CMPLTNQ_CONTEXT_BASE, CMPLTNQ_CONTEXT_STRIDE, index);
    return SIVO_SUCCESS;
}

sivo_status sivo_write_txdrbell_context(sivo_hw *hw, sivo_txdrbell_ctx *ctx, uint32_t index)
{
    if (ctx == nullptr) {
        return SIVO_ERR_BAD_PTR;
    }
    if (index >= SIVO_MAX_TXDRBELL) {
        return SIVO_ERR_PARAM;
    }
    sivo_write_ctx_regs(hw, reinterpret_cast<const uint8_t *>(ctx), sivo_txdrbell_ctx_info,
                        SIVO_TXDRBELL_CTX_DWORDS, TXDRBELL_CONTEXT_BASE, TXDRBELL_CONTEXT_STRIDE, index,
                        "tx_drbell_qdata");
    return SIVO_SUCCESS;
}

sivo_status sivo_clear_txdrbell_context(sivo_hw *hw, uint32_t index)
{
    if (index >= SIVO_MAX_TXDRBELL) {
        return SIVO_ERR_PARAM;
    }
    sivo_clear_ctx_regs(hw, SIVO_TXDRBELL_CTX_DWORDS, TXDRBELL_CONTEXT_BASE, TXDRBELL_CONTEXT_STRIDE, index);
    return SIVO_SUCCESS;
}
