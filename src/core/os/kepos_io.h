// I/O port access of the OS services.
#pragma once

#include <cstdint>

#include "kepstatus.h"

uint8_t KepReadPort8(uint32_t Port);
uint16_t KepReadPort16(uint32_t Port);
uint32_t KepReadPort32(uint32_t Port);
void KepWritePort8(uint32_t Port, uint8_t Value);
void KepWritePort16(uint32_t Port, uint16_t Value);
void KepWritePort32(uint32_t Port, uint32_t Value);
bool KepIsIoPortAccessSupported(void);
[[nodiscard]] KEP_STATUS KepCheckIoPortAddress(uint32_t Port);
