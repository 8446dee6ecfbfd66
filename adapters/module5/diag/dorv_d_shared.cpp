// The 40-gigabit shared-code routines of the diagnostics.
#include "dorv_d_shared.h"

#include "dorv_link.h"
#include "dorv_nvm.h"
#include "dorv_osdep.h"
#include "dorv_status.h"

namespace {

// Loopback types and levels of the firmware's set-loopback command.
constexpr uint8_t kTypeNone = 0;
constexpr uint8_t kTypeExternal = 1;
constexpr uint8_t kTypeLocal = 3;
constexpr uint8_t kLevelMac = 0;
constexpr uint8_t kLevelPhy = 1;
constexpr uint8_t kLoopbackEnable = 2;

// clang-format off
constexpr dorv_diag_reg_test_info kRows[] = {
    {0x104000, 0x0000FFBF, 1, 4},       // queue-pair sized
    {0x38000, 0x00000FFF, 3, 0x80},
    {0x30000, 0x00000FFF, 1, 4},        // MSI-X sized
    {0x30800, 0x00000FFF, 1, 4},        // MSI-X sized
    {0x31000, 0x00000FFF, 1, 4},        // MSI-X sized
    {0x38400, 0x0000000C, 1, 0},
    {0x38500, 0x00001FFF, 1, 0},
    {0x35000, 0x000007FF, 1, 4},
    {0x3C000, 0x000000FF, 1, 4},        // MSI-X sized
    {0x3A000, 0x000000FF, 1, 4},        // MSI-X sized
    {0x38800, 0xF7F20000, 1, 0},
    {0, 0, 0, 0},
};
// clang-format on
static_assert(sizeof kRows / sizeof kRows[0] == DORV_DIAG_REG_TEST_ROWS);

constexpr bool kMsixSized[] = {false, false, true, true, true, false, false, false, true, true, false, false};
constexpr uint32_t kQueuePairRow = 0;

// Shadow RAM word 0 and its valid mark.
constexpr uint16_t kControlWord = 0;
constexpr uint16_t kValidMarkMask = 0xC0;
constexpr uint16_t kValidMark = 0x40;

}  // namespace

const uint32_t dorv_diag_reg_patterns[4] = {0x5A5A5A5A, 0xA5A5A5A5, 0x00000000, 0xFFFFFFFF};

dorv_status dorv_diag_set_loopback(struct dorv_hw *hw, uint32_t mode)
{
    uint8_t type = kTypeNone;
    uint8_t level = kLevelMac;
    switch (mode) {
    case 1:
        type = kTypeLocal;
        break;
    case 2:
        type = kTypeLocal;
        level = kLevelPhy;
        break;
    case 4:
        type = kTypeExternal;
        break;
    default:
        break;
    }
    if (dorv_aq_set_loopback_modes(hw, type, level, kLoopbackEnable, nullptr) != DORV_SUCCESS) {
        return DORV_ERR_DIAG_TEST_FAILED;
    }
    return DORV_SUCCESS;
}

void dorv_diag_reg_test_rows(const struct dorv_hw *hw, struct dorv_diag_reg_test_info (&rows)[DORV_DIAG_REG_TEST_ROWS])
{
    for (uint32_t i = 0; i < DORV_DIAG_REG_TEST_ROWS; i++) {
        rows[i] = kRows[i];
        if (i == kQueuePairRow && hw->func_caps.num_tx_qp != 0) {
            rows[i].elements = hw->func_caps.num_tx_qp;
        } else if (kMsixSized[i] && hw->func_caps.num_msix_vectors != 0) {
            rows[i].elements = hw->func_caps.num_msix_vectors - 1;
        }
    }
}

dorv_status dorv_diag_reg_pattern_test(struct dorv_hw *hw)
{
    dorv_diag_reg_test_info rows[DORV_DIAG_REG_TEST_ROWS];
    dorv_diag_reg_test_rows(hw, rows);
    for (const dorv_diag_reg_test_info &row : rows) {
        if (row.offset == 0) {
            break;
        }
        for (uint32_t element = 0; element < row.elements; element++) {
            const uint32_t reg = row.offset + element * row.stride;
            const uint32_t saved = dorv_rd32(hw, reg);
            for (uint32_t pattern : dorv_diag_reg_patterns) {
                dorv_wr32(hw, reg, pattern & row.mask);
                const uint32_t value = dorv_rd32(hw, reg);
                if (((pattern ^ value) & row.mask) != 0) {
                    dorv_debug_print(hw, DORV_DEBUG_ALL,
                                     "%s: reg pattern test failed - reg 0x%08x pat 0x%08x val 0x%08x\n",
                                     "dorv_diag_reg_pattern_test", reg, pattern, value);
                    return DORV_ERR_DIAG_TEST_FAILED;
                }
            }
            dorv_wr32(hw, reg, saved);
            const uint32_t value = dorv_rd32(hw, reg);
            if (value != saved) {
                dorv_debug_print(hw, DORV_DEBUG_ALL,
                                 "%s: reg restore test failed - reg 0x%08x orig_val 0x%08x val 0x%08x\n",
                                 "dorv_diag_reg_pattern_test", reg, saved, value);
                return DORV_ERR_DIAG_TEST_FAILED;
            }
        }
    }
    return DORV_SUCCESS;
}

dorv_status dorv_diag_nvm_check(struct dorv_hw *hw)
{
    uint16_t word = 0;
    if (dorv_read_nvm_word(hw, kControlWord, &word) != DORV_SUCCESS || (word & kValidMarkMask) != kValidMark) {
        return DORV_ERR_DIAG_TEST_FAILED;
    }
    uint16_t checksum = 0;
    return dorv_validate_nvm_checksum(hw, &checksum);
}
