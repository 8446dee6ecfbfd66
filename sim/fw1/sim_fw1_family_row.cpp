// What the host's common parts ask of the 1-gigabit emulator through its
// family row (sim_family.h): the description's defaults and checks, the
// factory NVM of a new adapter, where its flash lives, and the memory of
// its BARs that the controller model answers before its register file.
#include "sim_family.h"
#include "sim_flash.h"
#include "sim_fw1.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_flash.h"
#include "sim_fw1_lom_flash.h"
#include "sim_fw1_queues.h"
#include "sim_fw1_shadow.h"
#include "sim_fw1_simhost.h"
#include "sim_fw1_update_image.h"
#include "sim_ini.h"
#include "sim_spi_flash.h"

namespace {
bool CompleteAdapter(SimAdapter *adapter, const SimIniSection &section, const std::string &where,
                           std::string *error)
{
    // The PHY sits at MDIO address 1 unless given (the Q71's internal PHY at
    // address 0, where its MAC's code reaches it without setting an address);
    // MDIC has five address bits.
    if (SimIniGet(section, "phy_address") == nullptr) {
        adapter->phyAddress = SimFw1MacType(adapter->deviceId) == fumo_Q71 ? 0 : 1;
    }
    if (adapter->phyAddress > 31) {
        *error = where + " is of family 1g, whose phy_address must be 0 to 31";
        return false;
    }
    return true;
}

bool TakesVirtualFunctions(const SimAdapter &adapter, std::string *why)
{
    const uint32_t offered = SimFw1VirtualFunctionsOffered(adapter);
    if (adapter.virtualFunctions <= offered) {
        return true;
    }
    *why = " offers " + std::to_string(offered) + " virtual functions (1g Q61 and Q73 PFs: 8), not " +
           std::to_string(adapter.virtualFunctions);
    return false;
}

bool BuildNvm(const SimAdapter &adapter, const std::string &hostDirectory, std::string *image,
                    std::string *error)
{
    // A Q70 or Q71 flash with its modules: the whole flash from its base on.
    if (adapter.flashModules) {
        std::vector<uint8_t> flash;
        if (!SimFw1BuildFactoryFlash(adapter, hostDirectory, &flash, error)) {
            return false;
        }
        const size_t base = SimFw1FlashCopyBase(adapter);
        image->replace(base, flash.size(), reinterpret_cast<const char *>(flash.data()), flash.size());
        return true;
    }
    // The serial EEPROM: its words from the first byte on (the flash copy of
    // a Shadow RAM: from the flash base on).
    std::vector<uint16_t> words;
    if (!SimFw1EepromBuildWords(adapter, hostDirectory, &words, error)) {
        return false;
    }
    const size_t base = SimFw1NvmWordsBase(adapter);
    for (size_t i = 0; i < words.size() && base + 2 * i + 1 < image->size(); i++) {
        (*image)[base + 2 * i] = static_cast<char>(words[i] & 0xFF);
        (*image)[base + 2 * i + 1] = static_cast<char>(words[i] >> 8);
    }
    return true;
}

bool MemoryAccess(SimDevice *device, uint64_t offsetFromBar0, uint32_t width, bool write, uint32_t *value)
{
    // The LOM chipsets' flash-controller window takes byte, word and dword
    // accesses as they come: its status bytes clear on the ones written.
    if (SimFw1LomFlashMemoryAccess(device, offsetFromBar0, width, write, value)) {
        return true;
    }
    // The MSI-X table window at the start of BAR3, which follows BAR0.
    const uint64_t bar3 = SIM_FLASH_WINDOW_OFFSET;
    return width == 4 && offsetFromBar0 >= bar3 && offsetFromBar0 - bar3 <= SIM_FW1_MSIX_WINDOW - width &&
           SimFw1MsixAccess(device, static_cast<uint32_t>(offsetFromBar0 - bar3), write, value);
}

bool FlashLayout(const SimAdapter &adapter, SimFlashLayout *layout)
{
    const uint32_t macType = SimFw1MacType(adapter.deviceId);
    if (!SimFlashChipNamed(adapter)) {
        // Q71's flash copy of its Shadow RAM (sim_fw1_shadow.h) is the NVM
        // image from byte 0 without a chip the description names; its
        // flash-software controller is the family model's (sim_fw1_flsw.h).
        if (macType != fumo_Q71 || !SimFw1FlashPresent(adapter)) {
            return false;
        }
        layout->base = 0;
        layout->size = adapter.nvmSize;
        return true;
    }
    // The controller model keeps the pin register (FLA's erase, busy and
    // size bits sit around the lines, sim_fw1_flash.h).
    layout->pinRegister = SimFw1FlashPinRegister(macType);
    layout->familyPins = macType != 0;
    // Q70 and Q71 keep their flash-software controller in the family model,
    // with the firmware's image authentication (sim_fw1_flsw.h).
    layout->flashSoftware = macType != fumo_Q70 && macType != fumo_Q71;
    layout->windowOffset = SIM_FLASH_WINDOW_REGISTER;
    return SimFlashLayoutFrom(adapter, SIM_FLASH_NVM_BASE, layout);
}
} // namespace

const SimFamilyModel kSimFw1Model = {
    .family = "1g",
    .readRegister = SimFw1ReadRegister,
    .writeRegister = SimFw1WriteRegister,
    .nvmAccess = nullptr,
    .adminCommand = nullptr,
    .adminRead = nullptr,
    .createState = SimFw1CreateState,
    .releaseState = SimFw1ReleaseState,
    .registerSpace = 0,
    .admitRegisterAccess = SimFw1AdmitRegisterAccess,
    .readConfig = SimFw1ReadConfig,
    .writeConfig = SimFw1WriteConfig,
    .reboot = nullptr,
    .flashChipNvmSize = nullptr,
    .completeAdapter = CompleteAdapter,
    .takesFlashPresent = true,
    .takesVirtualFunctions = TakesVirtualFunctions,
    .takesBlankFlash = nullptr,
    .flashModulesCheck = SimFw1FlashModulesCheck,
    .nvmCheck = SimFw1EepromCheck,
    .moduleEepromKnown = nullptr,
    .buildNvm = BuildNvm,
    .buildConfigSpace = SimFw1BuildConfigSpace,
    .serialNumberOffset = nullptr,
    .putExtendedCapabilities = nullptr,
    .registerBarBytes = 0,
    .memoryAccess = MemoryAccess,
    .flashLayout = FlashLayout,
    .oromSigningStructure = nullptr,
    .wireReceive = SimFw1WireReceive,
    .imageCommands = kSimFw1ImageCommands,
    .sampleImage = SimFw1SampleImage,
    .shellLinkSpeed = "1000",
};
