// The J63 firmware's fuse commands: program fuse bits at a fuse address
// (0xDD00) and read them back (0xDD01). The module's fuse and
// end-of-manufacturing operations are built on these two wrappers.
#pragma once

#include <cstdint>

#include "tesk_type.h"

#define TESK_ACI_OPC_PROGRAM_FUSE_BITS 0xDD00u
#define TESK_ACI_OPC_READ_FUSE_BITS 0xDD01u

// Parameter bytes of both commands.
#define TESK_FUSE_PARAM_ADDRESS 0u  // u32: the fuse address
#define TESK_FUSE_PARAM_FLAGS 4u    // program: 1 when the caller's flag is set; read: the answer's two flags
#define TESK_FUSE_PARAM_VALUE 6u    // read: the answer's 16-bit value
#define TESK_FUSE_FLAG_SET 0x01u
#define TESK_FUSE_ANSWER_FLAG1 0x01u
#define TESK_FUSE_ANSWER_FLAG2 0x02u

// Data (length bytes, not 0) goes to the fuses at the address; flag sets
// parameter byte 4.
int32_t tesk_aci_program_fuse_bits(tesk_hw *hw, uint32_t fuse_address, bool flag, const void *data, uint16_t length);
// The fuse data comes back in data (length bytes, not 0); each out pointer
// may be null.
int32_t tesk_aci_read_fuse_bits(tesk_hw *hw, uint32_t fuse_address, bool *flag1, bool *flag2, uint16_t *value,
                                void *data, uint16_t length);
