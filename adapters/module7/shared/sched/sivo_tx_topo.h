// The transmit-scheduler topology a DDP package may carry: the get/set
// topology command and the switch of the device to the package's topology
// (or back to the default one), finished by a core reset.
#pragma once

#include <cstdint>

#include "sivo_status.h"
#include "sivo_type.h"

constexpr uint16_t SIVO_AQC_OPC_SET_TX_TOPO = 0x0417;
constexpr uint16_t SIVO_AQC_OPC_GET_TX_TOPO = 0x0418;
// Parameter byte 0 of a set: a topology buffer follows, or none (default).
constexpr uint8_t SIVO_AQC_TX_TOPO_SET_FROM_BUF = 0x32;
constexpr uint8_t SIVO_AQC_TX_TOPO_SET_DEFAULT = 0x20;
// Parameter byte 1 of a get: the topology in use.
constexpr uint8_t SIVO_AQC_TX_TOPO_GET_RAM = 2;
// Flags a get returns in parameter byte 0.
constexpr uint8_t SIVO_AQC_TX_TOPO_FLAGS_LOAD_NEW = 0x10;
constexpr uint8_t SIVO_AQC_TX_TOPO_FLAGS_ISSUED = 0x20;
constexpr uint32_t SIVO_TX_TOPO_BUF_SIZE = 4096;
// The topology section inside the first buffer of the topology segment.
constexpr uint32_t SIVO_SID_TX_5_LAYER_TOPO = 16;
// Layer counts of the two topologies.
constexpr uint8_t SIVO_SCHED_5_LAYERS = 5;
constexpr uint8_t SIVO_SCHED_9_LAYERS = 9;

// Sends the get (set false) or set (set true) topology command. For a get
// the flags byte is stored when the command succeeded and flags is given.
[[nodiscard]] sivo_status sivo_aq_tx_topology(sivo_hw *hw, void *buf, uint16_t buf_size, uint8_t *flags, bool set);
// Switches the device to the topology of the package (or back to the
// default one) and requests a core reset: 0; -1 without image; -4 when the
// firmware cannot switch; -11 no memory; -12 no usable topology section;
// -14 nothing to do; or the command or lock status.
[[nodiscard]] sivo_status sivo_apply_pkg_tx_topology(sivo_hw *hw, const uint8_t *pkg, uint32_t len);
