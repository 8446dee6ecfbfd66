// The 40-gigabit external loopback test: the speeds the port can run (some
// boards only one), each through a loopback plug with its own packet count.
#include "broxdiag_engine.h"
#include "broxdiag_external_loopback.h"
#include "broxtests.h"
#include "device_i.h"
#include "dorv_d_facts.h"
#include "dorv_d_loopback.h"
#include "dorv_i.h"
#include "keplink.h"
#include "kepos_debug.h"

namespace {

// Supplies the tables and board rules for this family and leaves the actual traffic to the shared
// external loopback engine. The full test reads the port's capabilities and device id, narrows
// them to the speeds this board should try, and gives the engine the step table with that mask.
// The single-speed entry skips the narrowing and only translates the speed bit to megabits. Both
// pass the same family description, so packet format and error text agree.
constexpr uint64_t kPacketFormat = 0xFF020000ull;
// The quad-port 1-gigabit copper board of the later controllers' BASE-T trio.
constexpr uint16_t kLaterQuad1G = 0x0DD2;

// A function only because the family description takes a callback; the node makes no difference to
// the format.
uint64_t PacketFormat(BROX_ADAPTER_NODE *) { return kPacketFormat; }

// Every speed is advertised alone; every failure is an external loopback failure.
constexpr BROX_EXTERNAL_LOOPBACK_FAMILY kDorvExternal = {false, 1, PacketFormat, nullptr, false,
                                                         "ExternalLoopback test error: %s\n"};

struct SpeedMbps {
    uint32_t Bit;
    uint32_t Mbps;
};
constexpr SpeedMbps kMbps[] = {
    {BROX_LINK_SPEED_100G, 100000}, {BROX_LINK_SPEED_50G, 50000},   {BROX_LINK_SPEED_25G, 25000},
    {BROX_LINK_SPEED_40G, 40000},   {BROX_LINK_SPEED_10G, 10000},   {BROX_LINK_SPEED_5G, 5000},
    {BROX_LINK_SPEED_2500M, 2500},  {BROX_LINK_SPEED_1G, 1000},     {BROX_LINK_SPEED_100M_HALF, 100},
    {BROX_LINK_SPEED_100M, 100}};

// Compares for equality, not by mask: the 10G bit gives 10000, while two speed bits combined match
// no entry and give 0. Both 100-megabit bits map to 100, since duplex is not part of the result.
uint32_t MbpsOf(uint32_t SpeedBit)
{
    for (const SpeedMbps &speed : kMbps) {
        if (speed.Bit == SpeedBit) {
            return speed.Mbps;
        }
    }
    return 0;
}

// The speeds in the order they run, each with its own count.
constexpr BROX_EXTERNAL_LOOPBACK_STEP kSteps[] = {
    {BROX_EXTERNAL_LOOPBACK_100M_FULL, BROX_LINK_SPEED_100M, 100, BROX_LINK_SPEED_100M},
    {BROX_EXTERNAL_LOOPBACK_1G, BROX_LINK_SPEED_1G, 1000, BROX_LINK_SPEED_1G},
    {BROX_EXTERNAL_LOOPBACK_2500M, BROX_LINK_SPEED_2500M, 2500, BROX_LINK_SPEED_2500M},
    {BROX_EXTERNAL_LOOPBACK_5G, BROX_LINK_SPEED_5G, 5000, BROX_LINK_SPEED_5G},
    {BROX_EXTERNAL_LOOPBACK_10G, BROX_LINK_SPEED_10G, 10000, BROX_LINK_SPEED_10G},
    {BROX_EXTERNAL_LOOPBACK_25G, BROX_LINK_SPEED_25G, 25000, BROX_LINK_SPEED_25G},
    {BROX_EXTERNAL_LOOPBACK_40G, BROX_LINK_SPEED_40G, 40000, BROX_LINK_SPEED_40G},
};
constexpr uint32_t kStepCount = sizeof kSteps / sizeof kSteps[0];

// Wider than the step table: 100M half, 50G and 100G are looked at here but have no step above.
constexpr BROX_EXTERNAL_LOOPBACK_SPEED kAllCounts[] = {
    BROX_EXTERNAL_LOOPBACK_100M_HALF, BROX_EXTERNAL_LOOPBACK_100M_FULL, BROX_EXTERNAL_LOOPBACK_1G,
    BROX_EXTERNAL_LOOPBACK_2500M,     BROX_EXTERNAL_LOOPBACK_5G,        BROX_EXTERNAL_LOOPBACK_10G,
    BROX_EXTERNAL_LOOPBACK_25G,       BROX_EXTERNAL_LOOPBACK_40G,       BROX_EXTERNAL_LOOPBACK_50G,
    BROX_EXTERNAL_LOOPBACK_100G};

// The speeds the board tries of those the port can run.
uint32_t TriedSpeeds(uint16_t DeviceId, uint32_t Capabilities)
{
    // The order of the tests matters, since the device id is checked before the groups and the
    // first match wins. Device 0x0DD2 with 1G and 10G capabilities tries 1G only. The two group
    // cases return a fixed speed without consulting Capabilities, and a board in none of them
    // tries whatever the port reports.
    const uint32_t groups = _BroxDorvDeviceGroups(DeviceId);
    if (DeviceId == kLaterQuad1G) {
        return Capabilities & ~BROX_LINK_SPEED_10G;
    }
    if ((groups & (DORV_DIAG_BASE_T_QUAD | DORV_DIAG_GEN2_BASE_T)) != 0) {
        return BROX_LINK_SPEED_10G;
    }
    if ((groups & DORV_DIAG_GEN2_1G) != 0) {
        return BROX_LINK_SPEED_1G;
    }
    return Capabilities;
}

// Returns the status it logs, so a caller can report and leave in one statement.
KEP_STATUS Failed(KEP_STATUS Status)
{
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ExternalLoopback test error: %s\n", BroxGetStatusText(Status, nullptr));
    return Status;
}

} // namespace

KEP_STATUS _BroxDorvExternalLoopbackAtSpeed(BROX_ADAPTER_NODE *Node, uint32_t SpeedBit, uint32_t PacketCount,
                                            char *ResultText, int32_t *StopFlag)
{
    return _BroxExternalLoopbackAtSpeed(kDorvExternal, Node, MbpsOf(SpeedBit), SpeedBit, PacketCount, ResultText,
                                        StopFlag);
}

KEP_STATUS _BroxDorvExternalLoopbackTest(BROX_ADAPTER_NODE *Node, void *Settings, char *ResultText,
                                         int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering %s\n", "_BroxDorvExternalLoopbackTest");
    if (Node == nullptr || Settings == nullptr) {
        return Failed(KEP_INVALID_PARAMETER);
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    // The hardware lookup is made only with a non-null handle, and a handle without Dorv hardware
    // behind it is refused with the same status.
    if (handle == nullptr || _KepDorvHw(handle) == nullptr) {
        return Failed(KEP_STATUS_ADAPTER_HANDLE_INVALID);
    }
    const auto *settings = static_cast<const BROX_EXTERNAL_LOOPBACK_SETTINGS *>(Settings);
    // Starts at zero because the query's status is ignored; if it stores nothing, a board without
    // a special rule ends up with no speed to try.
    uint32_t capabilities = 0;
    (void)KepGetLinkCapabilities(handle, &capabilities);
    KEP_DEVICE device = {};
    (void)KepGetDeviceInformation(Node->DeviceLocation, &device);
    const uint32_t tried = TriedSpeeds(device.DeviceId, capabilities);
    // Refuses a request in which every count is zero before any traffic starts. This path returns
    // directly, with its own message and debug category, and not through Failed.
    if (_BroxExternalLoopbackCountsAllZero(settings, kAllCounts, sizeof kAllCounts / sizeof kAllCounts[0])) {
        KepDebugPrint(BROX_EXTERNAL_LOOPBACK_NO_COUNT_CATEGORY, "Incorrect number of packets set for all supported speeds");
        return KEP_INVALID_PARAMETER;
    }
    return _BroxExternalLoopbackWalk(kDorvExternal, Node, settings, kSteps, kStepCount, tried, ResultText, StopFlag);
}
