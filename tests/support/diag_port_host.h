// A simulated host of a few diagnostics ports, one adapter a bus, for the
// fixtures that open them through the diagnostics library: the host text,
// the opening of a listed port and its simulated device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "broxapi.h"
#include "sim_device.h"

struct DiagPort {
    uint8_t Bus;
    const char *Name;
    const char *Family;
    const char *Device;
    const char *Driver;
};

// A host on the virtual clock with the own kernel access driver and one
// adapter a port (function 0 of its bus); Extra goes into every adapter's
// section, Faults (when not empty) into a [faults] section.
template <size_t Count>
std::string DiagPortHostText(const DiagPort (&Ports)[Count], const std::string &Extra,
                             const std::string &Faults = std::string());
std::string DiagPortHostText(const DiagPort *Ports, size_t Count, const std::string &Extra, const std::string &Faults);

template <size_t Count>
std::string DiagPortHostText(const DiagPort (&Ports)[Count], const std::string &Extra, const std::string &Faults)
{
    return DiagPortHostText(Ports, Count, Extra, Faults);
}

// Opens the listed node of the bus with the flags; null (and a test
// failure) when it is not listed or its open fails.
BROX_ADAPTER_NODE *OpenDiagPort(BROX_ADAPTER_LIST List, uint8_t Bus, uint32_t Flags);
// The simulated device of the current host's adapter on the bus, or null.
SimDevice *DiagPortDevice(uint8_t Bus);
