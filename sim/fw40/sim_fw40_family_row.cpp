// What the host's common parts ask of the 40-gigabit emulator through its
// family row (sim_family.h): the description's defaults and checks, the
// factory NVM of a new adapter and where its flash lives.
#include <algorithm>

#include "sim_family.h"
#include "sim_flash.h"
#include "sim_fw40.h"
#include "sim_fw40_i.h"
#include "sim_fw40_linkmodes.h"
#include "sim_fw40_nvm_image.h"
#include "sim_fw40_simhost.h"
#include "sim_ini.h"
#include "sim_spi_flash.h"

namespace {
const uint32_t kFlashControl = 0xB6108; // its pins are bits 5-0

bool CompleteAdapter(SimAdapter *adapter, const SimIniSection &section, const std::string &where,
                            std::string *error)
{
    // A 40-gigabit board reaches its Cortina PHY over a port's I2C lines
    // only; one on the MDIO bus is a board the family's module never looks at.
    if (adapter->externalPhy == "cortina") {
        *error = where + " is of family 40g, whose Cortina PHY is reached over I2C (external_phy = cortina_i2c)";
        return false;
    }
    // The firmware's flash is 8 MiB unless given otherwise.
    if (SimIniGet(section, "nvm_size") == nullptr) {
        adapter->nvmSize = 0x800000;
    }
    return true;
}

bool BuildNvm(const SimAdapter &adapter, const std::string &, std::string *image, std::string *)
{
    // The factory image, which its firmware would write at its first use
    // anyway: a run that only reads the adapter leaves it as it was. A
    // serial chip named in the description comes blank.
    if (SimFw40MacType(adapter.deviceId) != 0 && adapter.flashJedec == 0) {
        std::vector<uint8_t> factory = SimFw40BuildNvmImage(SimFw40FactoryNvmImageSpec(adapter));
        SimFw40PutLinkModeStructures(adapter, &factory);
        const size_t length = std::min(image->size(), factory.size());
        image->replace(0, length, reinterpret_cast<const char *>(factory.data()), length);
    }
    return true;
}

bool FlashLayout(const SimAdapter &adapter, SimFlashLayout *layout)
{
    if (!SimFlashChipNamed(adapter)) {
        return false;
    }
    layout->pinRegister = kFlashControl;
    layout->familyPins = true;
    return SimFlashLayoutFrom(adapter, 0, layout);
}

// A 40-gigabit function's BAR0 decodes 16 MB: the flash window its
// register 0xBE484 places follows the 8 MB of registers, over the range
// the other families give to BAR3.
} // namespace

const SimFamilyModel kSimFw40Model = {
    .family = "40g",
    .readRegister = SimFw40ReadRegister,
    .writeRegister = SimFw40WriteRegister,
    .nvmAccess = SimFw40DriverNvm,
    .adminCommand = SimFw40DriverCommand,
    .adminRead = SimFw40DriverRead,
    .createState = SimFw40CreateState,
    .releaseState = SimFw40ReleaseState,
    .registerSpace = 0,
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
    .serialNumberOffset = nullptr,
    .putExtendedCapabilities = nullptr,
    .registerBarBytes = 2 * SIM_FLASH_WINDOW_OFFSET,
    .memoryAccess = nullptr,
    .flashLayout = FlashLayout,
    .oromSigningStructure = nullptr,
    .wireReceive = SimFw40WireReceive,
    .imageCommands = kSimFw40ImageCommands,
    .sampleImage = SimFw40SampleImage,
    .shellLinkSpeed = "40000",
};
