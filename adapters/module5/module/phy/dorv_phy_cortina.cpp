// The Cortina PHY of the 40-gigabit boards: finding the port whose I2C
// lines lead to it, its EEPROM image written and read under the PHY flash
// ownership, and its reset (a reload of the EEPROM).
#include "dorv_ext_phy.h"

#include "device_priv_i.h"
#include "dorv_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepphyeeprom.h"
#include "kepphynvm.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kDebug = KEP_DEBUG_PHY_READ | KEP_DEBUG_PHY_WRITE;
constexpr uint32_t kMdioSelect = 0x881C0u; // + 4 x port; bit 0: the port's lines lead to the PHY's I2C
constexpr uint32_t kI2cSelected = 0x1u;
constexpr uint32_t kPorts = 4;
constexpr uint32_t kImageWriteMode = 0x0011;
constexpr uint32_t kImageDone = 0x0014;
constexpr uint16_t kImageDoneValue = 0xD232;
constexpr uint32_t kTries = 100;

KEP_ADAPTER_API_STATE &State(KEP_ADAPTER_HANDLE Handle) { return _KepGetAdapterStructure(Handle)->ApiState; }

KEP_STATUS First(KEP_STATUS Current, KEP_STATUS Next) { return Current != KEP_SUCCESS ? Current : Next; }

void ReportProgress(KEP_PROGRESS_CALLBACK Progress, uint32_t Done, uint32_t Total)
{
    if (Progress != nullptr) {
        Progress(static_cast<uint32_t>(static_cast<uint64_t>(Done) * 100 / Total));
    }
}
// Up to a hundred tries 100 ms apart; the time-out when none succeeded.
template <typename Access> KEP_STATUS Retried(Access Try)
{
    for (uint32_t i = 0; i < kTries; i++) {
        if (i != 0) {
            KepDelayMilliseconds(100);
        }
        if (Try() == KEP_SUCCESS) {
            return KEP_SUCCESS;
        }
    }
    return KEP_STATUS_TIMEOUT;
}
} // namespace

KEP_STATUS _KepDorvCortinaDetectI2CPhyEeprom(KEP_ADAPTER_HANDLE Handle)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (State(Handle).PhyEepromInfo.Detected != 0) {
        KepDebugPrint(kDebug, "Cortina PHY already detected at port 0x%X. Skipping detection - using previous values.\n",
                      hw->cortina_port);
        return KEP_SUCCESS;
    }
    KEP_STATUS status = KepAcquirePhyInterface(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kDebug, "Can't acquire PHY interface during Cortina PHY discovery\n");
        return status;
    }
    KepDelayMilliseconds(100);
    bool tried = false;
    bool found = false;
    for (uint32_t i = 0; i < kPorts && !found; i++) {
        uint32_t port = hw->port < 2 ? i : kPorts - 1 - i;
        uint32_t select = 0;
        if (_KepDorvReadRegister32(Handle, kMdioSelect + 4 * port, &select) != KEP_SUCCESS ||
            (select & kI2cSelected) == 0) {
            continue;
        }
        hw->cortina_port = static_cast<uint8_t>(port);
        tried = true;
        status = _KepCortinaDetectI2CPhyEeprom(Handle);
        if (status == KEP_SUCCESS) {
            KepDebugPrint(kDebug, "Detected Cortina PHY at port 0x%X\n", port);
            found = true;
        }
    }
    if (tried && !found && status != KEP_SUCCESS) {
        KepDebugPrint(kDebug, "Can't detected Cortina PHY at port 0x%X\n", hw->cortina_port);
    }
    (void)KepReleasePhyInterface(Handle);
    KepDebugPrint(KEP_DEBUG_ENTRY, "Leaving: %s with status 0x%X\n", __func__, status);
    return status;
}

KEP_STATUS _KepDorvCortinaDetectI2CPhyEepromSlot(KEP_ADAPTER_HANDLE Handle, void *Information)
{
    KEP_STATUS status = _KepDorvCortinaDetectI2CPhyEeprom(Handle);
    if (status == KEP_SUCCESS && Information != nullptr) {
        *static_cast<KEP_PHY_EEPROM_INFO *>(Information) = State(Handle).PhyEepromInfo;
    }
    return status;
}

KEP_STATUS _KepDorvCortinaWritePhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint8_t,
                                              KEP_PROGRESS_CALLBACK Progress)
{
    if (Image == nullptr || Length == 0) {
        return KEP_INVALID_PARAMETER;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(Image);
    KEP_STATUS status = KepAcquirePhyFlashOwnership(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Retried([&] { return KepWritePhyRegister16(Handle, kImageWriteMode, 1); });
    if (status == KEP_SUCCESS) {
        status = _KepCortinaWritePhyEeprom8Unlocked(Handle, 0, 0);
    }
    for (uint32_t i = 1; i < Length && status == KEP_SUCCESS; i++) {
        if ((i & 0xFFu) == 0) {
            ReportProgress(Progress, i, Length);
        }
        status = _KepCortinaWritePhyEeprom8Unlocked(Handle, i, bytes[i]);
    }
    if (status == KEP_SUCCESS) {
        status = _KepCortinaWritePhyEeprom8Unlocked(Handle, 0, bytes[0]);
        if (status != KEP_SUCCESS) {
            (void)KepReleasePhyFlashOwnership(Handle);
            return status;
        }
    }
    ReportProgress(Progress, Length, Length);
    status = First(status, KepWritePhyRegister16(Handle, kImageWriteMode, 0));
    status = First(status, KepWritePhyRegister16(Handle, kImageDone, kImageDoneValue));
    status = First(status, _KepCortinaReloadPhyEeprom(Handle));
    return First(status, KepReleasePhyFlashOwnership(Handle));
}

KEP_STATUS _KepDorvCortinaReadPhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                                             KEP_PROGRESS_CALLBACK Progress)
{
    if (Buffer == nullptr || Length == 0) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t *bytes = static_cast<uint8_t *>(Buffer);
    KEP_STATUS status = KepAcquirePhyFlashOwnership(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint8_t first = 0;
    status = Retried([&] { return _KepCortinaReadPhyEeprom8Unlocked(Handle, 0, &first); });
    for (uint32_t i = 0; i < Length && status == KEP_SUCCESS; i++) {
        if ((i & 0xFFu) == 0) {
            ReportProgress(Progress, i, Length);
        }
        status = _KepCortinaReadPhyEeprom8Unlocked(Handle, i, &bytes[i]);
    }
    if (status == KEP_SUCCESS) {
        ReportProgress(Progress, Length, Length);
    }
    return First(status, KepReleasePhyFlashOwnership(Handle));
}

KEP_STATUS _KepDorvCortinaResetPhy(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = KepAcquirePhyInterface(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kDebug, "Can't disable link management.\n");
        return status;
    }
    status = _KepCortinaReloadPhyEeprom(Handle);
    status = First(status, KepReleasePhyInterface(Handle));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kDebug, "Can't Reset PHY.\n");
    }
    return status;
}
