// The families of the flashwright program: every family of the tree, in the
// access layer and in the update library.
#include "flashwright_families.h"

#include "kepfamilies.h"
#include "vud_family_table.h"

void FlashwrightComposeFamilies(void)
{
    KepUseFamilies(KepFamilyTable, KepFamilyTableRowCount);
    VudUseFamilyFillers(VudFamilyFillerTable, VudFamilyFillerTableRowCount);
}
