// The 1-gigabit shared code's OS glue: PCI configuration words, the register
// window through the PCI I/O space, raw I/O ports, the memory-write-
// invalidate bit, the mapped flash window of the LOM chipsets, and the
// tolerant LOM software flag that the module installs as the PHY semaphore.
// Everything goes through the access layer on the record's back pointer.
// None of these reports an error: invalid handles, null bases and port I/O
// the OS does not offer give 0 or do nothing.
#pragma once

#include <cstdint>

#include "fumo_hw.h"
#include "kephandle.h"
#include "kepstatus.h"

// LOM extended configuration control and its software flag.
#define FUMO_EXTCNF_CTRL 0x00F00u
#define FUMO_EXTCNF_CTRL_SWFLAG 0x00000020u

// Initialization flag of the adapter record: PCI configuration writes wanted.
#define FUMO_INIT_FLAG_PCI_CONFIG_WRITES 0x08000000u

// PCI command register and its memory-write-invalidate bit.
#define FUMO_PCI_COMMAND_REGISTER 0x04u
#define FUMO_PCI_COMMAND_MWI 0x0010u

void fumo_write_pci_cfg(fumo_hw *hw, uint32_t reg, uint16_t *value);
// Offsets above 256 leave *value untouched.
void fumo_read_pci_cfg(fumo_hw *hw, uint32_t reg, uint16_t *value);

// The module's I/O-window register route: the register's value (0 for an
// invalid handle or a failed read), the module's status of the write (0 for
// an invalid handle).
uint32_t fumo_read_reg_io(KEP_ADAPTER_HANDLE handle, uint32_t reg);
KEP_STATUS fumo_write_reg_io(KEP_ADAPTER_HANDLE handle, uint32_t reg, uint32_t value);

// Raw port I/O on the port; nothing (0) while the adapter has no I/O base.
void fumo_io_write_port32(uint32_t io_base, uint32_t port, uint32_t value);
uint32_t fumo_io_read_port32(uint32_t io_base, uint32_t port);

// Saved PCI command word with memory-write-invalidate set / cleared, written
// only when the adapter asked for PCI configuration writes.
void fumo_pci_set_mwi(fumo_hw *hw);
void fumo_pci_clear_mwi(fumo_hw *hw);

// Access to flash_base + offset; reads give 0 and writes do nothing for an
// invalid handle or a null base.
uint32_t fumo_read_flash_reg32(KEP_ADAPTER_HANDLE handle, uint8_t *flash_base, uint32_t offset);
uint16_t fumo_read_flash_reg16(KEP_ADAPTER_HANDLE handle, uint8_t *flash_base, uint32_t offset);
uint8_t fumo_read_flash_reg8(KEP_ADAPTER_HANDLE handle, uint8_t *flash_base, uint32_t offset);
void fumo_write_flash_reg32(KEP_ADAPTER_HANDLE handle, uint8_t *flash_base, uint32_t offset, uint32_t value);
void fumo_write_flash_reg16(KEP_ADAPTER_HANDLE handle, uint8_t *flash_base, uint32_t offset, uint16_t value);
void fumo_write_flash_reg8(KEP_ADAPTER_HANDLE handle, uint8_t *flash_base, uint32_t offset, uint8_t value);

// The LOM PHY semaphore that logs problems and goes on: always 0.
int32_t fumo_acquire_swflag_rux8lan_mox(fumo_hw *hw);
void fumo_release_swflag_rux8lan_mox(fumo_hw *hw);
