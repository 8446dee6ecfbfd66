// The TCAM key builder: each selected input bit becomes a (key, inverted
// key) bit pair: don't care 1/1, never match 0/0, exact 1 0/1, exact 0 1/0;
// bits outside the update mask keep their pair.
#include "sivo_prof.h"

namespace {

// At most one bit set in the whole never-match mask.
bool AtMostOneBit(const uint8_t *nm, uint16_t length)
{
    uint32_t bits = 0;
    for (uint16_t i = 0; i < length; i++) {
        for (uint8_t v = nm[i]; v != 0; v = static_cast<uint8_t>(v & (v - 1))) {
            bits++;
        }
    }
    return bits <= 1;
}

} // namespace

sivo_status sivo_build_tcam_key(uint8_t *key, uint16_t key_size, const uint8_t *input, const uint8_t *upd,
                                const uint8_t *dc, const uint8_t *nm, uint16_t offset, uint16_t length)
{
    const uint16_t half = key_size / 2;
    if (key == nullptr || input == nullptr || static_cast<uint32_t>(offset) + length > half) {
        return SIVO_ERR_CFG;
    }
    if (nm != nullptr && !AtMostOneBit(nm, length)) {
        return SIVO_ERR_CFG;
    }
    for (uint16_t i = 0; i < length; i++) {
        const uint8_t u = upd != nullptr ? upd[i] : 0xFF;
        const uint8_t d = dc != nullptr ? dc[i] : 0;
        const uint8_t n = nm != nullptr ? nm[i] : 0;
        if ((d & n) != 0) {
            return SIVO_ERR_CFG;
        }
        uint8_t k = key[offset + i];
        uint8_t inv = key[half + offset + i];
        for (uint8_t bit = 0; bit < 8; bit++) {
            const uint8_t m = static_cast<uint8_t>(1u << bit);
            if ((u & m) == 0) {
                continue;
            }
            bool kb;
            bool ib;
            if ((d & m) != 0) {
                kb = true;
                ib = true;
            } else if ((n & m) != 0) {
                kb = false;
                ib = false;
            } else if ((input[i] & m) != 0) {
                kb = false;
                ib = true;
            } else {
                kb = true;
                ib = false;
            }
            k = static_cast<uint8_t>(kb ? (k | m) : (k & ~m));
            inv = static_cast<uint8_t>(ib ? (inv | m) : (inv & ~m));
        }
        key[offset + i] = k;
        key[half + offset + i] = inv;
    }
    return SIVO_SUCCESS;
}
