// Data lines of the EEPROM map file: the NVM location lines with and
// without values, the VPD keyword lines and the TLV lines. Each parser fills
// the body of an item from one trimmed line; the caller appends the item.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kepos_memory.h"
#include "qelhelper_i.h"
#include "vud_eepmap_internal.h"
#include "vud_log.h"
#include "vud_markup.h"
#include "vud_scanner.h"
#include "vud_status.h"
#include "vud_string.h"

namespace {

int Line(void) { return static_cast<int>(_VudGetLineNumber()); }

const char *kLocationNames[] = {"DIRECT", "POINTER", "DOUBLE POINTER"};

// Hexadecimal numbers separated by blanks, exactly Count of them, the last
// one decimal when LastDecimal is set.
bool ParseNumbers(const std::string &Text, uint32_t Count, bool LastDecimal, uint32_t *Values)
{
    const char *walk = Text.c_str();
    for (uint32_t i = 0; i < Count; i++) {
        while (*walk == ' ' || *walk == '\t') {
            walk++;
        }
        if (*walk == '\0' || *walk == '-' || *walk == '+') {
            return false;
        }
        int64_t value = 0;
        bool decimal = LastDecimal && i + 1 == Count;
        if (_VudScanNumber(&walk, decimal ? 10 : 16, 0, UINT32_MAX, &value) != 0) {
            return false;
        }
        if (*walk != '\0' && *walk != ' ' && *walk != '\t') {
            return false;
        }
        Values[i] = static_cast<uint32_t>(value);
    }
    while (*walk == ' ' || *walk == '\t') {
        walk++;
    }
    return *walk == '\0';
}

void FillLocation(VUD_NVMMAP_NVM_BODY *Body, uint32_t Kind, const uint32_t *Offsets)
{
    Body->LocationKind = Kind;
    Body->FirstOffset = Offsets[0];
    Body->SecondOffset = Kind >= VUD_NVMMAP_LOCATION_POINTER ? Offsets[1] : 0;
    Body->ThirdOffset = Kind >= VUD_NVMMAP_LOCATION_DOUBLE_POINTER ? Offsets[2] : 0;
}

uint32_t LocationError(uint32_t Kind)
{
    VudLogMessage(VUD_LOG_ERROR, "EEPROM map file line %d: '%s' value incorrect.\n", Line(), kLocationNames[Kind]);
    return VUD_SYNTAX_ERROR;
}

bool IsBlanks(const std::string &Text) { return Text.find_first_not_of(" \t") == std::string::npos; }

std::string TrimLeft(const std::string &Text)
{
    size_t first = Text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : Text.substr(first);
}

}  // namespace

uint32_t _VudParseNvmMapLocation(const char *Text, uint32_t Kind, VUD_NVMMAP_ITEM *Item)
{
    uint32_t values[5] = {};
    uint32_t offsets = Kind + 1;
    if (!ParseNumbers(Text, offsets + 2, true, values)) {
        return LocationError(Kind);
    }
    FillLocation(&Item->Body.Nvm, Kind, values);
    Item->Body.Nvm.Mask = values[offsets];
    Item->Body.Nvm.Size = values[offsets + 1];
    return 0;
}

uint32_t _VudParseNvmMapLocationValue(const char *Text, uint32_t Kind, VUD_NVMMAP_ITEM *Item)
{
    std::string line = Text;
    size_t colon = line.find(':');
    uint32_t values[4] = {};
    uint32_t offsets = Kind + 1;
    if (!ParseNumbers(line.substr(0, colon), offsets, false, values)) {
        return LocationError(Kind);
    }
    uint32_t value = 0;
    if (colon != std::string::npos && (!ParseNumbers(line.substr(colon + 1), 1, false, &value) || value > 0xFFFF)) {
        return LocationError(Kind);
    }
    FillLocation(&Item->Body.Nvm, Kind, values);
    Item->Body.Nvm.Overwrite = colon != std::string::npos ? 1 : 0;
    Item->Body.Nvm.OverwriteValue = static_cast<uint16_t>(value);
    return 0;
}

uint32_t _VudParseNvmMapVpd(const char *Text, VUD_NVMMAP_ITEM *Item)
{
    size_t length = std::strlen(Text);
    if (length == 3 && std::strcmp(Text, "ALL") == 0) {
        Item->Body.Vpd.Access = VUD_VPD_ALL;
        return 0;
    }
    if (length != 2) {
        VudLogMessage(VUD_LOG_ERROR, "EEPROM map file line %d: VPD value incorrect.\n", Line());
        return VUD_SYNTAX_ERROR;
    }
    std::memcpy(Item->Body.Vpd.Keyword, Text, 2);
    return 0;
}

uint32_t _VudParseNvmMapVpdValue(const char *Text, VUD_NVMMAP_ITEM *Item)
{
    std::string line = Text;
    size_t colon = line.find(':');
    std::string head = line.substr(0, colon);
    // A VPD keyword is two characters; a shorter one names no field.
    if (head.size() < 2 || head[0] == ' ' || head[0] == '\t' || head[1] == ' ' || head[1] == '\t') {
        VudLogMessage(VUD_LOG_ERROR, "EEPROM map file line %d: VPD value incorrect.\n", Line());
        return VUD_SYNTAX_ERROR;
    }
    if (!IsBlanks(head.substr(2))) {
        return VUD_SYNTAX_ERROR;
    }
    std::memcpy(Item->Body.Vpd.Keyword, head.data(), 2);
    std::string value = colon == std::string::npos ? std::string() : TrimLeft(line.substr(colon + 1));
    if (!value.empty()) {
        auto *copy = static_cast<char *>(KEP_ALLOCATE(value.size() + 1));
        if (copy == nullptr) {
            VUD_LOG_CALL_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
            return VUD_OUT_OF_MEMORY;
        }
        std::memcpy(copy, value.c_str(), value.size() + 1);
        Item->Body.Vpd.ValueText = copy;
    }
    return 0;
}

uint32_t _VudParseNvmMapTlvPreserve(const char *Text, VUD_NVMMAP_ITEM *Item)
{
    uint32_t type = 0;
    if (!ParseNumbers(Text, 1, false, &type) || type > 0xFFFF) {
        VudLogMessage(VUD_LOG_ERROR, "EEPROM map file line %d: Incorrect value.\n", Line());
        return VUD_SYNTAX_ERROR;
    }
    Item->Body.Tlv.Type = static_cast<uint16_t>(type);
    return 0;
}

uint32_t _VudParseNvmMapTlvOverwrite(const char *Text, VUD_NVMMAP_ITEM *Item)
{
    std::string line = Text;
    size_t colon = line.find(':');
    uint32_t head[2] = {};
    if (colon == std::string::npos || !ParseNumbers(line.substr(0, colon), 2, false, head) || head[0] > 0xFFFF ||
        head[1] > 0xFFFF) {
        VudLogMessage(VUD_LOG_ERROR, "EEPROM map file line %d: Incorrect value.\n", Line());
        return VUD_SYNTAX_ERROR;
    }
    std::string values = TrimLeft(line.substr(colon + 1));
    uint32_t count = 0;
    size_t start = 0;
    while (!values.empty() && start <= values.size()) {
        size_t end = values.find(' ', start);
        std::string word = values.substr(start, end == std::string::npos ? std::string::npos : end - start);
        uint32_t value = 0;
        if (!QelIsHexString(word.c_str()) || _VudConvertHexStringToUint32(word.c_str(), &value) != 0) {
            VudLogMessage(VUD_LOG_ERROR, "EEPROM map file line %d: Incorrect value in buffer to write.\n", Line());
            return VUD_SYNTAX_ERROR;
        }
        if (count == VUD_NVMMAP_TLV_VALUES) {
            VudLogMessage(VUD_LOG_ERROR, "EEPROM map file line %d: Too many values to write to TLV.\n", Line());
            return VUD_SYNTAX_ERROR;
        }
        Item->Body.Tlv.Values[count++] = static_cast<uint16_t>(value);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    Item->Body.Tlv.Type = static_cast<uint16_t>(head[0]);
    Item->Body.Tlv.Offset = static_cast<uint16_t>(head[1]);
    Item->Body.Tlv.Count = static_cast<uint8_t>(count);
    return 0;
}
