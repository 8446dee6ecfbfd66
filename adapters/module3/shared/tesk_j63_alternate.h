// The J63 firmware's alternate structure: firmware-held 32-bit words
// addressed by number, written and read two address/value pairs at a time
// (opcodes 0x0900 and 0x0902). The module keeps its alternate MAC
// addresses there.
#pragma once

#include <cstdint>

#include "tesk_type.h"

#define TESK_ACI_OPC_ALTERNATE_WRITE 0x0900u
#define TESK_ACI_OPC_ALTERNATE_READ 0x0902u
#define TESK_ACI_OPC_ALTERNATE_WRITE_DONE 0x0904u
#define TESK_ACI_OPC_ALTERNATE_CLEAR 0x0906u

// Parameter bytes of both commands: address A at 0, value A at 4,
// address B at 8, value B at 12 (the read answers the values there).
#define TESK_ALTERNATE_PARAM_ADDRESS_A 0u
#define TESK_ALTERNATE_PARAM_VALUE_A 4u
#define TESK_ALTERNATE_PARAM_ADDRESS_B 8u
#define TESK_ALTERNATE_PARAM_VALUE_B 12u

// 0x0900: writes value A at address A and value B at address B.
int32_t tesk_aci_alternate_write(tesk_hw *hw, uint32_t reg_addr0, uint32_t reg_val0, uint32_t reg_addr1,
                                 uint32_t reg_val1);
// 0x0902: reads the words at both addresses; reg_val1 may be null (a null
// reg_val0 is TESK_ERR_PARAM).
int32_t tesk_aci_alternate_read(tesk_hw *hw, uint32_t reg_addr0, uint32_t *reg_val0, uint32_t reg_addr1,
                                uint32_t *reg_val1);
// 0x0904: ends a series of writes; flag_out receives bit 1 of the answer's
// byte 0 (a null flag_out is TESK_ERR_PARAM).
int32_t tesk_aci_alternate_write_done(tesk_hw *hw, uint8_t flags, bool *flag_out);
// 0x0906: clears the alternate structure.
int32_t tesk_aci_alternate_clear(tesk_hw *hw);
