// A whole J63 image: each module it carries written into its inactive
// bank, the write-activation of what was written and the firmware
// activation by an EMP reset; and the verification of the device's
// modules against an image.
#include <vector>

#include "device_priv_i.h"
#include "devicegen_i.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_fw.h"
#include "tesk_j63_update.h"
#include "tesk_tools_aci.h"

namespace {

// The module IDs an image may carry.
constexpr uint32_t kFirstModule = 1u;
constexpr uint32_t kLastModule = 27u;

std::vector<uint32_t> SupportedModules(KEP_ADAPTER_HANDLE Handle)
{
    std::vector<uint32_t> modules;
    for (uint32_t module = kFirstModule; module <= kLastModule; module++) {
        if (KepIsFlashModuleSupported(Handle, module)) {
            modules.push_back(module);
        }
    }
    return modules;
}

const char *ModuleLabel(uint32_t Module)
{
    switch (Module) {
    case TESK_J63_MODULE_OPTION_ROM:
        return " (OROM)";
    case TESK_J63_MODULE_NETLIST:
        return " (NETLIST)";
    case TESK_J63_MODULE_NVM:
        return " (NVM)";
    default:
        return "";
    }
}

void Report(KEP_PROGRESS_CALLBACK Progress, size_t Done, size_t Count)
{
    if (Progress != nullptr) {
        Progress(static_cast<uint32_t>(Done * 100u / Count));
    }
}

} // namespace

KEP_STATUS _KepJ63WriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Flags,
                                          KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (interface == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Image == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // Step 1.
    const std::vector<uint32_t> modules = SupportedModules(Handle);
    interface->State.J63Flash.RequiredResetLevel = TESK_J63_RESET_LEVEL_NONE;
    interface->State.J63Flash.EmprAnnounced = false;
    bool recovery = false;
    recovery = _KepTeskIsRecoveryMode(Handle, &recovery) == KEP_SUCCESS && recovery;
    if (tesk_get_caps(hw) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Can't get device capabilities\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    if (modules.empty()) {
        return KEP_INVALID_PARAMETER;
    }
    const bool skipOrom = (Flags & TESK_J63_UPDATE_SKIP_OROM) != 0 ||
                          (recovery && hw->dev_caps.common_cap.orom_recovery_update == 0);
    const bool skipNetlist = (Flags & TESK_J63_UPDATE_SKIP_NETLIST) != 0;
    // Step 2.
    uint32_t activation = 0;
    for (size_t index = 0; index < modules.size(); index++) {
        const uint32_t module = modules[index];
        if ((module == TESK_J63_MODULE_OPTION_ROM && skipOrom) || (module == TESK_J63_MODULE_NETLIST && skipNetlist)) {
            continue;
        }
        KepDebugPrint(KEP_DEBUG_FLASH, "Updating module 0x%X%s.\n", module, ModuleLabel(module));
        void *data = nullptr;
        uint32_t size = 0;
        KEP_STATUS status = KepGetModuleFromComboImage(Handle, module, Image, Size, &data, &size);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Cannot get module %d from image\n", status,
                          static_cast<int>(module));
            return status;
        }
        status = _KepJ63UpdateFlashModuleEx(Handle, module, 0, data, size, Flags);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Failed updating module %d\n", status, static_cast<int>(module));
            return status;
        }
        Report(Progress, index + 1, modules.size());
        // Step 3.
        if (module == TESK_J63_MODULE_NVM) {
            activation |= TESK_J63_UPDATE_ACTIVATE_NVM;
        } else if (module == TESK_J63_MODULE_OPTION_ROM) {
            activation |= TESK_J63_UPDATE_ACTIVATE_OROM;
        } else if (module == TESK_J63_MODULE_NETLIST) {
            activation |= TESK_J63_UPDATE_ACTIVATE_NETLIST;
        }
    }
    // Step 4: only what was written is activated.
    if (activation == 0) {
        return KEP_SUCCESS;
    }
    KEP_STATUS status = _KepJ63WriteActivate(Handle, (Flags & ~TESK_J63_UPDATE_ACTIVATE_ANY) | activation);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Write activate function failed with error 0x%x\n", status);
        return status;
    }
    if ((Flags & TESK_J63_UPDATE_NO_ACTIVATION_RESET) != 0) {
        return KEP_SUCCESS;
    }
    status = KepResetAdapterEx(Handle, TESK_J63_RESET_KIND_EMPR);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Activate new firmware cmd failed with error 0x%x\n", status);
    }
    return status;
}

KEP_STATUS _KepJ63VerifyNvm(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize, uint32_t *FailedModule,
                            uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (_KepTeskGetHw(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (FailedModule == nullptr || MismatchOffset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not acquire Tools ACI\n");
        return status;
    }
    const std::vector<uint32_t> modules = SupportedModules(Handle);
    for (size_t index = 0; index < modules.size() && status == KEP_SUCCESS; index++) {
        status = _KepGenericVerifyNvmModule(Handle, Image, ImageSize, modules[index], MismatchOffset, nullptr);
        if (status != KEP_SUCCESS) {
            *FailedModule = modules[index];
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: module %d verification failed 0x%X\n", static_cast<int>(modules[index]),
                          status);
        } else {
            Report(Progress, index + 1, modules.size());
        }
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}
