// Where a 40-gigabit NVM keeps each kind of MAC address, and the table that
// maps PFs to ports.
#include "dorv_i.h"
#include "dorv_nvm_fields.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "device_priv_i.h"
#include "kepos_debug.h"

namespace {
// Words of the auto-generated pointers section.
constexpr uint32_t kSectionPortFirst = 11;
constexpr uint32_t kSectionPortSecond = 13;
constexpr uint32_t kSectionSerial = 7;
constexpr uint32_t kSectionPfPortTable = 21;
// Older port MAC tables relative to word 0x3B.
constexpr uint32_t kOldPortFirst = 0x43;
constexpr uint32_t kOldPortSecond = 0x4E;
constexpr uint32_t kNewerPortFirst = 0x58;
constexpr uint32_t kNewerPortSecond = 0x63;
// EMP settings: the LAN and BMC MAC table words.
constexpr uint32_t kEmpLanTable = 24;
constexpr uint32_t kEmpBmcTable = 23;
constexpr uint32_t kEmpOldLayoutShift = 8;

bool IsGeneration1(KEP_ADAPTER_HANDLE Handle)
{
    return _KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_1;
}

KEP_STATUS PortOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *First, uint32_t *Second,
                      const uint16_t *ImageWords, uint32_t WordCount)
{
    if (Index >= DORV_MAC_PORT_COUNT) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid Port MAC address index\n");
        return KEP_INVALID_PARAMETER;
    }
    if (IsGeneration1(Handle)) {
        uint32_t map = 0;
        KEP_STATUS status = _KepDorvGetNvmMapVersion(Handle, &map, nullptr, ImageWords, WordCount);
        if (status != KEP_SUCCESS) {
            return status;
        }
        bool old = map != DORV_MAP_VERSION_1_16 && map <= DORV_MAP_VERSION_1_90;
        bool newer = map == DORV_MAP_VERSION_1_95 || map == DORV_MAP_VERSION_1_99 || map == DORV_MAP_VERSION_2_03;
        if (old || newer) {
            uint16_t base = 0;
            status = _KepDorvReadNvmWord(Handle, DORV_SR_PORT_MAC_BASE, &base, ImageWords, WordCount);
            *First = base + (old ? kOldPortFirst : kNewerPortFirst) + 2u * Index;
            *Second = base + (old ? kOldPortSecond : kNewerPortSecond) + 2u * Index;
            return status;
        }
    }
    uint32_t first = 0;
    uint32_t second = 0;
    KEP_STATUS status = _KepDorvReadSectionPair(Handle, kSectionPortFirst, &first, ImageWords, WordCount);
    if (status == KEP_SUCCESS) {
        status = _KepDorvReadSectionPair(Handle, kSectionPortSecond, &second, ImageWords, WordCount);
    }
    *First = first + 2u * Index;
    *Second = second + 2u * Index;
    return status;
}

KEP_STATUS PfTableOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint32_t Index, uint32_t *First,
                         const uint16_t *ImageWords, uint32_t WordCount)
{
    if (Index >= DORV_MAC_PER_PF_COUNT) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid PF MAC address index\n");
        return KEP_INVALID_PARAMETER;
    }
    bool bmc = Kind == DORV_MAC_KIND_BMC;
    uint16_t settings = 0;
    KEP_STATUS status = _KepDorvReadNvmWord(Handle, DORV_SR_EMP_SETTINGS, &settings, ImageWords, WordCount);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t w = settings + (bmc ? kEmpBmcTable : kEmpLanTable);
    if (IsGeneration1(Handle)) {
        uint32_t map = 0;
        uint16_t structure = 0;
        status = _KepDorvGetNvmMapVersion(Handle, &map, &structure, ImageWords, WordCount);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (map != DORV_MAP_VERSION_1_16 && map <= DORV_MAP_VERSION_2_10) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Not supported NVM map version\n");
            return KEP_STATUS_EEPROM_IMAGE_BAD;
        }
        if (structure <= DORV_STRUCTURE_OLD_EMP_SETTINGS) {
            w -= kEmpOldLayoutShift;
        }
    }
    uint16_t relative = 0;
    status = _KepDorvReadNvmWord(Handle, w, &relative, ImageWords, WordCount);
    *First = w + relative + 1u + Index * (bmc ? DORV_MAC_WORDS : 4u);
    return status;
}
} // namespace

KEP_STATUS _KepDorvReadSectionPair(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value,
                                   const uint16_t *ImageWords, uint32_t WordCount)
{
    uint16_t section = 0;
    uint16_t first = 0;
    uint16_t second = 0;
    KEP_STATUS status = _KepDorvReadNvmWord(Handle, DORV_SR_AUTO_POINTERS, &section, ImageWords, WordCount);
    if (status == KEP_SUCCESS) {
        status = _KepDorvReadNvmWord(Handle, section + Offset, &first, ImageWords, WordCount);
    }
    if (status == KEP_SUCCESS) {
        status = _KepDorvReadNvmWord(Handle, section + Offset + 1u, &second, ImageWords, WordCount);
    }
    *Value = static_cast<uint32_t>(first) + second;
    return status;
}

KEP_STATUS _KepDorvGetMacAddressOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint32_t Index, uint32_t *First,
                                       uint32_t *Second, const uint16_t *ImageWords, uint32_t WordCount)
{
    uint32_t second = 0;
    KEP_STATUS status = KEP_SUCCESS;
    switch (Kind) {
    case DORV_MAC_KIND_SAN: {
        if (Index >= DORV_MAC_PER_PF_COUNT) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid SAN MAC address index\n");
            return KEP_INVALID_PARAMETER;
        }
        uint16_t table = 0;
        status = _KepDorvReadNvmWord(Handle, DORV_SR_SAN_MAC_POINTER, &table, ImageWords, WordCount);
        *First = table + 1u + DORV_MAC_WORDS * Index;
        break;
    }
    case DORV_MAC_KIND_PORT:
        status = PortOffset(Handle, Index, First, &second, ImageWords, WordCount);
        break;
    case DORV_MAC_KIND_PCIE_SERIAL:
        if (Index != 0) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid PCIe Serial address index\n");
            return KEP_INVALID_PARAMETER;
        }
        status = _KepDorvReadSectionPair(Handle, kSectionSerial, First, ImageWords, WordCount);
        break;
    case DORV_MAC_KIND_LAN:
    case DORV_MAC_KIND_BMC:
    case DORV_MAC_KIND_LAN_ALT:
        status = PfTableOffset(Handle, Kind, Index, First, ImageWords, WordCount);
        break;
    default:
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid mac address type\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Second != nullptr) {
        *Second = second;
    }
    return status;
}

KEP_STATUS _KepDorvGetPortMacTableWord(KEP_ADAPTER_HANDLE Handle, uint16_t *Value, const uint16_t *ImageWords,
                                       uint32_t WordCount)
{
    uint32_t first = 0;
    KEP_STATUS status = _KepDorvGetMacAddressOffset(Handle, DORV_MAC_KIND_PORT, 0, &first, nullptr, ImageWords,
                                                    WordCount);
    uint16_t word = 0;
    if (status == KEP_SUCCESS) {
        status = _KepDorvReadNvmWord(Handle, first - 1u, &word, ImageWords, WordCount);
    }
    *Value = static_cast<uint16_t>(word >> 5);
    return status;
}

KEP_STATUS _KepDorvMapPfToPort(KEP_ADAPTER_HANDLE Handle, uint32_t Pf, uint32_t *Port, const uint16_t *ImageWords,
                               uint32_t WordCount)
{
    uint32_t map = 0;
    KEP_STATUS status = _KepDorvGetNvmMapVersion(Handle, &map, nullptr, ImageWords, WordCount);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (IsGeneration1(Handle) && map < DORV_MAP_VERSION_2_11) {
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    uint32_t start = 0;
    status = _KepDorvReadSectionPair(Handle, kSectionPfPortTable, &start, ImageWords, WordCount);
    uint16_t low = 0;
    uint16_t high = 0;
    if (status == KEP_SUCCESS) {
        status = _KepDorvReadNvmWord(Handle, start + 2u * Pf, &low, ImageWords, WordCount);
    }
    if (status == KEP_SUCCESS) {
        status = _KepDorvReadNvmWord(Handle, start + 2u * Pf + 1u, &high, ImageWords, WordCount);
    }
    if (status == KEP_SUCCESS) {
        *Port = low | static_cast<uint32_t>(high) << 16;
    }
    return status;
}

KEP_STATUS _KepDorvGetPortIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Pf, uint32_t *Port)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Handle is not valid.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Port == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PortIndex is null\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepDorvMapPfToPort(Handle, Pf, Port, nullptr, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Could not map pf to port.\n");
    }
    return status;
}
