// What the LOM flash files share: the window's register accesses by MAC
// type, the bank geometry and the shadow RAM reset.
#pragma once

#include <cstdint>

#include "fumo_hw.h"
#include "fumo_mac_type.h"

namespace fumo_lom {

// From this MAC type on the status and control registers form one 32-bit
// register and the NVM is read and written in dwords.
inline bool Wide(const fumo_hw *hw) { return hw->mac.type >= fumo_vog_kaw; }

uint16_t ReadStatus(fumo_hw *hw);
// The status write-back: 16 bits, or the whole 32-bit register with a zero
// control half.
void WriteStatus(fumo_hw *hw, uint16_t status);
uint16_t ReadControl(fumo_hw *hw);
// The control update: 16 bits, or the whole 32-bit register with a zero
// status half.
void WriteControl(fumo_hw *hw, uint16_t control);
uint32_t ReadDataRegister(fumo_hw *hw);
void WriteDataRegister(fumo_hw *hw, uint32_t value);
void WriteAddress(fumo_hw *hw, uint32_t address);

// Bytes of one bank.
inline uint32_t BankBytes(const fumo_hw *hw) { return 2 * hw->nvm.flash_bank_size; }

// Every shadow-RAM entry back to 0xFFFF, not modified.
void ResetShadowRam(fumo_hw *hw);

// The NVM operations' bounds: offset inside the NVM, a count that fits and is not 0.
bool InBounds(const fumo_hw *hw, uint16_t offset, uint16_t words);

void Trace(const char *function);

} // namespace fumo_lom
