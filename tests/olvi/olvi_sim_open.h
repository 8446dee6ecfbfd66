// The steps the 1-gigabit adapter tests share on a TempSimHost: the host
// text of one adapter on a bus, the open of that adapter in a fresh access
// layer, its release, and the words of its NVM file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_host_fixture.h"

// A host with the virtual clock and one adapter of DeviceId on Bus; Extra
// follows the adapter's section line for line.
inline std::string OlviSimHostText(uint32_t Bus, uint16_t DeviceId, const std::string &Extra)
{
    char section[200];
    std::snprintf(section, sizeof(section),
                  "[adapter port0]\nfamily = 1g\ndriver = xoln\nlocation = 0000:%02x:00.0\ndevice = 0x%04X\n", Bus,
                  DeviceId);
    return std::string("[host]\nuid = 0\nvirtual_clock = yes\n") + section + Extra;
}

// Starts a fresh access layer on the virtual clock.
inline void OlviSimStartOs(bool *OsUp)
{
    KepResetLayerStateForTest();
    SimClockUseVirtual(true);
    ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    *OsUp = true;
}

// The locations the access layer's scan lists.
inline void OlviSimScan(std::vector<KEP_DEVICE_LOCATION> *Locations)
{
    uint32_t count = KepGetDeviceCount();
    Locations->assign(count != 0 ? count : 1, KEP_DEVICE_LOCATION{});
    ASSERT_EQ(KEP_SUCCESS, KepScanForDevices(Locations->data(), &count));
    Locations->resize(count);
}

// Starts a fresh access layer on the virtual clock and opens the adapter
// on Bus with Flags; *Found tells whether the scan listed it.
inline void OlviSimOpenOnBus(uint32_t Bus, uint32_t Flags, bool *OsUp, KEP_ADAPTER_HANDLE *Handle, bool *Found)
{
    *Found = false;
    ASSERT_NO_FATAL_FAILURE(OlviSimStartOs(OsUp));
    std::vector<KEP_DEVICE_LOCATION> locations;
    ASSERT_NO_FATAL_FAILURE(OlviSimScan(&locations));
    for (size_t i = 0; i < locations.size(); i++) {
        if (locations[i].Bus == Bus) {
            ASSERT_EQ(KEP_SUCCESS, KepInitializeAdapter(locations[i], nullptr, Handle, Flags));
            *Found = true;
        }
    }
}

// Releases the adapter (if open) and ends the access layer (if up).
inline void OlviSimRelease(KEP_ADAPTER_HANDLE *Handle, bool *OsUp)
{
    if (*Handle != nullptr) {
        (void)KepReleaseAdapter(*Handle);
        *Handle = nullptr;
    }
    if (*OsUp) {
        ExitOsStateForTest();
        *OsUp = false;
    }
}

// Up to Count little-endian words of the adapter's NVM file.
inline std::vector<uint16_t> OlviSimFileWords(const TempSimHost &Host, uint32_t Count)
{
    std::ifstream file(Host.Directory() + "/state/port0/nvm.bin", std::ios::binary);
    std::vector<uint16_t> words;
    for (uint32_t i = 0; i < Count; i++) {
        const int low = file.get();
        const int high = file.get();
        if (!file) {
            break;
        }
        words.push_back(static_cast<uint16_t>(low | (high << 8)));
    }
    return words;
}
