// Register kinds of the register editors: the address spaces they show,
// each read and written through the access layer; bit fields; the editor
// settings all register screens share; and the commit of an edited value
// with the handlers the editors install in their value controls.
//
// A value control carries its register offset in its second word (Phase),
// the adapter handle in UserData and, in a register table, its row
// (QEL_REGISTER_ROW_NODE) in Spare. An address field's Spare points to the
// variable it edits.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "qelcontrol_i.h"

// QEL_REGISTER_KIND
#define QEL_REGISTER_MAC 0u
#define QEL_REGISTER_PHY 1u
#define QEL_REGISTER_MPHY 2u
#define QEL_REGISTER_PCI 3u
#define QEL_REGISTER_ANALOG 4u
#define QEL_REGISTER_AUX 6u
#define QEL_REGISTER_EEPROM 7u
#define QEL_REGISTER_PCI_EXPRESS 8u
#define QEL_REGISTER_MIXED 9u
#define QEL_REGISTER_MAC_SHORT 10u
#define QEL_REGISTER_SIDEBAND 11u
#define QEL_REGISTER_I2C 13u
typedef uint32_t QEL_REGISTER_KIND;

// Dword indexes of the two configuration spaces.
#define QEL_PCI_CONFIG_DWORDS 64u
#define QEL_PCI_EXPRESS_CONFIG_DWORDS 1024u

// What a register table row adds to its value control: the row's own kind,
// page (or port) and bit field (length 0: the whole register). A table's
// row node starts with it, and its value control's Spare points there.
typedef struct {
    uint32_t Kind;
    uint32_t Page;
    uint8_t FieldStart;
    uint8_t FieldLength;
} QEL_REGISTER_TARGET;

// ---- Editor settings ------------------------------------------------------------

uint32_t *QelRememberedPhyPage(void);
uint32_t *QelRememberedSidebandPort(void);
uint32_t *QelRememberedI2cAddress(void);
uint32_t *QelRememberedPhyAddress(void);
uint32_t *QelPhyOffsetBase(void);
void _QelResetRegisterSettingsForTest(void);

// ---- Bit fields ----------------------------------------------------------------

uint64_t QelGetBitField(uint64_t Value, uint32_t Start, uint32_t Length);
uint64_t QelSetBitField(uint64_t Old, uint64_t New, uint32_t Start, uint32_t Length);
uint32_t QelBitFieldDigits(uint32_t Length);

// ---- One register ----------------------------------------------------------------

// Reads or writes one register of a kind (not the mixed kind) at an offset;
// Page is the page of kinds 1 and 4, the port of kind 11 and the device
// address of kind 13. The configuration-space kinds address the adapter's
// own location. QEL_STATUS_UNSUPPORTED for a kind without registers.
[[nodiscard]] KEP_STATUS _QelReadRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint32_t Offset, uint32_t Page,
                                          uint64_t *Value);
[[nodiscard]] KEP_STATUS _QelWriteRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint32_t Offset, uint32_t Page,
                                           uint64_t Value);
// The page a kind is read at outside a mixed row: the remembered one.
uint32_t _QelRememberedPageOf(uint32_t Kind);
// Whether the kind addresses configuration space by location.
bool _QelIsConfigSpaceKind(uint32_t Kind);

// ---- Commit and handlers --------------------------------------------------------

// A control with a Spare stands in a register table row (its target).
void _QelCommitRegisterValue(QEL_CONTROL *Control, uint32_t Kind);

uint32_t _QelCommitMacValue(QEL_CONTROL *Control);
uint32_t _QelCommitPhyValue(QEL_CONTROL *Control);
uint32_t _QelCommitMphyValue(QEL_CONTROL *Control);
uint32_t _QelCommitPciValue(QEL_CONTROL *Control);
uint32_t _QelCommitAnalogValue(QEL_CONTROL *Control);
uint32_t _QelCommitAuxValue(QEL_CONTROL *Control);
uint32_t _QelCommitEepromValue(QEL_CONTROL *Control);
uint32_t _QelCommitPciExValue(QEL_CONTROL *Control);
uint32_t _QelCommitMixedValue(QEL_CONTROL *Control);
uint32_t _QelCommitMacShortValue(QEL_CONTROL *Control);
uint32_t _QelCommitSidebandValue(QEL_CONTROL *Control);
uint32_t _QelCommitI2cValue(QEL_CONTROL *Control);

uint32_t _QelEditMacValue(QEL_CONTROL *Control);
uint32_t _QelEditPhyValue(QEL_CONTROL *Control);
uint32_t _QelEditMphyValue(QEL_CONTROL *Control);
uint32_t _QelEditPciValue(QEL_CONTROL *Control);
uint32_t _QelEditAnalogValue(QEL_CONTROL *Control);
uint32_t _QelEditAuxValue(QEL_CONTROL *Control);
uint32_t _QelEditEepromValue(QEL_CONTROL *Control);
uint32_t _QelEditPciExValue(QEL_CONTROL *Control);
uint32_t _QelEditMixedValue(QEL_CONTROL *Control);
uint32_t _QelEditSidebandValue(QEL_CONTROL *Control);
uint32_t _QelEditI2cValue(QEL_CONTROL *Control);
// Select handler of address, page and offset fields (Spare: the variable).
uint32_t _QelEditBoundValue(QEL_CONTROL *Control);
