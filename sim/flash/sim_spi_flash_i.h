// Shared state of the serial flash models (sim_spi_flash_*.cpp, sim_flash_sw.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "sim_spi_flash.h"

struct SimFlashChip {
    SimFlashLayout layout;
    // Pins.
    bool latchLoaded = false;
    uint32_t latch = 0;      // last value the host wrote to the pin register
    bool selected = false;
    bool clock = false;
    bool dataOut = true;     // the chip's output line (pulled up while idle)
    uint32_t edges = 0;      // rising clock edges in the current transaction
    uint8_t shift = 0;
    uint8_t response = 0xFF; // byte being shifted out
    std::vector<uint8_t> bytes; // bytes clocked in during the current transaction
    // Chip.
    bool writeEnabled = false;
    bool statusWriteEnabled = false;
    uint8_t protection = 0; // block-protect bits of the status register
    bool autoIncrement = false;
    uint32_t autoAddress = 0;
    uint64_t busyLeft = 0;  // status reads that still report busy
    bool busyForever = false;
    std::vector<std::vector<uint8_t>> transactions;
    // Flash-software controller.
    uint32_t flswCount = 0;
    uint32_t flswAddress = 0;
    uint32_t flswLeft = 0;
    uint32_t flswOpcode = 0;
    uint32_t flswControl = 0x40000000u; // done, idle
    bool flswAccepted = false;
    uint64_t flswBusyLeft = 0;
    bool flswBusyForever = false;
    uint32_t flswReadData = 0xFFFFFFFFu;
};

// The chip of a device with a flash, or null; made on first use in the
// device's state and released with it.
SimFlashChip *SimFlashChipOf(SimDevice *device);
void SimFlashChipRelease(SimFlashChip *chip);

// Drives the chip's lines: chip select (true: selected), clock and the
// host-to-chip data line; the chip's output line is chip->dataOut.
void SimFlashChipDrive(SimDevice *device, SimFlashChip *chip, bool select, bool clock, bool dataIn);

// Flash bytes (ranges beyond the flash read 0xFF and are not written).
void SimFlashReadBytes(SimDevice *device, uint32_t offset, uint8_t *data, uint32_t length);
// Programs bytes: bits can only go from 1 to 0, as on a real part.
void SimFlashProgramBytes(SimDevice *device, uint32_t offset, const uint8_t *data, uint32_t length);
void SimFlashEraseRange(SimDevice *device, uint32_t offset, uint32_t length);

// Starts the busy time of a program or erase under a counted fault; false
// when the operation never finishes (and must leave the flash unchanged).
bool SimFlashStartBusy(SimDevice *device, const char *fault, uint64_t *left, bool *forever);

// SPI protocol of the chip: the byte to shift out for the next byte period
// (the bytes clocked in so far are in chip->bytes) and the end of a
// transaction.
uint8_t SimFlashChipResponse(SimDevice *device, SimFlashChip *chip);
void SimFlashChipEnd(SimDevice *device, SimFlashChip *chip);

// Flash-software controller registers.
bool SimFlswRead(SimDevice *device, SimFlashChip *chip, uint32_t offset, uint32_t *value);
bool SimFlswWrite(SimDevice *device, SimFlashChip *chip, uint32_t offset, uint32_t value);
