// The manageability CRCs of the 1-gigabit generations, recomputed (update)
// or checked on the device or in an image: per MAC id an ordered list of
// the ASF1 CRC, the ASF2 checksum, module and sideband CRCs, some of them
// only in pass-through mode (bits 10-8 of a mode word equal to 010); and
// the firmware-module sets of the server family's Q73 generation and of the
// 2.5-gigabit generation, reached through the firmware module pointer at
// word 0x51. The CRC arithmetic is the access layer's.
#include "kepdebugcategories.h"
#include "olvi_image.h"

#include <initializer_list>

#include "kepeepromcrc.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "olvi_i.h"

namespace {

constexpr uint32_t kAsf1CrcWord = 0xF7;
constexpr uint32_t kAsf1RegionByte = 128;
constexpr uint32_t kAsf1CrcWordQ38Port1 = 0x137;
constexpr uint32_t kAsf1RegionByteQ38Port1 = 256;
constexpr uint32_t kQ38Asf1SelectWord = 0x10;
constexpr uint32_t kAsf1CrcAdjust = 0xB7;   // the CRC word of a region starting at word w is w + 0xB7
constexpr uint32_t kModeWordOld = 0x13;     // MAC ids 20 and 40
constexpr uint32_t kModeWordServer = 0x54;  // MAC ids 63-66
constexpr uint32_t kAsf1PointerQ66 = 0x44;  // MAC id 40
constexpr uint32_t kAsf1PointerServer = 0x56;
constexpr uint32_t kFirmwareModulePointer = 0x51;
constexpr uint16_t kNoModule = 0xFFFF;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_EEPROM, "Entering %s\n", Function); }

bool PassThrough(uint16_t ModeWord) { return (ModeWord & OLVI_MNG_MODE_MASK) == OLVI_MNG_MODE_PASS_THROUGH; }

// The image (or the device) the CRCs are worked on, and the update flag.
struct TARGET {
    KEP_ADAPTER_HANDLE Handle;
    uint16_t *Image;
    uint32_t Words;
    bool Update;

    KEP_STATUS Read(uint32_t Word, uint16_t *Value) const
    {
        return _KepReadEepromBuffer16(Handle, Word, Image, Words, Value);
    }
    KEP_STATUS Asf1(uint32_t CrcWord, uint32_t RegionByte) const
    {
        return _KepEvaluateEepromAsf1Crc(Handle, Image, Words, CrcWord, RegionByte, Update);
    }
    KEP_STATUS Asf2() const { return _KepEvaluateEepromAsf2Checksum(Handle, Image, Words, Update); }
    KEP_STATUS Module(uint32_t PointerWord) const
    {
        return _KepEvaluateEepromModuleCrc(Handle, Image, Words, PointerWord, Update);
    }
    KEP_STATUS Sideband(uint32_t PointerWord) const
    {
        return _KepEvaluateEepromSidebandCrc(Handle, Image, Words, PointerWord, Update);
    }
    // Module CRCs of the pointer words in order; the first failure ends them.
    KEP_STATUS Modules(std::initializer_list<uint32_t> PointerWords) const
    {
        for (uint32_t pointer : PointerWords) {
            const KEP_STATUS status = Module(pointer);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
        return KEP_SUCCESS;
    }
    KEP_STATUS Sidebands(std::initializer_list<uint32_t> PointerWords) const
    {
        for (uint32_t pointer : PointerWords) {
            const KEP_STATUS status = Sideband(pointer);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
        return KEP_SUCCESS;
    }
};

// MAC id 20: ASF1, two module CRCs, two more in pass-through mode.
KEP_STATUS CrcsQ36(const TARGET &T)
{
    uint16_t mode = 0;
    KEP_STATUS status = T.Read(kModeWordOld, &mode);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((status = T.Asf1(kAsf1CrcWord, kAsf1RegionByte)) != KEP_SUCCESS) {
        return status;
    }
    if ((status = T.Modules({0xFA, 0xFB})) != KEP_SUCCESS) {
        return status;
    }
    return PassThrough(mode) ? T.Modules({0xFC, 0xFD}) : KEP_SUCCESS;
}

// MAC id 30: the ASF1 CRC of the first or the second port's region.
KEP_STATUS CrcsQ38(const TARGET &T)
{
    uint16_t select = 0;
    const KEP_STATUS status = T.Read(kQ38Asf1SelectWord, &select);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return (select & 0x1) != 0 ? T.Asf1(kAsf1CrcWordQ38Port1, kAsf1RegionByteQ38Port1)
                               : T.Asf1(kAsf1CrcWord, kAsf1RegionByte);
}

// The ASF1 CRC of the region a pointer word names, outside pass-through mode.
KEP_STATUS PointedAsf1(const TARGET &T, uint16_t Mode, uint32_t PointerWord)
{
    if (PassThrough(Mode)) {
        return KEP_SUCCESS;
    }
    uint16_t region = 0;
    const KEP_STATUS status = T.Read(PointerWord, &region);
    if (status != KEP_SUCCESS || region == 0) {
        return status;
    }
    return T.Asf1(region + kAsf1CrcAdjust, 2u * region);
}

// MAC id 40.
KEP_STATUS CrcsQ66(const TARGET &T)
{
    uint16_t mode = 0;
    KEP_STATUS status = T.Read(kModeWordOld, &mode);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((status = PointedAsf1(T, mode, kAsf1PointerQ66)) != KEP_SUCCESS) {
        return status;
    }
    if ((status = T.Module(0x45)) != KEP_SUCCESS) {
        return status;
    }
    return PassThrough(mode) ? T.Modules({0x48, 0x44, 0x40, 0x46, 0x47}) : KEP_SUCCESS;
}

// MAC ids 63-65.
KEP_STATUS CrcsQ60(const TARGET &T)
{
    uint16_t mode = 0;
    KEP_STATUS status = T.Read(kModeWordServer, &mode);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((status = PointedAsf1(T, mode, kAsf1PointerServer)) != KEP_SUCCESS) {
        return status;
    }
    if ((status = T.Modules({0x50, 0x57})) != KEP_SUCCESS) {
        return status;
    }
    return PassThrough(mode) ? T.Modules({0x56, 0x58, 0x59, 0x5B}) : KEP_SUCCESS;
}

// MAC id 66: sideband CRCs in pass-through mode only.
KEP_STATUS CrcsQ64(const TARGET &T)
{
    uint16_t mode = 0;
    const KEP_STATUS status = T.Read(kModeWordServer, &mode);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return PassThrough(mode) ? T.Sidebands({0x57, 0x11, 0x91, 0xD1, 0x111}) : KEP_SUCCESS;
}

// The words of the firmware module the two firmware-module sets use,
// relative to its pointer P.
constexpr uint32_t kFwCommonParams = 3;
constexpr uint32_t kFwPtLan0 = 5;
constexpr uint32_t kFwSideband = 6;
constexpr uint32_t kFwFlexFilters = 7;
constexpr uint32_t kFwPtLan1 = 8;
constexpr uint32_t kFwTrafficTypes = 11;
constexpr uint32_t kFwOemModules = 12;
constexpr uint32_t kFwPtLan2 = 13;
constexpr uint32_t kFwPtLan3 = 14;
constexpr uint32_t kFwPhyConfig = 15;
constexpr uint32_t kOemModuleCount = 3;
constexpr uint32_t kMngModeOffset = 1;     // the mode word follows the common parameters' pointer
constexpr uint16_t kMngModeNoPtLan = 0x6000;  // bits 13 and 14

KEP_STATUS ReadOrLog(const TARGET &T, uint32_t Word, uint16_t *Value)
{
    const KEP_STATUS status = T.Read(Word, Value);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Failed to read EEPROM from offset 0x%X\n", Word);
    }
    return status;
}

} // namespace

KEP_STATUS _KepQ73EvaluateEepromAsfCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords, bool Update)
{
    KepDebugPrint(KEP_DEBUG_EEPROM, "Entering %s\n", "_KepQ73EvaluateEepromAsfCrc");
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const TARGET t = {Handle, Image, ImageWords, Update};
    uint16_t p = 0;
    KEP_STATUS status = t.Read(kFirmwareModulePointer, &p);
    if (status != KEP_SUCCESS || p == kNoModule) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Failed to read EEPROM from offset 0x%X\n", kFirmwareModulePointer);
        return status;
    }
    if ((status = t.Module(p + kFwCommonParams)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Failed update CRC for Common FW parameters\n");
        return status;
    }
    status = t.Module(p + kFwFlexFilters);
    if (status != KEP_SUCCESS && status != KEP_STATUS_EEPROM_READ_FAILED) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Failed update CRC for Flexible TCO Filters Config\n");
        return status;
    }
    if ((status = t.Module(p + kFwTrafficTypes)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Failed update CRC for Traffic Type Params\n");
        return status;
    }
    uint16_t q = 0;
    if ((status = ReadOrLog(t, p + kFwOemModules, &q)) != KEP_SUCCESS) {
        return status;
    }
    if (q != kNoModule) {
        for (uint32_t i = 0; i < kOemModuleCount; i++) {
            if ((status = t.Module(q + i)) != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Failed update CRC for Hestmere support module\n");
                return status;
            }
        }
    }
    status = t.Sideband(p + kFwPhyConfig);
    if (status != KEP_SUCCESS && status != KEP_STATUS_EEPROM_READ_FAILED) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Failed update CRC for PHY Configuration\n");
        return status;
    }
    uint16_t k = 0;
    uint16_t m = 0;
    if ((status = ReadOrLog(t, p + kFwCommonParams, &k)) != KEP_SUCCESS ||
        (status = ReadOrLog(t, k + kMngModeOffset, &m)) != KEP_SUCCESS) {
        return status;
    }
    if (!PassThrough(m)) {
        return KEP_SUCCESS;
    }
    if ((status = t.Module(p + kFwSideband)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Failed update CRC for SideBand CRC\n");
        return status;
    }
    if ((m & kMngModeNoPtLan) != 0 && adapter->MacType == KEP_MAC_TYPE_1G_70) {
        return KEP_SUCCESS;
    }
    const uint32_t ptLan[] = {kFwPtLan0, kFwPtLan1, kFwPtLan2, kFwPtLan3};
    for (uint32_t i = 0; i < sizeof(ptLan) / sizeof(ptLan[0]); i++) {
        if ((status = t.Module(p + ptLan[i])) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_EEPROM, "ERROR: Failed update CRC for PT Lan %d\n", static_cast<int>(i));
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepQ71EvaluateEepromAsfCrc(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords, bool Update)
{
    Trace(__func__);
    if (_KepOlviValidAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const TARGET t = {Handle, Image, ImageWords, Update};
    uint16_t p = 0;
    KEP_STATUS status = t.Read(kFirmwareModulePointer, &p);
    if (status != KEP_SUCCESS || p == kNoModule) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "Failed to read firmware module pointer\n");
        return status;
    }
    if ((status = t.Module(p + kFwCommonParams)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "Failed to evaluate EepromAsf2Crc of FW_COMMON_PARAMS\n");
        return status;
    }
    status = t.Module(p + kFwFlexFilters);
    if (status != KEP_SUCCESS && status != KEP_STATUS_EEPROM_READ_FAILED) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "Failed to evaluate EepromAsf2Crc of FW_FLEX_FILTERS\n");
        return status;
    }
    if ((status = t.Module(p + kFwTrafficTypes)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "Failed to evaluate EepromAsf2Crc of FW_TRAFFIC_TYPES\n");
        return status;
    }
    uint16_t k = 0;
    if ((status = t.Read(p + kFwCommonParams, &k)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "Failed to read FW_COMMON_PARAMS register\n");
        return status;
    }
    uint16_t m = 0;
    if ((status = t.Read(k + kMngModeOffset, &m)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "Failed to read FW_MNG_MODE_OFFSET\n");
        return status;
    }
    if (!PassThrough(m)) {
        return KEP_SUCCESS;
    }
    if ((status = t.Module(p + kFwSideband)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "Failed to evaluate EepromAsf2Crc of FW_SIDEBAND_CONFIG\n");
        return status;
    }
    if ((status = t.Module(p + kFwPtLan0)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "Failed to evaluate EepromAsf2Crc of PT_LAN0\n");
        return status;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviUpdateManageabilityCrcs(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t ImageWords,
                                           bool Update)
{
    Trace(__func__);
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const TARGET t = {Handle, Image, Image != nullptr ? ImageWords : 0, Update};
    switch (adapter->MacType) {
    case KEP_MAC_TYPE_1G_7:
    case KEP_MAC_TYPE_1G_8:
        return t.Asf1(kAsf1CrcWord, kAsf1RegionByte);
    case KEP_MAC_TYPE_1G_11:
    case KEP_MAC_TYPE_1G_13: {
        const KEP_STATUS status = t.Asf1(kAsf1CrcWord, kAsf1RegionByte);
        return status != KEP_SUCCESS ? status : t.Asf2();
    }
    case KEP_MAC_TYPE_1G_20:
        return CrcsQ36(t);
    case KEP_MAC_TYPE_1G_30:
        return CrcsQ38(t);
    case KEP_MAC_TYPE_1G_40:
        return CrcsQ66(t);
    case KEP_MAC_TYPE_1G_63:
    case KEP_MAC_TYPE_1G_64:
    case KEP_MAC_TYPE_1G_65:
        return CrcsQ60(t);
    case KEP_MAC_TYPE_1G_66:
        return CrcsQ64(t);
    case KEP_MAC_TYPE_1G_67:
    case KEP_MAC_TYPE_1G_69:
    case KEP_MAC_TYPE_1G_70:
        return _KepQ73EvaluateEepromAsfCrc(Handle, t.Image, t.Words, Update);
    case KEP_MAC_TYPE_1G_72:
        return _KepQ71EvaluateEepromAsfCrc(Handle, t.Image, t.Words, Update);
    default:
        return KEP_SUCCESS;
    }
}

uint32_t _KepOlviGetManageabilityCrcKind(KEP_ADAPTER_HANDLE Handle, void *, uint32_t)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return OLVI_MNG_CRC_KIND_NONE;
    }
    switch (adapter->MacType) {
    case KEP_MAC_TYPE_1G_7:
    case KEP_MAC_TYPE_1G_8:
    case KEP_MAC_TYPE_1G_30:
    case KEP_MAC_TYPE_1G_31:
        return OLVI_MNG_CRC_KIND_ASF1;
    case KEP_MAC_TYPE_1G_11:
    case KEP_MAC_TYPE_1G_13:
    case KEP_MAC_TYPE_1G_20:
    case KEP_MAC_TYPE_1G_40:
    case KEP_MAC_TYPE_1G_63:
    case KEP_MAC_TYPE_1G_64:
        return OLVI_MNG_CRC_KIND_ASF2;
    default:
        return OLVI_MNG_CRC_KIND_NONE;
    }
}
