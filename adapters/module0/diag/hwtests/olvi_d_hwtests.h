// The 1-gigabit family's non-traffic hardware tests of the diagnostics
// library: the EEPROM test with its checks of the flash-based EEPROM and
// of the chipset's flash configuration, and the overheating-alarm test of
// the thermal sensor.
#pragma once

#include <cstdint>

#include "broxapi.h"

struct fumo_hw;

// Slot 36: the checksum, the size word, the signature bits and EEC bit 8
// by MAC id; the LAN-on-motherboard parts (MAC ids 50-58) also write a word.
KEP_STATUS _BroxOlviTestEeprom(BROX_ADAPTER_NODE *Node);
// Writes 0xDEAD to the PXE word and puts the saved value back.
KEP_STATUS _BroxOlviTestEepromWrite(BROX_ADAPTER_NODE *Node);
// MAC ids 30 and 31: word 0x12's flash signature, load-from-NVM bit and
// sector size, and word 0x11's erase opcode against the flash part.
KEP_STATUS _BroxOlviCheckFlashEepromConfiguration(BROX_ADAPTER_NODE *Node);
// The chipset's VSCC (or LVSCC) through its LPC bridge's SPI block;
// 0xFFFFFFFF when it cannot be read.
uint32_t _BroxOlviReadChipsetVscc(BROX_ADAPTER_NODE *Node);
// The flash status register and the VSCC against the flash part; 0 or
// 0xC86B701E.
KEP_STATUS _BroxOlviCheckChipsetFlashConfiguration(BROX_ADAPTER_NODE *Node);

// Slot 97 on MAC ids 67 and 69: the sensor override walks the temperature
// through the three alarm thresholds and back, and the alarms must rise
// and fall at exactly the temperatures the thresholds set.
KEP_STATUS _BroxOlviTestOverheatingAlarms(BROX_ADAPTER_NODE *Node);

// Slot 46: the firmware's null command and its self test (result 0x0119);
// 0xC86A0003 where the test is not supported.
KEP_STATUS _BroxOlviTestXrq(BROX_ADAPTER_NODE *Node);
// Slot 47: the manageability state (0 not available, 1 passed, 2 failed),
// its code and the firmware state; the last two arguments are not used.
KEP_STATUS _BroxOlviGetXrqStatus(BROX_ADAPTER_NODE *Node, uint32_t *State, uint32_t *Code, uint32_t *Firmware,
                                 uint32_t Unused1, uint32_t Unused2);
// Command 0x42 and up to 40 polls of its result word (left untouched when none comes).
KEP_STATUS _BroxOlviRunXrqSelfTest(BROX_ADAPTER_NODE *Node, uint32_t *Result);
void _BroxOlviGetXrqFirmwareState(BROX_ADAPTER_NODE *Node, uint32_t *State);
// The device whose manageability depends on its NVM type.
bool _BroxOlviIsXrqNvmCheckDevice(uint16_t DeviceId);

// Slot 101 on MAC ids 70 and 72: word 0's complement committed from the
// Shadow RAM must flip the active flash sector, land in the flash at that
// sector and be loaded into RAL0 by a reset; the word is put back and
// committed again afterwards. 0 or 0xC86B8023.
KEP_STATUS _BroxQ70TestShadowRam(BROX_ADAPTER_NODE *Node);

// Slot 102 on MAC ids 70 and 72: the library's queue transmit test in MAC
// loopback with DMA coalescing on; its status.
KEP_STATUS _BroxQ70TestDmac(BROX_ADAPTER_NODE *Node);

// The shared code's record of the node's adapter, or null.
fumo_hw *_BroxOlviHwOf(BROX_ADAPTER_NODE *Node);

// Installs the hardware tests' slots of an opened node.
void _BroxOlviInstallHardwareTests(BROX_ADAPTER_NODE *Node);
