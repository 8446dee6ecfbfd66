// The 40-gigabit shared-code routines of the diagnostics: the loopback
// mode through the firmware, the register pattern walk and the NVM check.
#pragma once

#include <cstdint>

#include "dorv_type.h"

// What the routines answer a failed check or command.
#define DORV_ERR_DIAG_TEST_FAILED (-62)

// The firmware's loopback for a link-settings loopback mode (1 MAC, 2 PHY,
// 4 external, anything else off).
[[nodiscard]] dorv_status dorv_diag_set_loopback(struct dorv_hw *hw, uint32_t mode);

// One row of the register pattern walk: Elements registers Stride bytes
// apart from Offset, each tested under Mask.
struct dorv_diag_reg_test_info {
    uint32_t offset;
    uint32_t mask;
    uint32_t elements;
    uint32_t stride;
};

// The rows the walk tests on this function: the queue-pair and MSI-X sized
// rows take the function's counts. Ended by a row of offset 0.
#define DORV_DIAG_REG_TEST_ROWS 12u
void dorv_diag_reg_test_rows(const struct dorv_hw *hw, struct dorv_diag_reg_test_info (&rows)[DORV_DIAG_REG_TEST_ROWS]);
// The register through which the tests of the firmware's debug commands go.
#define DORV_DIAG_AQ_TEST_ROW 1u
// The four patterns written to every tested register.
extern const uint32_t dorv_diag_reg_patterns[4];

// Writes the patterns to every register of the rows and puts each value
// back; DORV_ERR_DIAG_TEST_FAILED at the first register that does not
// hold what was written or does not read back its value.
[[nodiscard]] dorv_status dorv_diag_reg_pattern_test(struct dorv_hw *hw);

// Shadow RAM word 0 must carry the valid mark (bits 7-6 01) and the NVM
// its checksum.
[[nodiscard]] dorv_status dorv_diag_nvm_check(struct dorv_hw *hw);
