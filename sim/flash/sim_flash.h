// A parallel flash part with the JEDEC command set behind an adapter's
// mapped flash window (its BAR at bar0 + 0x800000), reached through the own
// kernel access driver's register methods. The part's ID is kept in
// <host>/state/<adapter>/flash_part.txt and its contents in
// <host>/state/<adapter>/flash.bin, so one run's writes are seen by the next.
#pragma once

#include <cstdint>
#include <string>

#define SIM_FLASH_WINDOW_OFFSET 0x800000ull

// Gives the adapter a parallel flash part of that ID and size (contents
// erased) unless it already has one. False when the adapter is unknown or
// the files cannot be written.
bool SimFlashAttachParallel(const std::string &adapter, uint16_t flashId, uint32_t size);
// The current contents (empty when the adapter has no flash part).
std::string SimFlashContents(const std::string &adapter);
// Replaces the contents (same size); false when the adapter has no part.
bool SimFlashSetContents(const std::string &adapter, const std::string &contents);
// Drops the per-process command state of every part of the current host
// (the contents are read again from the host on next use).
void SimFlashReset(void);
// The part's record in its device's state (sim_device_state.h): released
// with the device.
struct SimParallelFlash;
void SimParallelFlashRelease(SimParallelFlash *flash);

// The register methods of the own driver's device callback: 13-15 read,
// 19-21 write a byte, word or dword at a mapped address. True when the
// address lies in a simulated flash window (the record then holds the
// answer); false leaves the record as it was.
bool SimFlashServeRegisterMethod(uint64_t method, uint8_t *record);
