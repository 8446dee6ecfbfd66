// The QSFP+ link modes of a simulated 40-gigabit adapter whose description
// says "qsfp_link_modes = yes" (sim_fw40_linkmodes.cpp): its factory image
// carries a feature configuration area (Shadow RAM word 0x49) holding the
// QSFP+ field 0xFFF1, a feature metadata module (word 0x4D) whose QSFP+
// super feature offers two modes with their descriptions, and an empty
// immediate fields area (word 0x4E). A write of a feature-configuration
// field lands in the Shadow RAM's feature configuration area.
#pragma once

#include <cstdint>
#include <vector>

struct SimAdapter;
struct SimFw40;

#define SIM_FW40_QSFP_FEATURE 0xFFF1u
// The offered modes: value and NVM description.
#define SIM_FW40_MODE_1X40 0x6403u
#define SIM_FW40_MODE_1X40_OTHER 0x0103u // the same mode in its other encoding (the factory value)
#define SIM_FW40_MODE_4X10 0x0501u

// Adds the structures to a factory image (both Shadow RAM banks, checksums
// made again) when the adapter's description asks for them.
void SimFw40PutLinkModeStructures(const SimAdapter &adapter, std::vector<uint8_t> *image);
// Stores a feature field's new value in the Shadow RAM's feature
// configuration area when the area holds the field (the bank checksum is
// left to the checksum update that follows).
void SimFw40StoreFeatureField(SimFw40 *fw, uint16_t id, uint16_t value);
