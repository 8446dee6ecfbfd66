// Stand-ins for services of the 40-gigabit family that other parts of the
// module provide; each answers the family's "not supported", except where a
// comment says why it answers success: those lie on the bring-up road of the
// update tool's InitFlags and do nothing until their own code lands.
#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_common.h"
#include "dorv_i.h"
#include "dorv_module_aq.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_update.h"
#include "dorv_rx_ctl.h"
#include "dorv_services.h"

