// The QEB PHY's firmware versions: the SBus controller's and the SerDes'
// firmware and build versions asked by SBus interrupts, the NIMB's from its
// version register, as the five-part PHY firmware version record and as
// text.
#include "device_priv_i.h"
#include "dorv_phy_qeb.h"
#include "dorv_phy_qeb_i.h"
#include "kepdebugcategories.h"
#include "kepos_string.h"
#include "kepphyeeprom.h"
#include "kepqeb.h"

namespace {
constexpr uint32_t kSbusController = 0xFD;
constexpr uint32_t kFirstSerdes = 1;

struct VersionQuery {
    uint32_t Receiver;
    KEP_SBUS_INTERRUPT Firmware;
    KEP_SBUS_INTERRUPT Build;
    const char *FirmwareMessage;
    const char *BuildMessage;
};

const VersionQuery kSbus = {kSbusController, {1, 0, 0}, {1, 1, 0}, "Can't read SBus FW version.\n",
                            "Can't read SBus build version.\n"};
const VersionQuery kSerdes = {kFirstSerdes, {2, 0, 0}, {2, 0x3F0000, 0}, "Can't read SerDes FW version.\n",
                              "Can't read SerDes build version.\n"};

uint32_t Present(uint32_t Value) { return KEP_PHY_VERSION_PRESENT | Value; }

KEP_STATUS AskVersions(KEP_ADAPTER_HANDLE Handle, const VersionQuery &Query, KEP_PHY_FIRMWARE_VERSION *Version)
{
    uint16_t firmware = 0;
    KEP_STATUS status = _KepDorvQebFail(_KepSbusSendInterrupt(Handle, Query.Receiver, Query.Firmware, 0, &firmware),
                                        Query.FirmwareMessage);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t build = 0;
    status = _KepDorvQebFail(_KepSbusSendInterrupt(Handle, Query.Receiver, Query.Build, 0, &build),
                             Query.BuildMessage);
    if (status != KEP_SUCCESS) {
        return status;
    }
    Version->Field[0] = Present(firmware);
    Version->Field[2] = Present(build);
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepDorvQebGetFirmwareVersionEx(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, void *Record)
{
    if (Record == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_PHY_FIRMWARE_VERSION version = {};
    KEP_STATUS status = KEP_INVALID_PARAMETER;
    if (Kind == DORV_QEB_MODULE_SBUS) {
        status = AskVersions(Handle, kSbus, &version);
    } else if (Kind == DORV_QEB_MODULE_SERDES) {
        status = AskVersions(Handle, kSerdes, &version);
    } else if (Kind == DORV_QEB_MODULE_NIMB) {
        uint16_t value = 0;
        status = _KepDorvQebRead(Handle, DORV_QEB_NIMB_VERSION, &value);
        version.Field[0] = Present(value);
    }
    if (status == KEP_SUCCESS) {
        *static_cast<KEP_PHY_FIRMWARE_VERSION *>(Record) = version;
    }
    return status;
}

KEP_STATUS _KepDorvQebGetFirmwareVersionExString(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, char *Text, uint64_t Size)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid adapter handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Text == nullptr || Size == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_PHY_FIRMWARE_VERSION version = {};
    KEP_STATUS status = _KepDorvQebGetFirmwareVersionEx(Handle, Kind, &version);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to get Phy Firmware version.\n");
        return status;
    }
    uint32_t first = version.Field[0] & ~KEP_PHY_VERSION_PRESENT;
    uint32_t build = version.Field[2] & ~KEP_PHY_VERSION_PRESENT;
    if ((version.Field[2] & KEP_PHY_VERSION_PRESENT) != 0) {
        KepPrintStringFormattedSafe(Text, Size, "%-4.4X.%-4.4X", first, build);
    } else {
        KepPrintStringFormattedSafe(Text, Size, "%-4.4X", first);
    }
    return KEP_SUCCESS;
}
