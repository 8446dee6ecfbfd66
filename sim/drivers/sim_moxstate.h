// Links between the two files of the own kernel access driver's stand-in.
#pragma once

#include <cstdint>
#include <string>

#include "vmkmgmt.h"

std::string SimMoxVersion(void);
// A key of the [driver] section of the host's state/revazoza64e.ini.
std::string SimMoxStateValue(const std::string &key);
void SimMoxSetStateValue(const std::string &key, const std::string &value);
// Connections other than the caller's (this process's and other users').
int SimMoxReferenceCounter(vmk_MgmtUserHandle caller);
// Serves one method record of a callback; the library's result.
[[nodiscard]] int SimMoxServeMethod(vmk_MgmtUserHandle caller, uint32_t callbackId, uint8_t *record);
void SimMoxResetMethods(void);

// The device pointer method 3 hands out: this tag | bus << 8 | device/function byte.
#define SIM_MOX_DEVICE_POINTER_TAG 0xD000000000000000ull
// Whether a physical range lies in the memory BARs of a function of the host
// (sim_moxregisters.cpp); the driver maps such a range one to one.
bool SimMoxIsDeviceMemory(uint64_t physicalAddress, uint64_t length);
// A kernel copy into a function's register BAR (a doorbell written through
// the mapped window): the bytes reach the device's registers, dword by
// dword; false when the range is not register memory of a function.
bool SimMoxWriteDeviceMemory(uint64_t physicalAddress, const uint8_t *bytes, uint64_t length);
// Register methods 13-15 and 19-21 (sim_moxregisters.cpp): true when the
// address reached a simulated flash window or the register BAR of the
// function the record's device pointer names (the record then holds the
// answer); false leaves the record's failed result.
bool SimMoxServeRegisterMethod(uint64_t method, uint8_t *record);
