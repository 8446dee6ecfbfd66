// The operation that gives a 100-gigabit device's clock generation unit
// input its name (the pin names are the shared code's, sivo_cgu_names.cpp).
#include <cstdio>

#include "kepadapter.h"
#include "kepos_debug.h"
#include "sivo_adapter_ctl.h"
#include "sivo_cgu.h"
#include "sivo_i.h"
#include "sivo_svc_i.h"
#include "sivo_type.h"

namespace {

constexpr uint32_t kInputPinCount = 10;
constexpr uint16_t kDeviceCguA = 0x1592;
constexpr uint16_t kDeviceCguB = 0x1593;
// On the second device the inputs above 3 skip two pins.
constexpr uint8_t kDirectInputsB = 4;
constexpr uint8_t kSkippedPinsB = 2;

} // namespace

KEP_STATUS _KepSivoGetCguInputName(KEP_ADAPTER_HANDLE Handle, uint8_t Index, uint8_t Length, char *Name)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Length == 0 || Name == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: InputNameLength is 0 or InputName is NULL\n");
        return KEP_INVALID_PARAMETER;
    }
    if (hw->device_id != kDeviceCguA && hw->device_id != kDeviceCguB) {
        (void)std::snprintf(Name, Length, "Pin %u", static_cast<unsigned>(Index));
        return KEP_SUCCESS;
    }
    uint32_t pin = Index;
    if (hw->device_id == kDeviceCguB && Index >= kDirectInputsB) {
        pin += kSkippedPinsB;
    }
    if (pin >= kInputPinCount) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid index of CGU input\n");
        return KEP_SUCCESS;
    }
    (void)std::snprintf(Name, Length, "%s", sivo_get_cgu_input_pin_name(static_cast<uint8_t>(pin)));
    return KEP_SUCCESS;
}
