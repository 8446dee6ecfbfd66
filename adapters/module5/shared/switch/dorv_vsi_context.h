// Places of the properties in the 128-byte VSI context of the VSI
// commands, and the bits of its valid-sections word: a section's fields
// are taken by the firmware only when its bit is set.
#pragma once

#include <cstdint>

#include "dorv_type.h"

#define DORV_VSI_CONTEXT_VALID_SECTIONS 0u // 16-bit
#define DORV_VSI_CONTEXT_SWITCH_ID 2u      // 16-bit switch word
#define DORV_VSI_CONTEXT_SEC_FLAGS 4u      // 8-bit security flags
#define DORV_VSI_CONTEXT_PVID 6u           // 16-bit port VLAN id
#define DORV_VSI_CONTEXT_PORT_VLAN_FLAGS 8u // 8-bit
#define DORV_VSI_CONTEXT_TC_MAPPING 32u    // eight 16-bit queue-mapping words

#define DORV_VSI_SECTION_SWITCH 0x0001u
#define DORV_VSI_SECTION_SECURITY 0x0002u
#define DORV_VSI_SECTION_VLAN 0x0004u
#define DORV_VSI_SECTION_QUEUE_MAP 0x0040u

// Named properties into the context bytes, and back.
void dorv_vsi_context_encode(struct dorv_vsi_info *vsi_ctx);
void dorv_vsi_context_decode(struct dorv_vsi_info *vsi_ctx);
