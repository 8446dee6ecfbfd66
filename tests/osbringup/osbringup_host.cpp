// Helpers of the OS-layer tests.
#include "osbringup_host.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "esxinbasedriver_i.h"
#include "esxinosstate_i.h"
#include "kepbytes.h"
#include "kepos_system.h"
#include "sim_control.h"
#include "sim_moxdriver.h"

namespace {
void MakeDirectories(const std::string &path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
    mkdir(path.c_str(), 0700);
}

void WriteBytes(const std::string &path, const uint8_t *bytes, size_t size)
{
    MakeDirectories(path.substr(0, path.rfind('/')));
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(bytes, 1, size, file);
        std::fclose(file);
    }
}
} // namespace

void WriteFunction(const TempSimHost &host, const TestFunction &f, size_t size)
{
    uint8_t config[256] = {};
    KepPutLe16(config + 0x00, f.vendorId);
    KepPutLe16(config + 0x02, f.deviceId);
    KepPutLe16(config + 0x04, 0x0006);
    config[0x08] = f.revision;
    config[0x0A] = 0x00;
    config[0x0B] = 0x02;
    for (int i = 0; i < 6; i++) {
        KepPutLe32(config + 0x10 + 4 * i, f.bars[i]);
    }
    KepPutLe16(config + 0x2C, f.subsystemVendorId);
    KepPutLe16(config + 0x2E, f.subsystemId);
    config[0x3C] = f.interruptLine;
    char name[64];
    std::snprintf(name, sizeof name, "/proc/bus/pci/%02x/%02x.%x", f.bus, f.device, f.function);
    WriteBytes(host.RootPath(name), config, size < sizeof config ? size : sizeof config);
}

void InstallMoxModule(const TempSimHost &host)
{
    const uint8_t module[] = {0x7F, 'E', 'L', 'F'};
    WriteBytes(host.RootPath("/var/log/vmware/revazoza64e.ko"), module, sizeof module);
}

std::string RootHost(const std::string &extraHostLines)
{
    return "[host]\nsysname = VMkernel\nuid = 0\n" + extraHostLines;
}

void ResetOsLayer(void)
{
    KepResetLayerStateForTest();
    SimMoxReset();
    SimShellClearAnswers();
}

std::string ReadTextFile(const std::string &path)
{
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

size_t CountOccurrences(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}
