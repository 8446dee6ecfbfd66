// UDP tunnel ports of the 100-gigabit shared code: the tunnel entries a
// package offers to this PF, and the binding of ports to them through the
// entries' boost TCAM keys.
#pragma once

#include <cstdint>

#include "sivo_status.h"
#include "sivo_type.h"

constexpr uint32_t SIVO_TNL_VXLAN = 0;
constexpr uint32_t SIVO_TNL_GENEVE = 1;
constexpr uint32_t SIVO_TNL_ALL = 0xFF;
constexpr uint32_t SIVO_TNL_LAST = 0xFF; // ends the label table

// Adds a slot for a tunnel label of this PF, or nothing.
void sivo_record_tunnel_label(sivo_hw *hw, const char *name, uint16_t value);
// Fills the tunnel table from the tunnel labels of a configuration segment
// and links each entry to its boost TCAM entry.
void sivo_init_tunnel_hints(sivo_hw *hw, const uint8_t *seg);
// True and the port of the first valid, in-use slot of the type (or any).
bool sivo_open_tunnel_port(sivo_hw *hw, uint32_t type, uint16_t *port);
bool sivo_tunnel_port_slot(sivo_hw *hw, uint16_t port, uint16_t *index);
bool sivo_tunnel_type_of_port(sivo_hw *hw, uint16_t port, uint32_t *type);
[[nodiscard]] sivo_status sivo_create_tunnel(sivo_hw *hw, uint32_t type, uint16_t port);
[[nodiscard]] sivo_status sivo_destroy_tunnel(sivo_hw *hw, uint16_t port, bool all);
[[nodiscard]] sivo_status sivo_replay_tunnels(sivo_hw *hw);
