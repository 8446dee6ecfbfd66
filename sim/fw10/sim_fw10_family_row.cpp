// What the host's common parts ask of the 10-gigabit emulator through its
// family row (sim_family.h): the description's defaults and checks, and
// where the adapter's flash lives.
#include "sim_family.h"
#include "sim_fw10.h"
#include "sim_fw10_irq.h"
#include "sim_fw10_j63.h"
#include "sim_fw10_nvm_layout.h"
#include "sim_fw10_queues.h"
#include "sim_fw10_simhost.h"
#include "sim_fw10_vf.h"
#include "sim_ini.h"
#include "sim_spi_flash.h"
#include "tesk_mac_type.h"

namespace {
// The pin register of the generations whose model does not keep FLA: the
// flash model's own (the base generations' FLA offset).
const uint32_t kFlashPinRegister = 0x1001C;

uint64_t FlashChipNvmSize(const SimAdapter &adapter)
{
    // A J46 or J47-family adapter with a flash chip carries its
    // generation's flash (1 MiB, 2 MiB) behind the Shadow RAM area.
    const uint32_t flash = SimFw10DefaultFlashBytes(adapter.deviceId);
    return flash != 0 ? SIM_FW10_FLASH_BASE + static_cast<uint64_t>(flash) : 0;
}

bool CompleteAdapter(SimAdapter *adapter, const SimIniSection &section, const std::string &, std::string *)
{
    // A J63's flash holds its firmware's two-bank NVM: 8 MiB unless given,
    // which an update image fills.
    if (SimFw10MacType(adapter->deviceId) == tesk_mac_J63 && SimIniGet(section, "nvm_size") == nullptr) {
        adapter->nvmSize = SIM_FW10_J63_DEFAULT_NVM_BYTES;
    }
    return true;
}

bool TakesVirtualFunctions(const SimAdapter &adapter, std::string *)
{
    return SimFw10HasVirtualFunctions(adapter);
}

bool FlashLayout(const SimAdapter &adapter, SimFlashLayout *layout)
{
    // The J63's flash is the serial chip behind its bit-bang register: the
    // whole NVM image, whose firmware emulator drives the chip's lines.
    if (SimFw10J63Adapter(adapter)) {
        layout->base = 0;
        layout->size = adapter.nvmSize;
        layout->countedFaults = true;
        return true;
    }
    if (!SimFlashChipNamed(adapter)) {
        return false;
    }
    // The generations whose firmware model keeps the FLA register (its
    // erase and busy bits around the lines) hand the lines over.
    const uint32_t fla = SimFw10FlashPinRegister(adapter);
    layout->pinRegister = fla != 0 ? fla : kFlashPinRegister;
    layout->familyPins = fla != 0;
    layout->countedFaults = true;
    return SimFlashLayoutFrom(adapter, SIM_FW10_FLASH_BASE, layout);
}

// The 10-gigabit register map's size differs by generation: the model
// sets each device's own (SimDeviceState::registerSpace).
} // namespace

const SimFamilyModel kSimFw10Model = {
    .family = "10g",
    .readRegister = SimFw10ReadRegister,
    .writeRegister = SimFw10WriteRegister,
    .nvmAccess = nullptr,
    .adminCommand = nullptr,
    .adminRead = nullptr,
    .createState = SimFw10CreateState,
    .releaseState = SimFw10ReleaseState,
    .registerSpace = 0,
    .admitRegisterAccess = nullptr,
    .readConfig = nullptr,
    .writeConfig = nullptr,
    .reboot = SimFw10Reboot,
    .flashChipNvmSize = FlashChipNvmSize,
    .completeAdapter = CompleteAdapter,
    .takesFlashPresent = false,
    .takesVirtualFunctions = TakesVirtualFunctions,
    .takesBlankFlash = SimFw10J63Adapter,
    .flashModulesCheck = nullptr,
    .nvmCheck = SimFw10NvmCheck,
    .moduleEepromKnown = SimFw10ModuleKnown,
    .buildNvm = SimFw10BuildNvm,
    .buildConfigSpace = nullptr,
    .serialNumberOffset = SimFw10SerialNumberOffset,
    .putExtendedCapabilities = SimFw10PutSriovCapability,
    .registerBarBytes = 0,
    .memoryAccess = SimFw10MsixMemoryAccess,
    .flashLayout = FlashLayout,
    .oromSigningStructure = nullptr,
    .wireReceive = SimFw10WireReceive,
    .imageCommands = kSimFw10ImageCommands,
    .sampleImage = SimFw10SampleImage,
    .shellLinkSpeed = "10000",
};
