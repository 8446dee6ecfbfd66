// The update library's side of the family registration table: per family
// module id the filler of a device's operation table, the decider of the
// interface the device is driven through, and the reader of the device a
// flat NVM image of the family is made for (null: its images name none),
// the family's device rules (vud_family_device_rules.h) and its image rules
// (vud_family_image_rules.h). The core's family table (kepfamilies.h) holds
// the rest of a family; this one lives here because the core does not
// depend on the update library. The rows, which name every family's
// routines, and their look-up are in registry/vud_family_table.cpp, above
// the families and every generic stage.
#pragma once

#include <cstdint>

#include "kepmactypes.h"
#include "vud_device.h"
#include "vud_family_device_rules.h"
#include "vud_image_handle.h"

// The image side's records, which the image model declares
// (vud_family_image_rules.h, vud_image_identity.h).
struct VUD_FAMILY_IMAGE_RULES;
struct VUD_IMAGE_IDENTITY;

typedef struct {
    KEP_MODULE_ID ModuleId;
    uint32_t (*Fill)(VUD_DEVICE *Device, uint32_t InitFlags);
    uint32_t (*DetermineInterface)(VUD_DEVICE *Device, uint32_t *Kind);
    struct VUD_IMAGE_IDENTITY (*ReadImageIdentity)(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image);
    // What the device side knows of the family's MAC types (null: nothing).
    const VUD_FAMILY_DEVICE_RULES *DeviceRules;
    // What the image side knows of the family (null: nothing).
    const struct VUD_FAMILY_IMAGE_RULES *ImageRules;
} VUD_FAMILY_FILLER_ROW;

// The fillers of the families this tree has.
extern const VUD_FAMILY_FILLER_ROW VudFamilyFillerTable[];
extern const uint32_t VudFamilyFillerTableRowCount;

// The fillers of the families the program carries, composed at its start
// beside the access layer's list (KepUseFamilies): until a program says
// otherwise, and after a call with no rows, the rows of
// VudFamilyFillerTable. The rows must outlive their use.
void VudUseFamilyFillers(const VUD_FAMILY_FILLER_ROW *Rows, uint32_t RowCount);

// The row of the family with the module id among those in use, or null.
const VUD_FAMILY_FILLER_ROW *_VudFindFamilyFillers(KEP_MODULE_ID ModuleId);
