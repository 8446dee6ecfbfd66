// The 100-gigabit external loopback test: each speed of 10 Gb/s and up that
// the port can run and the settings give a count for, advertised alone with
// the port out of loopback, through the family's loopback engine.
#include "broxdiag_engine.h"
#include "broxdiag_external_loopback.h"
#include "broxentries.h"
#include "broxtests.h"
#include "kepadminq.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "sivo_d_loopback.h"
#include "sivo_phy.h"

namespace {

// The module EEPROM's identifier byte of a dongle that cannot run 10 Gb/s.
constexpr uint8_t kNo10GDongle = 0x11;
constexpr uint32_t kFecMode = 1;
// The test-state word while a speed runs.
constexpr int32_t kRunningSpeed = BROX_PROGRESS_WAITING_FOR_LINK;

// The speeds in order, with the count of each; the top speed has no count
// of its own in the settings and takes the last one.
struct SivoSpeed {
    uint32_t Bit;
    BROX_EXTERNAL_LOOPBACK_SPEED Count;
};
constexpr SivoSpeed kSpeeds[] = {
    {kSivoSpeed10G, BROX_EXTERNAL_LOOPBACK_10G},   {kSivoSpeed25G, BROX_EXTERNAL_LOOPBACK_25G},
    {kSivoSpeed40G, BROX_EXTERNAL_LOOPBACK_40G},   {kSivoSpeed50G, BROX_EXTERNAL_LOOPBACK_50G},
    {kSivoSpeed100G, BROX_EXTERNAL_LOOPBACK_100G}, {kSivoSpeed200G, BROX_EXTERNAL_LOOPBACK_100G},
};
constexpr BROX_EXTERNAL_LOOPBACK_SPEED kCounts[] = {BROX_EXTERNAL_LOOPBACK_10G, BROX_EXTERNAL_LOOPBACK_25G,
                                                    BROX_EXTERNAL_LOOPBACK_40G, BROX_EXTERNAL_LOOPBACK_50G,
                                                    BROX_EXTERNAL_LOOPBACK_100G};

KEP_STATUS Error(const char *Text)
{
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s", Text);
    return KEP_INVALID_PARAMETER;
}

// A backplane port, or one whose module is the dongle without 10 Gb/s,
// does not run 10 Gb/s. False when the port cannot be asked.
bool Drop10G(KEP_ADAPTER_HANDLE Handle, BROX_EXTERNAL_LOOPBACK_SETTINGS *Settings, KEP_STATUS *Status)
{
    bool backplane = false;
    if (KepIsBackplaneDevice(Handle, &backplane) != KEP_SUCCESS) {
        *Status = Error("ERROR: Could not determine if the device is of backplane type.\n");
        return false;
    }
    uint8_t dongle = 0;
    if (!backplane && KepReadI2CEeprom8(Handle, 0, &dongle) != KEP_SUCCESS) {
        *Status = Error("ERROR: Could not read dongle type.\n");
        return false;
    }
    if (backplane || dongle == kNo10GDongle) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Disabling 10G speed\n");
        Settings->PacketCounts[BROX_EXTERNAL_LOOPBACK_10G] = 0;
    }
    return true;
}

} // namespace

KEP_STATUS _BroxSivoExternalLoopbackTest(BROX_ADAPTER_NODE *Node, void *Settings, char *ResultText,
                                         int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Performing External Loopback test\n");
    if (Node == nullptr) {
        return Error("ERROR: Adapter handle is not valid.\n");
    }
    if (Settings == nullptr) {
        return Error("ERROR: Loopback parameters are not passed to function.\n");
    }
    // The caller's counts stay as they were given.
    BROX_EXTERNAL_LOOPBACK_SETTINGS settings = *static_cast<const BROX_EXTERNAL_LOOPBACK_SETTINGS *>(Settings);
    if (_BroxExternalLoopbackCountsAllZero(&settings, kCounts, sizeof kCounts / sizeof kCounts[0])) {
        return Error("ERROR: Incorrect number of packets set for all supported speeds\n");
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KEP_STATUS status = KEP_SUCCESS;
    if (!Drop10G(handle, &settings, &status)) {
        return status;
    }
    if (ResultText != nullptr) {
        ResultText[0] = '\0';
    }
    uint32_t capabilities = 0;
    if (KepGetLinkCapabilities(handle, &capabilities) != KEP_SUCCESS) {
        return Error("ERROR: Failed to get link capabilities\n");
    }
    SivoSpeed listed[sizeof kSpeeds / sizeof kSpeeds[0]] = {};
    uint32_t count = 0;
    for (const SivoSpeed &speed : kSpeeds) {
        if (settings.PacketCounts[speed.Count] != 0 && (capabilities & speed.Bit) != 0) {
            listed[count++] = speed;
        }
    }
    if (count == 0) {
        return KEP_INVALID_PARAMETER;
    }
    BROX_TXRX_PARAMETERS parameters = BroxGenericLoopbackPreset();
    KEP_LINK_SETTINGS link = {};
    status = KepGetLinkSettings(handle, &link);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Failed to get Link Settings: %s\n",
                      BroxGetStatusText(status, nullptr));
    }
    link.LoopbackMode = KEP_LOOPBACK_NONE;
    link.AutoNegEnabled = 1;
    link.FecMode = kFecMode;
    for (uint32_t i = 0; i < count; i++) {
        Node->TestProgress = kRunningSpeed;
        link.AutoNegAdvertisedSpeedDuplex = listed[i].Bit;
        parameters.PacketsToSend = settings.PacketCounts[listed[i].Count];
        KepDebugPrint(BROX_DEBUG_ENGINE, "Running external loopback with speed 0x%X\n", listed[i].Bit);
        status = _BroxSivoLoopback(Node, &parameters, &link, 0, nullptr, StopFlag);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "External Loopback test failed: %s\n",
                          BroxGetStatusText(status, nullptr));
            return BROX_STATUS_EXTERNAL_LOOPBACK_FAILED;
        }
    }
    return status;
}
