// The IEEE set-up and stop dispatch: by the MAC type, then the family module.
#include "device_priv_i.h"
#include "ieee.h"
#include "ieee_boards.h"
#include "ieee_dorv.h"
#include "ieee_olvi.h"
#include "ieee_tesk.h"
#include "kepmactypefacts.h"
#include "kepmactypes.h"
#include "kepmodule.h"
#include "kepoffload.h"
#include "kepos_debug.h"

namespace {

constexpr uint32_t kEntryCategory = 0x10000u;
constexpr uint32_t kFailureCategory = 0x100000u;

// The boards that may carry a retimer or an external PHY.
bool MayCarryRetimer(uint64_t MacType)
{
    return KepMacTypeHasTraits(MacType, KEP_MAC_TRAIT_MAY_CARRY_RETIMER);
}

} // namespace

uint32_t _IeeeGetModuleId(KEP_ADAPTER_HANDLE Handle, KEP_STATUS *LocationStatus)
{
    KEP_DEVICE_LOCATION location = {};
    const KEP_STATUS status = KepGetAdapterLocation(Handle, &location);
    if (LocationStatus != nullptr) {
        *LocationStatus = status;
    }
    return KepGetModuleIdFromDeviceLocation(&location);
}

KEP_STATUS IeeeSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record)
{
    KepDebugPrint(kEntryCategory, "Entering IeeeSetupTest\n");
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    KEP_STATUS locationStatus = KEP_SUCCESS;
    const KEP_MODULE_ID module = _IeeeGetModuleId(handle, &locationStatus);
    const uint64_t macType = KepGetMacType(handle);
    if (TestNumber == IEEE_TEST_STOP) {
        (void)IeeeStopTest(Node);
        return locationStatus;
    }
    if (MayCarryRetimer(macType)) {
        return _IeeeRetimerBoardSetupTest(Node, TestNumber, Record);
    }
    switch (module) {
    case KEP_MODULE_ID_1G: return _IeeeOlviSetupTest(Node, TestNumber, Record);
    case KEP_MODULE_ID_10G: return _IeeeTeskSetupTest(Node, TestNumber, Record);
    case KEP_MODULE_ID_40G: return _IeeeDorvSetupTest(Node, TestNumber, Record);
    default: return KEP_STATUS_NOT_IMPLEMENTED;
    }
}

KEP_STATUS IeeeStopTest(BROX_ADAPTER_NODE *Node)
{
    KepDebugPrint(kEntryCategory, "Entering %s\n", __func__);
    if (Node == nullptr) {
        KepDebugPrint(kFailureCategory, "Error: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
    if (!KepIsAdapterHandleValid(handle)) {
        KepDebugPrint(kFailureCategory, "Error: Invalid handle\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS locationStatus = KEP_SUCCESS;
    const KEP_MODULE_ID module = _IeeeGetModuleId(handle, &locationStatus);
    if (locationStatus != KEP_SUCCESS) {
        KepDebugPrint(kFailureCategory, "Failed to read adapter's location\n");
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    // The Thornquay controller and the retimer boards stop by their device ID.
    KEP_STATUS boardStatus = KEP_SUCCESS;
    if (_IeeeStopByDeviceId(Node, &boardStatus)) {
        return boardStatus;
    }
    switch (module) {
    case KEP_MODULE_ID_1G: return _IeeeOlviStopTest(Node);
    case KEP_MODULE_ID_10G: return _IeeeTeskStopTest(Node);
    case KEP_MODULE_ID_40G: return _IeeeDorvStopTest(Node);
    default: return KEP_STATUS_NOT_IMPLEMENTED;
    }
}
