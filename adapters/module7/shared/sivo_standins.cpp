// Stand-ins of the 100-gigabit shared code for services whose areas are not
// part of these programs yet: each answers "Not supported", or, for a
// release routine, finds nothing to free.
#include "sivo_common.h"
#include "sivo_port.h"
#include "sivo_sched.h"
#include "sivo_status.h"
#include "sivo_switch.h"
#include "sivo_type.h"
#include "sivo_vsi.h"
#include "sivo_link.h"
#include "sivo_i.h"

