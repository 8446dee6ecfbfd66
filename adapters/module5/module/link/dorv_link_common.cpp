// What the link, link-mode and loopback operations share: the port's
// register offset, the firmware generation tests, the one table between
// PHY link-speed bits and the access layer's speed codes, and the FEC
// request byte.
#include "dorv_link_ops.h"

#include "dorv_i.h"
#include "dorv_module_aq.h"
#include "dorv_services.h"
#include "kepmactypes.h"

namespace {
// PHY link-speed bit (of the link status, the abilities and the
// configuration) and its speed code.
struct SpeedRow {
    uint8_t Bits;
    uint32_t Code;
};
constexpr SpeedRow kSpeeds[] = {
    {0x01, 0x400}, {0x02, 0x8},   {0x04, 0x20},  {0x08, 0x80},
    {0x10, 0x200}, {0x20, 0x100}, {0x40, 0x1000}, {0x80, 0x800},
};
// The other speed code that selects the 0x02 bit.
constexpr uint32_t kSpeedCodeAlso0x02 = 0x4;
constexpr uint8_t kDefaultSpeedOn0x200Port = 0x10;
constexpr uint8_t kDefaultSpeedOnQeb = 0x40;
constexpr uint8_t kDefaultSpeed = 0x08;
} // namespace

uint32_t _KepDorvPortRegisterOffset(KEP_ADAPTER_HANDLE Handle)
{
    return _KepDorvGetFlashMode(Handle) == DORV_FLASH_MODE_NORMAL ? 4u * _KepDorvGetPortNumber(Handle) : 0u;
}

uint32_t _KepDorvRunningFirmwareVersion(KEP_ADAPTER_HANDLE Handle)
{
    const struct dorv_hw *hw = _KepDorvHw(Handle);
    return static_cast<uint32_t>(hw->aq.fw_maj_ver) << 16 | hw->aq.fw_min_ver;
}

bool _KepDorvIsNewFirmwareGeneration1(KEP_ADAPTER_HANDLE Handle, uint32_t FirmwareVersion)
{
    return _KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_1 &&
           FirmwareVersion > DORV_FW_VERSION_5_X_LAST;
}

uint32_t _KepDorvSpeedCodeOfLinkSpeed(uint32_t LinkSpeed)
{
    for (const SpeedRow &row : kSpeeds) {
        if (row.Bits == LinkSpeed) {
            return row.Code;
        }
    }
    return 0;
}

uint32_t _KepDorvSpeedCodesOfAbilities(uint8_t LinkSpeed)
{
    uint32_t codes = 0;
    for (const SpeedRow &row : kSpeeds) {
        codes |= (LinkSpeed & row.Bits) != 0 ? row.Code : 0u;
    }
    return codes;
}

uint8_t _KepDorvLinkSpeedBitsOfSpeedCode(KEP_ADAPTER_HANDLE Handle, uint32_t SpeedCode)
{
    uint8_t bits = 0;
    for (const SpeedRow &row : kSpeeds) {
        bits |= (SpeedCode & row.Code) != 0 ? row.Bits : 0u;
    }
    bits |= (SpeedCode & kSpeedCodeAlso0x02) != 0 ? 0x02u : 0u;
    if ((SpeedCode & DORV_SPEED_CODE_PORT_DEFAULT) != 0) {
        const struct dorv_hw *hw = _KepDorvHw(Handle);
        bits |= hw->speed_0x200_port                               ? kDefaultSpeedOn0x200Port
                : _KepDorvIsQebDevice(_KepDorvAdapter(Handle)->DeviceId) ? kDefaultSpeedOnQeb
                                                                         : kDefaultSpeed;
    }
    return bits;
}

KEP_STATUS _KepDorvAqModifyRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Clear, uint32_t Set)
{
    uint32_t value = 0;
    KEP_STATUS status = _KepDorvAqReadRegister32(Handle, Offset, &value);
    if (status == KEP_SUCCESS) {
        status = _KepDorvAqWriteRegister32(Handle, Offset, (value & ~Clear) | Set);
    }
    return status;
}

uint8_t _KepDorvFecRequestByte(uint8_t AbilitiesFec, uint32_t FecMode)
{
    uint8_t fec = static_cast<uint8_t>(AbilitiesFec & ~DORV_PHY_FEC_REQUEST_MASK);
    const uint32_t both = DORV_FEC_MODE_KR | DORV_FEC_MODE_RS;
    if ((FecMode & DORV_FEC_MODE_AUTO) != 0 || (FecMode & both) == both) {
        fec |= DORV_PHY_FEC_REQUEST_AUTO;
    } else if ((FecMode & DORV_FEC_MODE_KR) != 0) {
        fec |= DORV_PHY_FEC_REQUEST_KR;
    } else if ((FecMode & DORV_FEC_MODE_RS) != 0) {
        fec |= DORV_PHY_FEC_REQUEST_RS;
    }
    return fec;
}
