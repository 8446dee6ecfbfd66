// PHY register access of the 40-gigabit module: the firmware's PHY-register
// commands or the MAC's MDIO registers, chosen by firmware API and version,
// MAC type and device; the PHY ID and the MDIO addresses of the PHYs; the
// Cortina PHY's registers over I2C or the firmware.
#include "dorv_common.h"
#include "dorv_i.h"
#include "dorv_i_phy.h"
#include "dorv_module_aq.h"
#include "dorv_nvm_fields.h"
#include "dorv_phy.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepphyeeprom.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kDefaultPage = 1;
constexpr uint32_t kApi18 = 0x10008u;
constexpr uint32_t kFirmware60 = 0x5FFFFu;
constexpr uint32_t kSafeReads = 3;
constexpr uint32_t kSafeWaitMs = 500;
constexpr uint32_t kPhyIndexes = 4;
constexpr uint32_t kCortinaIdPage = 0;
constexpr uint32_t kCortinaIdRegister = 0x19F;
constexpr uint32_t kIdHighRegister = 0x0002;
constexpr uint32_t kIdLowRegister = 0x0003;
constexpr uint16_t kDeviceCortina = 0x37D3;

uint32_t ApiVersion(const struct dorv_hw *Hw)
{
    return static_cast<uint32_t>(Hw->aq.api_maj_ver) << 16 | Hw->aq.api_min_ver;
}
uint32_t FirmwareVersion(const struct dorv_hw *Hw)
{
    return static_cast<uint32_t>(Hw->aq.fw_maj_ver) << 16 | Hw->aq.fw_min_ver;
}

enum class Path { kMdio, kFirmware, kFirmwareMdio };

Path PathOf(KEP_ADAPTER_HANDLE Handle)
{
    const struct dorv_hw *hw = _KepDorvHw(Handle);
    if (ApiVersion(hw) > kApi18) {
        return Path::kFirmwareMdio;
    }
    uint16_t device = _KepDorvAdapter(Handle)->DeviceId;
    if (FirmwareVersion(hw) <= kFirmware60 || _KepDorvAdapter(Handle)->MacType != KEP_MAC_TYPE_40G_GENERATION_1 ||
        device == 0x1586 || device == 0x1589) {
        return Path::kMdio;
    }
    return Path::kFirmware;
}

void LogRead(uint32_t Page, uint32_t Register, uint16_t Value)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PHY register read: %02X.%04X = %04X\n", Page, Register, Value);
}

// One firmware PHY-register read with the Tools AQ held.
KEP_STATUS FirmwareRead(KEP_ADAPTER_HANDLE Handle, uint8_t Select, uint32_t Page, uint32_t Register, bool SetMdio,
                        uint16_t *Value, const char *AcquireFailure)
{
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s", AcquireFailure);
        return status;
    }
    uint8_t mdio = _KepDorvExternalPhy(Handle).MdioInterface[_KepDorvExternalPhy(Handle).CurrentPhyIndex % kPhyIndexes];
    uint32_t value = 0;
    if (dorv_aq_get_phy_register(_KepDorvHw(Handle), Select, static_cast<uint8_t>(Page), false, SetMdio, mdio, Register,
                                 &value, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: can't read PHY register via AQ command.\n");
        status = KEP_STATUS_INVALID_PHY_REGISTER;
    } else {
        *Value = static_cast<uint16_t>(value);
        LogRead(Page, Register, *Value);
    }
    (void)_KepDorvReleaseToolsAq(Handle);
    return status;
}

KEP_STATUS FirmwareWrite(KEP_ADAPTER_HANDLE Handle, uint8_t Select, uint32_t Page, uint32_t Register, bool SetMdio,
                         uint16_t Value, const char *AcquireFailure)
{
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s", AcquireFailure);
        return status;
    }
    uint8_t mdio = _KepDorvExternalPhy(Handle).MdioInterface[_KepDorvExternalPhy(Handle).CurrentPhyIndex % kPhyIndexes];
    if (dorv_aq_set_phy_register(_KepDorvHw(Handle), Select, static_cast<uint8_t>(Page), false, SetMdio, mdio, Register,
                                 Value, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: can't write PHY register via AQ command.\n");
        status = KEP_STATUS_INVALID_PHY_REGISTER;
    }
    (void)_KepDorvReleaseToolsAq(Handle);
    return status;
}

const char kAquireFailure[] = "ERROR: Failed to aquire Tool AQ.\n";
const char kAcquireFailure[] = "ERROR: Failed to acquire Tool AQ.\n";

// The module status of an MDIO access, with its failure logged.
KEP_STATUS MdioResult(dorv_status Status, const char *Unidentified, const char *Failure)
{
    if (Status == DORV_SUCCESS) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s", Status == DORV_ERR_UNKNOWN_PHY ? Unidentified : Failure);
    return KEP_STATUS_INVALID_PHY_REGISTER;
}

KEP_STATUS Exit(const char *Name, KEP_STATUS Status)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Exiting %s - status 0x%08X\n", Name, Status);
    return Status;
}
} // namespace

KEP_STATUS _KepDorvMdioReadPhyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register, uint16_t *Value)
{
    uint8_t address = static_cast<uint8_t>(_KepDorvExternalPhy(Handle).PhyAddresses[_KepDorvExternalPhy(Handle).CurrentPhyIndex % kPhyIndexes]);
    dorv_status status = dorv_read_phy_register(_KepDorvHw(Handle), static_cast<uint8_t>(Page),
                                                static_cast<uint16_t>(Register), address, Value);
    return MdioResult(status, "ERROR: unidentified phy access mode for read register.\n",
                      "ERROR: read PHY register failure.\n");
}

KEP_STATUS _KepDorvMdioWritePhyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register, uint16_t Value)
{
    uint8_t address = static_cast<uint8_t>(_KepDorvExternalPhy(Handle).PhyAddresses[_KepDorvExternalPhy(Handle).CurrentPhyIndex % kPhyIndexes]);
    dorv_status status = dorv_write_phy_register(_KepDorvHw(Handle), static_cast<uint8_t>(Page),
                                                 static_cast<uint16_t>(Register), address, Value);
    return MdioResult(status, "ERROR: unidentified phy access mode for write register.\n",
                      "ERROR: write PHY register failure.\n");
}

KEP_STATUS _KepDorvReadPhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register, uint16_t *Value)
{
    Path path = PathOf(Handle);
    KEP_STATUS status = KEP_SUCCESS;
    if (path == Path::kMdio) {
        status = _KepDorvMdioReadPhyRegister(Handle, Page, Register, Value);
        if (status == KEP_SUCCESS) {
            LogRead(Page, Register, *Value);
        }
    } else {
        status = FirmwareRead(Handle, DORV_PHY_SELECT_EXTERNAL, Page, Register, path == Path::kFirmwareMdio, Value,
                              kAquireFailure);
    }
    return Exit(__func__, status);
}

KEP_STATUS _KepDorvReadPhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value)
{
    return _KepDorvReadPhyRegister16Ex(Handle, kDefaultPage, Register, Value);
}

KEP_STATUS _KepDorvWritePhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register, uint16_t Value)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PHY register write: %02X.%04X = %04X\n", Page, Register, Value);
    Path path = PathOf(Handle);
    KEP_STATUS status = path == Path::kMdio
                            ? _KepDorvMdioWritePhyRegister(Handle, Page, Register, Value)
                            : FirmwareWrite(Handle, DORV_PHY_SELECT_EXTERNAL, Page, Register,
                                            path == Path::kFirmwareMdio, Value, kAquireFailure);
    return Exit(__func__, status);
}

KEP_STATUS _KepDorvWritePhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value)
{
    return _KepDorvWritePhyRegister16Ex(Handle, kDefaultPage, Register, Value);
}

KEP_STATUS _KepDorvReadPhyRegisterSafe16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register,
                                           uint16_t *Value)
{
    KEP_STATUS status = KEP_SUCCESS;
    if (_KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_1 &&
        FirmwareVersion(_KepDorvHw(Handle)) > kFirmware60) {
        status = FirmwareRead(Handle, DORV_PHY_SELECT_EXTERNAL, Page, Register, false, Value, kAquireFailure);
        return Exit(__func__, status);
    }
    uint16_t reads[kSafeReads] = {};
    status = KEP_STATUS_INVALID_PHY_REGISTER;
    for (uint32_t i = 0; i < kSafeReads; i++) {
        KEP_STATUS read = KepReadPhyRegister16Ex(Handle, Page, Register, &reads[i]);
        if (read != KEP_SUCCESS) {
            status = read;
            break;
        }
        bool repeated = false;
        for (uint32_t j = 0; j < i; j++) {
            repeated = repeated || reads[j] == reads[i];
        }
        if (repeated) {
            *Value = reads[i];
            LogRead(Page, Register, *Value);
            status = KEP_SUCCESS;
            break;
        }
        KepDelayMilliseconds(kSafeWaitMs);
    }
    return Exit(__func__, status);
}

KEP_STATUS _KepDorvGetPhyId(KEP_ADAPTER_HANDLE Handle, uint32_t *Id)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering: %s\n", __func__);
    KEP_EXTERNAL_PHY_STATE &phy = _KepDorvExternalPhy(Handle);
    if (phy.PhyId == 0 || phy.PhyId == KEP_PHY_ID_NOT_READ) {
        uint16_t high = 0;
        uint16_t low = 0;
        KEP_STATUS status = KEP_SUCCESS;
        if (_KepDorvAdapter(Handle)->DeviceId == kDeviceCortina) {
            status = _KepDorvReadPhyRegisterSafe16Ex(Handle, kCortinaIdPage, kCortinaIdRegister, &low);
        } else {
            status = _KepDorvReadPhyRegisterSafe16Ex(Handle, kDefaultPage, kIdHighRegister, &high);
            if (status == KEP_SUCCESS) {
                status = _KepDorvReadPhyRegisterSafe16Ex(Handle, kDefaultPage, kIdLowRegister, &low);
            }
        }
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s returns PHY ID = 0x%X\n", __func__, *Id);
            return status;
        }
        phy.PhyId = static_cast<uint32_t>(high) << 16 | low;
    }
    *Id = phy.PhyId;
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s returns PHY ID = 0x%X\n", __func__, *Id);
    return KEP_SUCCESS;
}

uint32_t _KepDorvGetPhyAddress(KEP_ADAPTER_HANDLE Handle)
{
    KEP_EXTERNAL_PHY_STATE &phy = _KepDorvExternalPhy(Handle);
    if (phy.PhyAddressesFilled == 0) {
        uint32_t mdioPort = _KepDorvHw(Handle)->func_caps.mdio_port_num;
        for (uint32_t n = 0; n < kPhyIndexes; n++) {
            (void)_KepDorvGetExternalPhyAddress(Handle, mdioPort, n, &phy.PhyAddresses[n]);
        }
        for (uint32_t pf = 0; pf < kPhyIndexes; pf++) {
            uint32_t port = 0;
            if (_KepDorvMapPfToPort(Handle, pf, &port, nullptr, 0) == KEP_SUCCESS && port < kPhyIndexes) {
                phy.MdioInterface[port] = static_cast<uint8_t>(pf);
            }
        }
        phy.PhyAddressesFilled = 1;
    }
    return phy.PhyAddresses[phy.CurrentPhyIndex % kPhyIndexes];
}

KEP_STATUS _KepDorvSetPhyAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Address)
{
    KEP_EXTERNAL_PHY_STATE &phy = _KepDorvExternalPhy(Handle);
    bool upwards = phy.CurrentPhyIndex < 2;
    for (uint32_t k = 0; k < kPhyIndexes; k++) {
        uint32_t index = upwards ? k : kPhyIndexes - 1 - k;
        if (phy.PhyAddresses[index] == Address) {
            phy.CurrentPhyIndex = static_cast<uint8_t>(index);
            return KEP_SUCCESS;
        }
    }
    return 1;
}

// The Cortina PHY of device 0x37D3 sits behind I2C: older firmware leaves
// the I2C transfers to the tool (the page is not used), newer firmware
// reaches the PHY with its PHY-register commands.
KEP_STATUS _KepDorvCortinaReadPhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register,
                                              uint16_t *Value)
{
    KEP_STATUS status = KEP_SUCCESS;
    if (ApiVersion(_KepDorvHw(Handle)) <= kApi18) {
        status = _KepReadPhyRegister16ViaI2c(Handle, Register, Value);
        if (status == KEP_SUCCESS) {
            LogRead(Page, Register, *Value);
        }
    } else {
        status = FirmwareRead(Handle, DORV_PHY_SELECT_CORTINA, Page, Register, false, Value, kAcquireFailure);
    }
    return Exit(__func__, status);
}

KEP_STATUS _KepDorvCortinaReadPhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value)
{
    return _KepDorvCortinaReadPhyRegister16Ex(Handle, kDefaultPage, Register, Value);
}

KEP_STATUS _KepDorvCortinaWritePhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register,
                                               uint16_t Value)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PHY register write: %02X.%04X = %04X\n", Page, Register, Value);
    KEP_STATUS status = ApiVersion(_KepDorvHw(Handle)) <= kApi18
                            ? _KepWritePhyRegister16ViaI2c(Handle, Register, Value)
                            : FirmwareWrite(Handle, DORV_PHY_SELECT_CORTINA, Page, Register, false, Value,
                                            kAcquireFailure);
    return Exit(__func__, status);
}

KEP_STATUS _KepDorvCortinaWritePhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value)
{
    return _KepDorvCortinaWritePhyRegister16Ex(Handle, kDefaultPage, Register, Value);
}
