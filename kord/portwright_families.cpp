// The families of the portwright program: every family of the access layer.
#include "portwright_families.h"

#include "kepfamilies.h"

void PortwrightComposeFamilies(void)
{
    KepUseFamilies(KepFamilyTable, KepFamilyTableRowCount);
}
