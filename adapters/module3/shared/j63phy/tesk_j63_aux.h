// Small J63 firmware services: the guarded register access of NVM-access
// requests, the software-controlled I/O expander's pins and command 0xFF20.
#pragma once

#include <cstdint>

#include "tesk_type.h"

#define TESK_ACI_OPC_FF20 0xFF20u
// A register outside what an NVM-access request may reach.
#define TESK_ERR_REG_NOT_ALLOWED (-46)

// An NVM-access request: command 11 reads and 12 writes one 32-bit register.
#define TESK_NVM_ACCESS_READ_REG 11u
#define TESK_NVM_ACCESS_WRITE_REG 12u
struct tesk_nvm_access_cmd {
    uint32_t command;
    uint32_t offset;
    uint32_t data_size;
};

// 0 for a register an NVM-access request may reach, else TESK_ERR_REG_NOT_ALLOWED.
int32_t tesk_nvm_access_reg_allowed(uint32_t offset);
// Reads (clearing data first) or writes one allowed register; the tools'
// window enable register is never written this way.
int32_t tesk_nvm_access_register(tesk_hw *hw, const tesk_nvm_access_cmd *cmd, uint32_t *data);
// A register of the I/O expander through the firmware's I2C commands; the
// expander's node is looked up once (TESK_ERR_NOT_FOUND without one).
int32_t tesk_read_sw_expander_pins(tesk_hw *hw, uint8_t reg, uint8_t *data);
int32_t tesk_write_sw_expander_pins(tesk_hw *hw, uint8_t reg, uint8_t value);
int32_t tesk_aci_command_ff20(tesk_hw *hw, uint8_t value);
