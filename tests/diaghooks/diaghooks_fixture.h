// A simulated host carrying an adapter of each family and of each MAC
// generation the families' hooks tell apart, listed by the diagnostics
// library, with the OS layer up through the own kernel access driver.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "broxapi.h"
#include "sim_os_session.h"

// The test openings of the diagnostics library.
inline constexpr uint32_t kTestFlags = 0xFF000000u;
// The update tool's openings.
inline constexpr uint32_t kUpdateToolFlags = 0x68001020u;

// Buses of the host's adapters.
enum DiagBus : uint8_t {
    kBusSivo = 0x02,
    kBusDorvGen1 = 0x18,
    kBusDorv25G = 0x19,
    kBusDorvGen2 = 0x1A,
    kBusOlviQ61 = 0x5E,  // MAC id 64, copper
    kBusOlviLom = 0x60,  // MAC id 53, a LOM part
    kBusTeskJ21 = 0x61,  // copper
    kBusTeskJ23 = 0x71,  // fibre
    kBusTeskJ46 = 0x72,
    kBusTeskJ47 = 0x73,
    kBusTeskJ63 = 0x74,
};

class DiagHooksTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The listed node on a bus (function 0).
    BROX_ADAPTER_NODE *OnBus(uint8_t Bus);
    // Opens the node on a bus with the flags; fails the test when the open fails.
    BROX_ADAPTER_NODE *Open(uint8_t Bus, uint32_t Flags = kTestFlags);
    // The host description; Extra goes into the Q61 adapter's section.
    static std::string HostText(const std::string &Extra = std::string());
    virtual std::string HostExtra() const { return std::string(); }
    // Further lines of the host's [host] section.
    virtual std::string HostSectionLines() const { return std::string(); }
    // Sections of further adapters, after the host's own.
    virtual std::string MoreAdapters() const { return std::string(); }
    // Opens the 100-gigabit adapter for the test flags without its transmit
    // and receive set-up, which this host cannot give it: the node keeps
    // the flags, the access layer sees them without bit 31.
    BROX_ADAPTER_NODE *OpenSivo(uint32_t Flags = kTestFlags);

    SimOsSession session_;
    BROX_ADAPTER_LIST list_ = nullptr;
};

// The host with further adapters and [faults] lines behind its own;
// Restart brings it up again with other faults.
class DiagHooksFaultTest : public DiagHooksTest {
protected:
    std::string MoreAdapters() const override
    {
        return ExtraAdapters() + (faults_.empty() ? std::string() : "\n[faults]\n" + faults_);
    }
    virtual std::string ExtraAdapters() const { return std::string(); }
    void Restart(const std::string &Faults)
    {
        TearDown();
        faults_ = Faults;
        SetUp();
    }
    std::string faults_;
};

// A host description's section of one adapter at function 0 of a bus.
std::string DiagAdapterSection(const char *Name, const char *Family, uint8_t Bus, const char *Device,
                               const char *Driver);

// The host with a later 1-gigabit port (MAC id 66) behind its adapters and
// [faults] lines after them; Restart brings the host up again with others.
inline constexpr uint8_t kBusOlviQ64 = 0x5F;
class DiagHooksFaultsTest : public DiagHooksTest {
protected:
    std::string MoreAdapters() const override;
    void Restart(const std::string &Faults);
    std::string faults_;
};

struct SimDevice;
// The simulated device of the current host's adapter on a bus, or null.
SimDevice *DiagDeviceOnBus(uint8_t Bus);

// The allocated size of a heap block (exact under AddressSanitizer, at
// least the requested size otherwise).
size_t AllocatedSize(const void *Block);
