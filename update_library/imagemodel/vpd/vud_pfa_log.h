// Debug lines of the PFA, EEPROM-map, netlist and VPD modules: a failed call
// is written where it is detected, under the module's own source name.
#pragma once

#include "vud_log.h"

#define VUD_PFA_LOG_ERROR(callee, status) KEP_LOG_FAILURE("vud_pfa.c", callee, status, VudDebugPrint)
#define VUD_EEPMAP_LOG_ERROR(callee, status) KEP_LOG_FAILURE("vud_eepmap.c", callee, status, VudDebugPrint)
#define VUD_NETLIST_LOG_ERROR(callee, status) KEP_LOG_FAILURE("vud_netlist.c", callee, status, VudDebugPrint)
#define VUD_VPD_LOG_ERROR(callee, status) KEP_LOG_FAILURE("vud_vpd.c", callee, status, VudDebugPrint)
