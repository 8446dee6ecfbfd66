// The switch block's field vectors as the switch code needs them: one word
// of a profile from the shadow, the profiles of a class, the free-word map
// of each profile and the highest profile in use, walked in the loaded
// package's switch field-vector sections.
#include "kepbytes.h"
#include "sivo_ddp.h"
#include "sivo_flex_pipe.h"
#include "sivo_osdep.h"
#include "sivo_switch.h"

namespace {

constexpr uint32_t kSwWords = SIVO_FV_SW_VECTOR_SIZE / SIVO_FV_WORD_SIZE;
// Profiles whose class is fixed.
constexpr uint32_t kClass16Profiles[] = {41, 42, 44, 45};
constexpr uint32_t kClass8Profile = 43;
constexpr uint32_t kClass8First = 46;
constexpr uint32_t kClass8Last = 70;
// Words that decide a class.
constexpr uint8_t kClass2ProtId = 52;
constexpr uint16_t kClass2Offset = 12;
constexpr uint8_t kClass4ProtId = 64;

uint8_t ProtId(const uint8_t *fv, uint32_t w) { return fv[SIVO_FV_WORD_SIZE * w]; }
uint16_t Offset(const uint8_t *fv, uint32_t w) { return KepGetLe16(fv + SIVO_FV_WORD_SIZE * w + 1); }
bool EmptyWord(const uint8_t *fv, uint32_t w)
{
    return ProtId(fv, w) == SIVO_FV_PROT_ID_EMPTY && Offset(fv, w) == SIVO_FV_OFFSET_INVAL;
}

uint32_t ClassOf(uint32_t prof, const uint8_t *fv)
{
    for (uint32_t p : kClass16Profiles) {
        if (prof == p) {
            return SIVO_PROF_CLASS_16;
        }
    }
    if (prof == kClass8Profile || (prof >= kClass8First && prof <= kClass8Last)) {
        return SIVO_PROF_CLASS_8;
    }
    bool extracts = false;
    for (uint32_t w = 0; w < kSwWords; w++) {
        if (ProtId(fv, w) == kClass2ProtId && Offset(fv, w) == kClass2Offset) {
            return SIVO_PROF_CLASS_2;
        }
        if (ProtId(fv, w) == kClass4ProtId) {
            return SIVO_PROF_CLASS_4;
        }
        extracts = extracts || Offset(fv, w) != SIVO_FV_OFFSET_INVAL;
    }
    return extracts ? SIVO_PROF_CLASS_1 : 0;
}

// Calls Visit(profile number, vector) for each switch field vector of the
// loaded package.
template <typename F> void ForEachSwitchVector(sivo_hw *hw, F Visit)
{
    if (hw->seg == nullptr) {
        return;
    }
    sivo_pkg_iter iter = {};
    uint32_t prof = 0;
    const uint8_t *seg = reinterpret_cast<const uint8_t *>(hw->seg);
    for (const uint8_t *fv =
             sivo_pkg_next_entry(seg, &iter, SIVO_SID_SW_FIELD_VECTORS, &prof, sivo_field_vector_at);
         fv != nullptr; fv = sivo_pkg_next_entry(nullptr, &iter, SIVO_SID_SW_FIELD_VECTORS, &prof, nullptr)) {
        Visit(prof, fv);
    }
}

} // namespace

sivo_status sivo_fv_word_at(sivo_hw *hw, uint32_t blk, uint16_t prof, uint16_t word, uint8_t *prot_id,
                            uint16_t *off)
{
    if (blk >= SIVO_BLK_COUNT || prot_id == nullptr || off == nullptr) {
        return SIVO_ERR_PARAM;
    }
    const sivo_fv_table &es = hw->blk[blk].es;
    if (es.t == nullptr || prof >= es.count || word >= es.fvw) {
        return SIVO_ERR_PARAM;
    }
    const sivo_fv_word &w = es.t[static_cast<size_t>(prof) * es.fvw + word];
    *prot_id = w.prot_id;
    *off = w.off;
    return SIVO_SUCCESS;
}

void sivo_switch_profiles_by_class(sivo_hw *hw, uint32_t class_mask, uint64_t (&bitmap)[SIVO_PROFILE_BITMAP_WORDS])
{
    for (uint64_t &word : bitmap) {
        word = 0;
    }
    ForEachSwitchVector(hw, [&](uint32_t prof, const uint8_t *fv) {
        if (prof < SIVO_MAX_NUM_PROFILES && (ClassOf(prof, fv) & class_mask) != 0) {
            bitmap[prof / 64] |= 1ull << (prof % 64);
        }
    });
}

sivo_status sivo_switch_profiles_with_words(sivo_hw *hw, const sivo_prot_lkup_ext *lkups,
                                            const uint64_t (&bitmap)[SIVO_PROFILE_BITMAP_WORDS],
                                            sivo_list_head *fv_list)
{
    if (lkups == nullptr || lkups->n_val_words == 0 || hw->seg == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_status status = SIVO_SUCCESS;
    ForEachSwitchVector(hw, [&](uint32_t prof, const uint8_t *fv) {
        if (status != SIVO_SUCCESS || prof >= SIVO_MAX_NUM_PROFILES || (bitmap[prof / 64] & (1ull << (prof % 64))) == 0) {
            return;
        }
        for (uint32_t i = 0; i < lkups->n_val_words; i++) {
            bool found = false;
            for (uint32_t w = 0; w < kSwWords && !found; w++) {
                found = ProtId(fv, w) == lkups->fv_words[i].prot_id && Offset(fv, w) == lkups->fv_words[i].off;
            }
            if (!found) {
                return;
            }
        }
        auto *entry = static_cast<sivo_sw_fv_list_entry *>(sivo_malloc(hw, sizeof(sivo_sw_fv_list_entry)));
        if (entry == nullptr) {
            status = SIVO_ERR_NO_MEMORY;
            return;
        }
        entry->profile_id = static_cast<uint16_t>(prof);
        entry->fv_ptr = fv;
        sivo_list_add_tail(&entry->list_entry, fv_list);
    });
    if (status != SIVO_SUCCESS) {
        sivo_free_sw_fv_list(hw, fv_list);
        return status;
    }
    if (sivo_list_empty(fv_list)) {
        sivo_warn_print(hw, "Required profiles not found in currently loaded DDP package");
        return SIVO_ERR_CFG;
    }
    return SIVO_SUCCESS;
}

void sivo_free_sw_fv_list(sivo_hw *hw, sivo_list_head *fv_list)
{
    while (!sivo_list_empty(fv_list)) {
        sivo_list_head *link = fv_list->next;
        sivo_list_del(link);
        sivo_free(hw, reinterpret_cast<sivo_sw_fv_list_entry *>(link));
    }
}

void sivo_switch_free_word_maps(sivo_hw *hw)
{
    if (hw->switch_info == nullptr) {
        return;
    }
    sivo_switch_info *sw = hw->switch_info;
    for (uint64_t &map : sw->prof_free_words) {
        map = 0;
    }
    ForEachSwitchVector(hw, [&](uint32_t prof, const uint8_t *fv) {
        if (prof >= SIVO_MAX_NUM_PROFILES) {
            return;
        }
        for (uint32_t w = 1; w < kSwWords; w++) {
            if (EmptyWord(fv, w)) {
                sw->prof_free_words[prof] |= 1ull << w;
            }
        }
    });
}

void sivo_switch_record_max_profile(sivo_hw *hw)
{
    if (hw->switch_info == nullptr) {
        return;
    }
    uint32_t counter = 0;
    uint32_t highest = 0;
    ForEachSwitchVector(hw, [&](uint32_t, const uint8_t *fv) {
        for (uint32_t w = 0; w < kSwWords; w++) {
            if (!EmptyWord(fv, w)) {
                highest = counter;
                break;
            }
        }
        counter++;
    });
    hw->switch_info->max_prof_index = static_cast<uint16_t>(highest);
}
