// Stand-ins of shared-code routines whose generation is not built yet: each
// answers a failure, so that callers can be built and tested against them.
#include "fumo_lom_nvm.h"

int32_t fumo_init_nvm_params_rux8lan(fumo_hw *) { return -1; }
int32_t fumo_read_flash_byte_lom(fumo_hw *, uint32_t, uint8_t *) { return -1; }
int32_t fumo_read_flash_word_rux8lan(fumo_hw *, uint32_t, uint16_t *) { return -1; }
int32_t fumo_write_flash_byte_rux8lan(fumo_hw *, uint32_t, uint8_t) { return -1; }
int32_t fumo_write_flash_word_rux8lan(fumo_hw *, uint32_t, uint16_t) { return -1; }
int32_t fumo_erase_flash_bank_rux8lan(fumo_hw *, uint32_t) { return -1; }
