/*
 * Sets up a simulated host with four adapters and gives tests two ways to look at it. A
 * ConsoleHost reads the state files and stored registers from outside, with no adapter opened. The
 * other functions go through the access layer: the OS layer comes up, a scan turns a bus number
 * into a location, and that location is opened. CloseAdapter undoes both steps, so a test that
 * opened an adapter ends with it.
 */
#include "console_adapter.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "broxapi.h"
#include "device_i.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepeeprom.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"

namespace textconsole {

namespace {

// The update tool's flags, with which the families also size their NVM.
constexpr uint32_t kOpenFlags = 0x68001020u;

std::string Description(const std::string &Faults)
{
    // The bus in each location is hexadecimal and must match the header's bus constants:
    // 0000:10:00.0 is kSivoBus, 0x10, which the selection list prints as 16:00.0. Only olvi logs
    // its register writes, so LED writes can be counted on that adapter alone.
    std::string text = "[host]\nsysname = VMkernel\nvirtual_clock = yes\n"
                       "\n[adapter sivo]\nfamily = 100g\nlocation = 0000:10:00.0\ndevice = 0x1592\ndriver = sivon\n"
                       "subsystem = 0x0002\n"
                       "\n[adapter dorv]\nfamily = 40g\nlocation = 0000:20:00.0\ndevice = 0x1572\ndriver = dorvn\n"
                       "\n[adapter tesk]\nfamily = 10g\nlocation = 0000:30:00.0\ndevice = 0x1563\ndriver = teskn\n"
                       "\n[adapter olvi]\nfamily = 1g\nlocation = 0000:40:00.0\ndevice = 0x1EF0\ndriver = xoln\n"
                       "eeprom = spi\nregister_write_log = yes\n";
    // The section goes last, so the caller's lines cannot fall into an adapter's section.
    if (!Faults.empty()) {
        text += "\n[faults]\n" + Faults;
    }
    return text;
}

}  // namespace

ConsoleHost::ConsoleHost(const std::string &Faults) : Host(std::make_unique<TempSimHost>(Description(Faults))) {}

std::string ConsoleHost::StateFile(const std::string &Adapter, const std::string &Name) const
{
    // Binary mode keeps NVM bytes unchanged. A file that does not open adds nothing to the stream,
    // which gives the empty string.
    std::ifstream file(Host->Directory() + "/state/" + Adapter + "/" + Name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::vector<uint8_t> ConsoleHost::Nvm(const std::string &Adapter) const
{
    std::string bytes = StateFile(Adapter, "nvm.bin");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool ConsoleHost::StoredRegister(const std::string &Adapter, uint32_t Offset, uint32_t *Value) const
{
    // The adapter's register file as every process of the host sees it now:
    // the console's process ends without releasing its devices, so
    // registers.txt need not have its last values yet.
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.name == Adapter) {
            SimDevice *device = SimDeviceOf(adapter);
            if (!SimDeviceHasStoredRegister(device, Offset)) {
                return false;
            }
            *Value = SimDeviceStoredRegister(device, Offset);
            return true;
        }
    }
    return false;
}

bool StartOsLayer()
{
    // Both layers drop their earlier state before initialization, and the clock is already virtual
    // when the OS layer starts.
    KepResetLayerStateForTest();
    BroxResetLayerStateForTest();
    SimClockUseVirtual(true);
    return KepInitializeOsEx(0x01000001u) == KEP_SUCCESS;
}

bool LocationOnBus(uint8_t Bus, KEP_DEVICE_LOCATION *Location)
{
    uint32_t count = KepGetDeviceCount();
    // At least one element, so the scan gets a real buffer even when the count is 0.
    std::vector<KEP_DEVICE_LOCATION> locations(count == 0 ? 1 : count);
    if (KepScanForDevices(locations.data(), &count) != KEP_SUCCESS) {
        return false;
    }
    // The scan takes count by address and may change it, so the buffer's size bounds the loop too.
    for (uint32_t i = 0; i < count && i < locations.size(); i++) {
        if (locations[i].Bus == Bus) {
            *Location = locations[i];
            return true;
        }
    }
    return false;
}

KEP_ADAPTER_HANDLE OpenAdapterOnBus(uint8_t Bus)
{
    KEP_DEVICE_LOCATION location = {};
    if (!StartOsLayer() || !LocationOnBus(Bus, &location)) {
        return nullptr;
    }
    KEP_ADAPTER_HANDLE handle = nullptr;
    return KepInitializeAdapter(location, nullptr, &handle, kOpenFlags) == KEP_SUCCESS ? handle : nullptr;
}

void CloseAdapter(KEP_ADAPTER_HANDLE Handle)
{
    // A null handle skips only the release; the OS layer still goes down and the clock is switched
    // back, so a failed open is cleaned up here too.
    if (Handle != nullptr) {
        (void)KepReleaseAdapter(Handle);
    }
    ExitOsStateForTest();
    SimClockUseVirtual(false);
}

std::vector<uint16_t> ReadEepromWords(uint8_t Bus, bool *ChecksumValid)
{
    std::vector<uint16_t> words;
    KEP_ADAPTER_HANDLE handle = OpenAdapterOnBus(Bus);
    uint32_t size = 0;
    if (handle != nullptr && KepGetEepromSize(handle, &size) == KEP_SUCCESS) {
        words.resize(size);
        for (uint32_t i = 0; i < size; i++) {
            if (KepReadEeprom16(handle, i, &words[i]) != KEP_SUCCESS) {
                // One failed read drops all words, so a caller never gets a partial image.
                words.clear();
                break;
            }
        }
        *ChecksumValid = KepValidateEepromChecksum(handle) == KEP_SUCCESS;
    }
    CloseAdapter(handle);
    return words;
}

}  // namespace textconsole
