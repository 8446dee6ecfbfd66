// Drives the OS layer's readers of ESXi texts with one input.
#include "esx_text_inputs.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "esxinbasedriver_i.h"
#include "esxindevice_i.h"
#include "esxindrivernames_i.h"
#include "fuzz_require.h"
#include "kep_platform.h"
#include "kepos_shell.h"
#include "sim_control.h"

namespace {

using fuzzinput::Require;

// A legacy function at 0000:05:00.0 that the "xoln" driver owns.
constexpr char kDriver[] = "xoln";
// The file name has to begin with the driver name and end in .xml to agree with the ls pattern
// whose answer names it.
constexpr char kVibPath[] = "/var/db/esximg/vibs/xoln-fuzz.xml";
// The bus, device and function in this path have to agree with LegacyLocation.
constexpr char kPciPath[] = "/proc/bus/pci/05/00.0";

KEP_DEVICE_LOCATION LegacyLocation()
{
    // The fields left at zero supply the rest of the address: with bus 5 they give 0000:05:00.0,
    // the text in the nic list command.
    KEP_DEVICE_LOCATION location = {};
    location.Bus = 5;
    // The count is one past the last interface index, so the location names none of the base
    // driver interfaces.
    location.AccessRoute = KEP_BASE_DRIVER_INTERFACE_COUNT;
    return location;
}

// Writes the input where the OS layer finds the host file, as a new file
// (a truncated one may be flushed to disk on close).
void WriteHostFile(const char *HostPath, const std::string &Text)
{
    std::filesystem::path path = KepPlatHostPath(HostPath);
    std::error_code error;
    // The error code overloads keep a file system failure from throwing.
    std::filesystem::create_directories(path.parent_path(), error);
    std::filesystem::remove(path, error);
    // The stream is a temporary, so it is closed at the end of this statement and the file is
    // complete before a reader opens it.
    std::ofstream(path, std::ios::binary) << Text;
}

bool Terminated(const char *Buffer, size_t Size) { return std::memchr(Buffer, '\0', Size) != nullptr; }

}  // namespace

void KepExerciseEsxTextsInput(const uint8_t *Data, size_t Size)
{
    if (Size > 0x10000) {
        return;
    }
    // Building the string from pointer and size keeps zero bytes inside the input, which a plain C
    // string would cut off.
    const std::string text(reinterpret_cast<const char *>(Data), Size);
    WriteHostFile("/etc/vmware/esx.conf", text);
    WriteHostFile(kVibPath, text);
    WriteHostFile(kPciPath, text);
    // Answers left from an earlier input must not mix with this one's.
    SimShellClearAnswers();
    SimShellSetAnswer("echo $0", 0, text);
    SimShellSetAnswer("esxcli network nic list | grep 0000:05:00.0", 0, text);
    // This answer is the fixed path and not the input, so that the reader goes on to open the XML
    // file, which does hold the input.
    SimShellSetAnswer(std::string("ls /var/db/esximg/vibs/") + kDriver + "*.xml 2>/dev/null", 0,
                      std::string(kVibPath) + "\n");
    SimShellSetAnswer(std::string("esxcfg-module -i ") + kDriver + " 2>/dev/null | grep Version", 0, text);
    SimShellSetAnswer(std::string("esxcli software vib list | grep ") + kDriver, 0, text);

    const char *shell = _KepGetCurrentShell();
    Require(shell != nullptr);

    const KEP_DEVICE_LOCATION location = LegacyLocation();
    char name[KEP_INTERFACE_NAME_SIZE];
    if (_KepOsSpecFindInterfaceNameInEsxConf(&location, name, sizeof(name)) == KEP_SUCCESS) {
        Require(Terminated(name, sizeof(name)) && _KepOsSpecIsSafeName(name));
    }
    if (_KepOsSpecFindInterfaceName(&location, name, sizeof(name)) == KEP_SUCCESS) {
        Require(Terminated(name, sizeof(name)) && _KepOsSpecIsSafeName(name));
    }
    // Four bytes hold three characters and the terminator, so this call exercises a destination
    // too short for an ordinary interface name.
    char small[4];
    uint32_t length = sizeof(small);
    if (KepGetDeviceConnectionName(&location, small, &length) == KEP_SUCCESS) {
        Require(Terminated(small, sizeof(small)));
    }
    char driver[KEP_BASE_DRIVER_NAME_SIZE];
    if (_KepOsSpecFindBaseDriverName(&location, driver, sizeof(driver)) == KEP_SUCCESS) {
        // The order matters: the terminator is established first, then the prefix, and only then
        // is the rest examined. For net-xoln the pattern check sees xoln.
        Require(Terminated(driver, sizeof(driver)) && std::strncmp(driver, "net-", 4) == 0 &&
                _KepOsSpecIsSafeName(driver + 4));
    }
    char version[64];
    // Size 1 has room for the terminator alone, and the last size offers the whole array.
    for (uint32_t size : {1u, 8u, (uint32_t)sizeof(version)}) {
        if (_KepOsSpecGetBaseDriverVersionFromSysFs(kDriver, version, size) == KEP_SUCCESS) {
            Require(Terminated(version, size));
        }
        if (_KepOsSpecGetBaseDriverVersionViaCommand(kDriver, version, size) == KEP_SUCCESS) {
            Require(Terminated(version, size));
        }
        if (KepGetLegacyBaseDriverVersionByLocation(&location, version, size) == KEP_SUCCESS) {
            Require(Terminated(version, size));
        }
    }
    // The array matches the larger of the two counts requested below. The input may be shorter
    // than either request, so short files are covered too.
    uint32_t dwords[1024];
    (void)_KepOsSpecReadPciDeviceFromSysFs(&location, dwords, 16);
    (void)_KepOsSpecReadPciDeviceFromSysFs(&location, dwords, 1024);
    // The simulated shell outlives this call, so the answers are taken back here.
    SimShellClearAnswers();
}
