// The family registration table: one row per adapter family with everything
// the core needs to reach it (module id, entry functions and signature, the
// device-ID table's lookup, the MAC type of a configuration image and the
// adapter list's hook filler). The module dispatcher, the adapter list and
// the image helpers read it, so a family is added here and nowhere else in
// the core. The update library keeps its own per-module table of operation
// fillers (vud_family_table.h), since the core does not depend on it. The
// table and the list in use are defined above the modules
// (dispatch/kepfamilies.cpp).
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "device_i.h"
#include "ieee_family.h"
#include "kepfamilydevids.h"
#include "kepmodule.h"

typedef struct {
    KEP_MODULE_ID ModuleId;
    const char *Name;  // the family word of its operations
    uint32_t Signature;
    const KEP_MODULE_ENTRY_INTERFACE *Entry;
    KEP_FAMILY_FIND_DEVICE_ID FindDeviceId;
    // The access layer's MAC type of a configuration image (0 when unknown).
    uint64_t (*GetMacTypeFromPci)(const PCI_DEVICE *Image);
    KEP_STATUS (*FillAdapterHooks)(BROX_ADAPTER_NODE *Node);
    // Answers a family may give over its module's, null where the module's
    // own hold (every row of the table): the firmware recovery mode of an
    // adapter whose module installs no such query, and the branding name of
    // a device (null when the device keeps the module's name).
    KEP_STATUS (*GetFirmwareRecoveryMode)(KEP_ADAPTER_HANDLE Handle, uint32_t *RecoveryMode);
    const char *(*GetBrandingName)(const KEP_DEVICE_LOCATION *Location, uint32_t *Length);
    // The module's roads the IEEE test modes take (null: none).
    const IEEE_FAMILY_ROUTINES *IeeeRoutines;
} KEP_FAMILY_ROW;

// The row of a per-family table (any record with a ModuleId field) for the
// module id, or null; the core's family table and the update library's
// per-module table are searched with it.
template <typename ROW>
const ROW *KepFindRowOfModule(const ROW *Table, uint32_t Count, KEP_MODULE_ID ModuleId)
{
    for (uint32_t i = 0; i < Count; i++) {
        if (Table[i].ModuleId == ModuleId) {
            return &Table[i];
        }
    }
    return nullptr;
}

// The families this tree has, in ascending module id: the order the
// dispatcher probes and the adapter list tries the families in.
extern const KEP_FAMILY_ROW KepFamilyTable[];
extern const uint32_t KepFamilyTableRowCount;

// The families a program carries: each program composes its list at start
// (in ascending module id, at most one row per module id) and the
// dispatcher, the adapter list and the image helpers see only those. Until
// a program says otherwise, and after a call with no rows, they are the rows
// of KepFamilyTable. The rows must outlive their use.
void KepUseFamilies(const KEP_FAMILY_ROW *Rows, uint32_t RowCount);
// The rows in use and their count.
const KEP_FAMILY_ROW *KepGetFamilies(uint32_t *RowCount);

// The row of a module id among the families in use, or null when none has
// that number.
const KEP_FAMILY_ROW *KepFindFamily(KEP_MODULE_ID ModuleId);
// The family in use whose module supports the device, or null.
const KEP_FAMILY_ROW *KepFindFamilyOfDevice(const KEP_DEVICE_LOCATION *Location);

// Whether any family in use gives the answer of the row member Hook; the
// access layer probes a device's family for it only then, so a program whose
// families give none asks its modules nothing more.
template <typename HOOK>
bool KepAnyFamilyGives(HOOK KEP_FAMILY_ROW::*Hook)
{
    uint32_t count = 0;
    const KEP_FAMILY_ROW *rows = KepGetFamilies(&count);
    for (uint32_t i = 0; i < count; i++) {
        if (rows[i].*Hook != nullptr) {
            return true;
        }
    }
    return false;
}
// The MAC type the family of the module id gives a configuration image; 0
// when no family has that number or the family does not know the device.
uint64_t KepGetFamilyMacTypeFromPci(KEP_MODULE_ID ModuleId, const PCI_DEVICE *Image);
