// The diagnostics ports' host, opening and devices.
#include "diag_port_host.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "sim_host.h"

// A port on bus 0x3b gets the location "0000:3b:00.0". Each section begins with a line break, so
// Extra may come with or without one at its end.
std::string DiagPortHostText(const DiagPort *Ports, size_t Count, const std::string &Extra, const std::string &Faults)
{
    std::string text = "[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n";
    for (size_t i = 0; i < Count; i++) {
        const DiagPort &port = Ports[i];
        char location[32];
        std::snprintf(location, sizeof location, "0000:%02x:00.0", port.Bus);
        text += std::string("\n[adapter ") + port.Name + "]\nfamily = " + port.Family + "\nlocation = " + location +
                "\ndevice = " + port.Device + "\ndriver = " + port.Driver + "\nproc_listed = yes\n" + Extra;
    }
    if (!Faults.empty()) {
        text += "\n[faults]\n" + Faults;
    }
    return text;
}

// The first match decides: if its open fails, the search does not go on to later nodes. Both ways
// to null record a test failure that names the bus in decimal, so bus 0x3b reads as 59.
BROX_ADAPTER_NODE *OpenDiagPort(BROX_ADAPTER_LIST List, uint8_t Bus, uint32_t Flags)
{
    for (BROX_ADAPTER_NODE *node = List; node != nullptr; node = node->Next) {
        if (node->DeviceLocation.Bus == Bus && (node->DeviceLocation.DeviceFunction & 0x7) == 0) {
            const KEP_STATUS status = BroxInitializeAdapter(Flags, node);
            EXPECT_EQ(0u, status) << "opening bus " << static_cast<int>(Bus);
            return status == KEP_SUCCESS ? node : nullptr;
        }
    }
    ADD_FAILURE() << "no listed adapter on bus " << static_cast<int>(Bus);
    return nullptr;
}

// The bus alone picks the adapter and the first match wins, so each port of a host needs its own
// bus.
SimDevice *DiagPortDevice(uint8_t Bus)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.bus == Bus) {
            return SimDeviceOf(adapter);
        }
    }
    return nullptr;
}
