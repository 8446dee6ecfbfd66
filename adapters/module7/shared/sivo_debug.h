// The debug masks of the 100-gigabit shared code: the kind of message a
// shared-code routine passes to sivo_debug_print (every such line reaches
// the access layer's debug print under KEP_DEBUG_SHARED_CODE). The masks of
// the descriptor dumps are with the OS-dependent layer (sivo_osdep.h).
#pragma once

#include <cstdint>

constexpr uint64_t SIVO_DBG_TRACE = 0x1;   // routine names
constexpr uint64_t SIVO_DBG_INIT = 0x2;    // initialization, capabilities, reset
constexpr uint64_t SIVO_DBG_FW_LOG = 0x8;  // the firmware log
constexpr uint64_t SIVO_DBG_LINK = 0x10;   // link and port commands
constexpr uint64_t SIVO_DBG_PHY = 0x20;    // PHY capabilities
constexpr uint64_t SIVO_DBG_NVM = 0x80;    // NVM commands
constexpr uint64_t SIVO_DBG_SWITCH = 0x2000; // switch rules and recipes
constexpr uint64_t SIVO_DBG_SCHED = 0x4000;  // the transmit scheduler
constexpr uint64_t SIVO_DBG_QCTX = 0x8000;   // queue contexts
constexpr uint64_t SIVO_DBG_RES = 0x20000;   // switch resources
constexpr uint64_t SIVO_DBG_PTP = 0x80000;   // the PTP clock
