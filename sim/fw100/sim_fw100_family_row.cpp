// What the host's common parts ask of the 100-gigabit emulator through its
// family row (sim_family.h): the description's defaults and checks, the
// factory flash of a new adapter, where the serial number capability and
// the flash live.
#include "sim_family.h"
#include "sim_fw100.h"
#include "sim_fw100_simhost.h"
#include "sim_ini.h"
#include "sim_spi_flash.h"

namespace {
// Where the 100-gigabit controllers place the Device Serial Number capability.
const uint32_t kSerialNumberCapability = 0x150;

bool CompleteAdapter(SimAdapter *adapter, const SimIniSection &section, const std::string &where,
                             std::string *error)
{
    // The firmware's flash is 16 MiB (or 8 MiB when given so).
    if (SimIniGet(section, "nvm_size") == nullptr) {
        adapter->nvmSize = 0x1000000;
    } else if (adapter->nvmSize != 0x1000000 && adapter->nvmSize != 0x800000) {
        *error = where + " is of family 100g, whose nvm_size must be 0x800000 or 0x1000000";
        return false;
    }
    return true;
}

bool BuildNvm(const SimAdapter &adapter, const std::string &, std::string *image, std::string *)
{
    *image = SimFw100BuildFlash(adapter);
    return true;
}

uint32_t SerialNumberOffset(const SimAdapter &, uint32_t) { return kSerialNumberCapability; }

bool FlashLayout(const SimAdapter &adapter, SimFlashLayout *layout)
{
    // The flash is a serial chip holding the whole NVM image; the emulator
    // drives the chip's lines from its own registers.
    layout->base = 0;
    layout->size = adapter.nvmSize;
    return true;
}
} // namespace

const SimFamilyModel kSimFw100Model = {
    .family = "100g",
    .readRegister = SimFw100ReadRegister,
    .writeRegister = SimFw100WriteRegister,
    .nvmAccess = nullptr,
    .adminCommand = nullptr,
    .adminRead = nullptr,
    .createState = SimFw100CreateState,
    .releaseState = SimFw100ReleaseState,
    .registerSpace = SIM_FW100_REGISTER_SPACE,
    .admitRegisterAccess = nullptr,
    .readConfig = nullptr,
    .writeConfig = nullptr,
    .reboot = nullptr,
    .flashChipNvmSize = nullptr,
    .completeAdapter = CompleteAdapter,
    .takesFlashPresent = false,
    .takesVirtualFunctions = nullptr,
    .takesBlankFlash = nullptr,
    .flashModulesCheck = nullptr,
    .nvmCheck = nullptr,
    .moduleEepromKnown = nullptr,
    .buildNvm = BuildNvm,
    .buildConfigSpace = nullptr,
    .serialNumberOffset = SerialNumberOffset,
    .putExtendedCapabilities = nullptr,
    .registerBarBytes = 0,
    .memoryAccess = nullptr,
    .flashLayout = FlashLayout,
    .oromSigningStructure = SimFw100OromSigningStructure,
    .wireReceive = SimFw100WireReceive,
    .imageCommands = kSimFw100ImageCommands,
    .sampleImage = SimFw100SampleImage,
    .shellLinkSpeed = "100000",
};
