// Helpers of the OS-layer tests: PCI functions in a simulated host's
// /proc/bus/pci tree, and a clean OS layer around each test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim_host_fixture.h"

struct TestFunction {
    uint8_t bus;
    uint8_t device;
    uint8_t function;
    uint16_t vendorId;
    uint16_t deviceId;
    uint16_t subsystemVendorId = 0x8086;
    uint16_t subsystemId = 0x0001;
    uint8_t revision = 2;
    uint32_t bars[6] = {0xF0000004u, 0, 0, 0, 0, 0};
    uint8_t interruptLine = 11;
};

// Writes the function's 256-byte configuration file (dwords beyond the
// header are zero); Size limits the file for short-read cases.
void WriteFunction(const TempSimHost &host, const TestFunction &function, size_t size = 256);
// Installs the own kernel access driver's module file in the host.
void InstallMoxModule(const TempSimHost &host);

// The description of a host run as root on ESXi, plus extra [host] lines.
std::string RootHost(const std::string &extraHostLines = std::string());

// The text of a file (empty when it cannot be read), and how often a part
// occurs in a text: for the debug logs the tests read.
std::string ReadTextFile(const std::string &path);
size_t CountOccurrences(const std::string &text, const std::string &part);

// Puts the OS layer, the OS services and the driver stand-in back to the
// state of a new process.
void ResetOsLayer(void);
