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
// The register window of a simulated function's BAR0 (sim_moxregisters.cpp):
// whether a physical range lies in one, and the 32-bit register methods on it
// (false for another method or address).
bool SimMoxMapRegisterWindow(uint64_t physical, uint32_t length);
bool SimMoxServeRegisterMethod(uint64_t method, uint8_t *record);
