// Fuse bits of a simulated adapter, as the 100-gigabit and the J63
// firmware keep them: a row of up to 64 bytes per fuse address, and the
// end-of-manufacturing (EOM) step that closes them. Programming only adds
// bits, and after the EOM step no fuse can be programmed and the step
// cannot be taken again. Everything is persisted in
// state/<adapter>/security.txt ("fuse_<address>" as hex bytes, "eom_done").
//
// Both commands take the fuse address as the u32 at parameter byte 0;
// program: byte 4 bit 0 asks for the EOM step, the buffer holds the bits;
// read: the buffer receives the row, the answer's byte 4 bit 0 is the EOM
// state when the address is the EOM status address (0x1001, which reads the
// state as its first byte), and its u16 at byte 6 the row's first two bytes.
#pragma once

#include <cstdint>
#include <vector>

struct SimDevice;

#define SIM_FW_FUSE_ROW_BYTES 64u
#define SIM_FW_FUSE_EOM_STATUS 0x1001u

// descriptor: the 32-byte command descriptor (parameters from byte 16).
uint16_t SimFwProgramFuses(SimDevice *device, const uint8_t *descriptor, const std::vector<uint8_t> &data);
uint16_t SimFwReadFuses(SimDevice *device, uint8_t *descriptor, std::vector<uint8_t> *buffer, uint32_t *answerLength);
