// The IPsec tables of the 1-gigabit server MAC (MAC type 64), kept with
// the device rather than in the register file. Receive: a write of 0xB408
// with bit 30 adds the association of the data registers (destination
// address 0xB410-0xB41C, SPI 0xB404, salt 0xB40C, key 0xB420-0xB42C; bits
// 3-2 of the written value 11 for an encrypting ESP mode), or replaces the
// one of the same address and SPI; 0xB408 bits 16-8 read the count, bit 31
// (busy) reads clear. A write of 0xB400 with bit 31 loads entry bits 7-0
// into the SPI and address registers and selects it: a write of 0xB408
// without bit 30 then removes it. Transmit: a write of the SPI 0xB454 stores
// that SPI and the address 0xB460-0xB46C as entry 0xB450 bits 7-0. The
// engines are on by 0xB430 bits 0 (transmit) and 1 (receive). The frame
// work is the shared offload's (sim_fw_ipsec.h).
#pragma once

#include <cstdint>
#include <vector>

struct SimDevice;
struct SimFw1;
struct SimFw1Ipsec;

// The tables of a MAC type that has them, else null.
SimFw1Ipsec *SimFw1IpsecCreate(uint32_t macType);
void SimFw1IpsecRelease(SimFw1Ipsec *ipsec);
bool SimFw1IpsecRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1IpsecWrite(SimFw1 *fw, uint32_t offset, uint32_t value);

// The offload on a frame leaving (its first data descriptor and context)
// and on a frame received in the advanced format (the write-back bits).
void SimFw1IpsecTransmit(SimFw1 *fw, const uint32_t *data, const uint32_t *context, std::vector<uint8_t> *frame);
void SimFw1IpsecReceive(SimFw1 *fw, std::vector<uint8_t> *frame, uint32_t *statusBits, uint32_t *firstWordBits);
