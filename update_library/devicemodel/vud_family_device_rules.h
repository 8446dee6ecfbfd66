// What the device side of the update library knows of one family, reached
// through the family's row (VUD_FAMILY_FILLER_ROW::DeviceRules): the range
// its MAC types take, and per MAC type the device configuration records,
// the facts the generic stages branch on, the HICR register set and the
// recovery preservation rows. Each family fills one record in its own
// folder (families/<family>/vud_<family>_device_rules.cpp); a row without a
// record, or a MAC type a record does not list, has none of these, exactly
// as a table that does not name it.
#pragma once

#include <cstdint>

#include "kepmactypes.h"

struct VUD_HICR_REGISTERS;           // vud_reset.h
struct VUD_RECOVERY_CONFIG_RECORD;  // vud_recovery.h

// Facts of a MAC type (VUD_MAC_TYPE_RULES::Facts).
// The flash holds no copy of the option ROM to compare when it is kept.
#define VUD_MAC_FACT_OROM_OUTSIDE_IMAGE 0x001u
// The verification compares module by module.
#define VUD_MAC_FACT_VERIFY_BY_MODULE 0x002u
// The signing keys can be revoked.
#define VUD_MAC_FACT_KEY_REVOCATION 0x004u
// Its devices are not updated in parallel.
#define VUD_MAC_FACT_NO_PARALLEL_UPDATE 0x008u
// The VPD area of its EEPROM map is word-aligned.
#define VUD_MAC_FACT_VPD_WORD_ALIGNED 0x010u
// Its NVM carries the product version the custom report reads.
#define VUD_MAC_FACT_PRODUCT_VERSION 0x020u
// A configuration entry may ask for the double-reboot features.
#define VUD_MAC_FACT_DOUBLE_REBOOT 0x040u
// A later function of a device without a PCI subsystem ID takes its
// configuration listing from the device's first function.
#define VUD_MAC_FACT_INHERITS_LISTING 0x080u
// A controller of the 40-gigabit kind (_VudIsDorvMacType).
#define VUD_MAC_FACT_DORV_CONTROLLER 0x100u

// Facts of a family (VUD_FAMILY_DEVICE_RULES::Facts).
// On the older operating-system types the base driver may be slow to
// serve NVM reads of the family's MAC types.
#define VUD_FAMILY_FACT_SLOW_BASE_DRIVER 0x001u
// While a device of the family is in recovery mode, the other functions on
// its bus are not initialized.
#define VUD_FAMILY_FACT_RECOVERY_HOLDS_BUS 0x002u
// An adapter is first opened through the base driver when the program
// allows it.
#define VUD_FAMILY_FACT_BASE_DRIVER_FIRST 0x004u
// When another process holds the device memory, the base driver's access
// to it is checked before the adapter is opened through the base driver.
#define VUD_FAMILY_FACT_BASE_DRIVER_ACCESS_CHECK 0x008u
// The flash is reached through registers (the driver is unloaded to force
// it); the other families reach it through firmware.
#define VUD_FAMILY_FACT_FLASH_BY_REGISTERS 0x010u

// The EEPROM layout number n (1-31) as a bit of
// VUD_MAC_TYPE_RULES::EepromLayouts.
#define VUD_EEPROM_LAYOUT(n) (1u << (n))

// The number of rows of a table the rules point to.
template <typename T, uint32_t N>
constexpr uint32_t VudCountOf(T (&)[N])
{
    return N;
}

// One MAC type of a family.
typedef struct {
    uint64_t MacType;
    uint32_t Facts;          // VUD_MAC_FACT_* bits
    uint32_t EepromLayouts;  // the EEPLAYOUT values a configuration entry may name
} VUD_MAC_TYPE_RULES;

typedef struct {
    // The range the family's MAC types take.
    uint64_t MacTypeFirst;
    uint64_t MacTypeLast;
    uint32_t Facts;  // VUD_FAMILY_FACT_* bits
    // The family's speed in the custom inventory report's adapter name
    // (null: "#").
    const char *ReportSpeed;
    // A device ID of the family the library does not list, and whose
    // devices it lists only when their information can be read (0: none).
    uint16_t UnlistedDeviceId;
    const VUD_MAC_TYPE_RULES *MacTypes;
    uint32_t MacTypeCount;
    // The MAC type of each device configuration record, in the order the
    // records are searched (several records may share a MAC type).
    const uint64_t *ConfigurationMacTypes;
    uint32_t ConfigurationRecordCount;
    const VUD_HICR_REGISTERS *HicrRegisters;
    uint32_t HicrRegisterCount;
    // The recovery preservation rows, in the order they are searched.
    const VUD_RECOVERY_CONFIG_RECORD *RecoveryRows;
    uint32_t RecoveryRowCount;
} VUD_FAMILY_DEVICE_RULES;

// Calls Visit with the device rules of every family in use that has them,
// in module-id order, until Visit returns true; returns what Visit last
// returned (false when no family has rules).
bool _VudVisitFamilyDeviceRules(bool (*Visit)(const VUD_FAMILY_DEVICE_RULES *Rules, void *Context), void *Context);
// The rules of the family in use whose MAC types take the range holding
// MacType, or null.
const VUD_FAMILY_DEVICE_RULES *_VudFindDeviceRulesOfMacType(uint64_t MacType);
// The rules of the family in use with the module id, or null.
const VUD_FAMILY_DEVICE_RULES *_VudFindDeviceRulesOfModule(KEP_MODULE_ID Module);
// Whether the family with the module id has every one of the
// VUD_FAMILY_FACT_* bits.
bool _VudFamilyHasFacts(KEP_MODULE_ID Module, uint32_t Facts);
// The rules of the MAC type in its family's record, or null.
const VUD_MAC_TYPE_RULES *_VudFindMacTypeRules(uint64_t MacType);
// Whether the MAC type has every one of the VUD_MAC_FACT_* bits.
bool _VudMacTypeHasFacts(uint64_t MacType, uint32_t Facts);
