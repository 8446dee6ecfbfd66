// The 1-gigabit family's hooks into the diagnostics library. The family
// offers no diagnostic operations yet, so it installs an empty hook set:
// an opened node keeps every slot null and the library's entries answer
// "Not Implemented".
#include "olvi_d.h"

KEP_STATUS _BroxOlviFillFunctionTable(BROX_ADAPTER_NODE *) { return KEP_SUCCESS; }
