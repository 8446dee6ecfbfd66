// The fault switches of a 10-gigabit adapter's flash roads, one count for
// every road that erases or programs the same flash (the FLA sector and
// device erases, the serial chip's erase and program commands, the
// firmware's host-interface flash commands): erase_fail and write_fail
// refuse the Nth erase or write, which then changes nothing;
// power_cut_write lets the Nth write land and then cuts the power;
// power_cut_erase cuts it during the Nth erase, which is left half done;
// write_corrupt lands the Nth write damaged (SimFwFlashDamage).
// After a cut nothing on the flash roads answers until the host is loaded
// again (the counts and the cut are per process, as every fault counter).
#pragma once

#include <cstdint>

#include "sim_eeprom.h"

struct SimDevice;

enum class SimFwFlashFault : uint8_t {
    None,     // the operation runs
    Refuse,   // it changes nothing
    PowerCut, // a write: it lands, then the power goes; an erase: half of it is done, then the power goes
};

// An erase or a write about to run on the device's flash: counts it and
// says how it goes (a power cut is taken at once). After a cut: Refuse.
SimFwFlashFault SimFwFlashErase(SimDevice *device);
SimFwFlashFault SimFwFlashWrite(SimDevice *device);
// Whether the power is gone.
bool SimFwFlashPowerIsCut(SimDevice *device);
// Whether the write SimFwFlashWrite counted last is the one write_corrupt
// names, and the damage it then takes: the lowest set bit of the first byte
// that has one is lost (a bit programming can clear, so it shows in the
// flash).
bool SimFwFlashWriteCorrupted(SimDevice *device);
void SimFwFlashDamage(uint8_t *bytes, uint32_t length);
// The bytes from its start that an erase of length bytes (in sectors of
// sectorBytes) has blanked when the power goes: the first half of its
// sectors, of a single sector its first half.
uint32_t SimFwFlashHalfErased(uint32_t length, uint32_t sectorBytes);

// The page gate of a serial EEPROM part (SimEeprom::pageGate, its context
// the SimDevice): each SPI page write counts as one write of the device's
// NVM, write_fail drops the Nth (nothing of it is stored), power_cut_write
// lets it land and then takes the power, after which the part no longer
// answers.
SimEepromPageWrite SimFwFlashPageGate(void *device);
