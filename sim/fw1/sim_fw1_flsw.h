// The flash-software (FLSW) controller of the simulated Q70 (MAC type 36)
// and Q71 (38) with a flash, and the firmware-update authentication that
// the firmware runs on an image staged in the flash.
//
// The controller works on the adapter's flash: its NVM image from the flash
// base on (sim_fw1_shadow.h), whether or not the description names a chip.
// Control register 0x12048: a command is an opcode in bits 27-24 (0 read,
// 1 write, 2 erase the 4 KB sector of the address, 3 erase the device) and a
// 24-bit byte address. Reading it back gives the command's bits 27-0, bit 28
// when the command was accepted, bit 29 while the controller works and bit
// 30 when it is ready; a command written while it works is not accepted.
// The burst counter 0x12050 holds the byte count (0-4095) of the next read
// or write; the data register 0x1204C carries the burst's dwords, lowest
// flash byte in bits 7-0. Programming only clears bits, as on the part. The
// controller works for a while on the seam's clock after each command and
// each dword written (an erase longest); the dwords of a read burst are at
// hand at once. On the virtual clock nothing it does needs a real wait; on
// the real one it works as long in real time.
// Faults: flsw_reject = yes (commands are not accepted), flsw_busy = N or
// always (each command and data access keeps the controller working for N
// more control reads, or for ever, leaving the flash unchanged),
// nvm_update_stuck = yes (commands are accepted and never end).
//
// Authentication register 0x12108: bit 29 the previous update is done (set
// when the device is made), bit 30 the image was rejected, bit 31 start. A
// write with bit 31 set starts the firmware's check of the image staged in
// the free provisioning area (Shadow RAM word 0x40): bit 29 clears and, a
// short while later on the seam's clock, sets again with bit 31 cleared.
// An accepted image becomes the firmware: the pointer word of the firmware
// module (word 0x10 on Q70; on Q71 the secured module's, word 0x4A when it
// holds a pointer, else word 0x7F0) takes the free area's pointer, the
// Shadow RAM checksum word is brought up to date and the Shadow RAM is
// committed to the flash. Faults: auth_reject = yes (bit 30 set, nothing
// moves), auth_timeout = yes (bit 29 never sets again).
#pragma once

#include <cstdint>

struct SimDevice;
struct SimFw1;
struct SimFw1Flsw;

#define SIM_FW1_FLSW_CONTROL 0x12048u
#define SIM_FW1_FLSW_DATA 0x1204Cu
#define SIM_FW1_FLSW_COUNT 0x12050u
#define SIM_FW1_FLSW_OPCODE_SHIFT 24u
#define SIM_FW1_FLSW_OPCODE_MASK 0xFu
#define SIM_FW1_FLSW_ADDRESS_MASK 0xFFFFFFu
#define SIM_FW1_FLSW_ACCEPTED 0x10000000u // bit 28
#define SIM_FW1_FLSW_WORKING 0x20000000u  // bit 29
#define SIM_FW1_FLSW_READY 0x40000000u    // bit 30
#define SIM_FW1_FLSW_COUNT_MAX 4095u
#define SIM_FW1_FLSW_READ 0u
#define SIM_FW1_FLSW_WRITE 1u
#define SIM_FW1_FLSW_SECTOR_ERASE 2u
#define SIM_FW1_FLSW_DEVICE_ERASE 3u
#define SIM_FW1_FLSW_SECTOR 0x1000u

#define SIM_FW1_FW_UPDATE 0x12108u
#define SIM_FW1_FW_UPDATE_DONE 0x20000000u     // bit 29
#define SIM_FW1_FW_UPDATE_REJECTED 0x40000000u // bit 30
#define SIM_FW1_FW_UPDATE_START 0x80000000u    // bit 31

// How long the controller works on the seam's clock (nanoseconds).
#define SIM_FW1_FLSW_ACCESS_NS 1000ull          // a command or a data dword
#define SIM_FW1_FLSW_SECTOR_ERASE_NS 50000ull   // a 4 KB sector
#define SIM_FW1_FLSW_DEVICE_ERASE_NS 1000000ull // the whole flash
#define SIM_FW1_AUTHENTICATION_NS 100000000ull  // the firmware's check of a staged image

// Device side (sim_fw1.cpp): null for a generation or adapter without the
// controller.
SimFw1Flsw *SimFw1FlswCreate(SimDevice *device, uint32_t macType);
void SimFw1FlswRelease(SimFw1Flsw *flsw);
bool SimFw1FlswRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1FlswWrite(SimFw1 *fw, uint32_t offset, uint32_t value);

// For tests: the flash bytes the controller reaches (its size; 0 without one).
uint32_t SimFw1FlswFlashSize(SimDevice *device);
// Authentications started and images accepted since the device was made.
uint64_t SimFw1FlswAuthentications(SimDevice *device);
uint64_t SimFw1FlswAcceptedImages(SimDevice *device);
