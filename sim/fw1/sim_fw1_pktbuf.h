// The on-chip packet buffer of a simulated 1-gigabit controller: the
// registers that size it and the memory behind its windows.
// - Packet-buffer allocation (PBA, 0x1000) of the Q31 (MAC types 5 and 6):
//   a 64 KB buffer; bits 15-0 the receive size in KB as written (40 KB
//   after power-on), bits 31-16 read-only, the transmit size the receive
//   part leaves. The buffer's memory is the direct window at 0x10000 (the
//   stored register file).
// - Buffer sizes of the Q61 (MAC type 32): receive 0x2404 (64 KB after
//   power-on and reset), transmit 0x3404 (40 KB), no third region; of the
//   Q70, the flashless Q70 and the Q71 (MAC types 36-38): receive 0x2404
//   34 KB and 2 KB of the second receive region (bits 11-6), transmit 0x3404
//   20 KB in queue 0's field and 4 KB of the last region (bits 29-24). A
//   device reset puts these values back.
// - The indirect window of these generations: the control register (0x3100)
//   takes a 16-byte line's byte address in bits 17-4 and, on the Q61, the
//   transmit (bit 19) or third (bit 20) region; bit 30 loads the four data
//   registers (0x3110-0x311C) from the line, bit 31 stores into the line the
//   data registers written since the last command (a dword written alone
//   changes only its own place). Commands finish at once; the control
//   register reads back without its command bits. The memory starts as
//   zeros and is the emulator's, kept for the run.
// Fault switch: `fifo_drop = N` loses the Nth dword a write command stores
// (counted from the device's first use): the line keeps what it held there.
#pragma once

#include <cstdint>

struct SimFw1;
struct SimFw1Pktbuf;

// The packet-buffer model of a MAC type, or null for one this file does
// not model (its registers stay the stored register file).
SimFw1Pktbuf *SimFw1PktbufCreate(const SimFw1 *fw);
void SimFw1PktbufRelease(SimFw1Pktbuf *pktbuf);

// A register the packet-buffer model answers: true with its value.
bool SimFw1PktbufRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
// A write the model takes: true when it was taken.
bool SimFw1PktbufWrite(SimFw1 *fw, uint32_t offset, uint32_t value);
// A device reset: the buffer sizes get their reset values.
void SimFw1PktbufReset(SimFw1 *fw);
