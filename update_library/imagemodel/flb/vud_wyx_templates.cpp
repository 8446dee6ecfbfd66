// The VPD templates of an FLB file: each record names a VPD field and gives
// its new text as a format in double quotes followed by arguments, which
// name FLB component versions (such as "pxe.major") or, from VPD data
// version 2.0.0.0 on, device facts ("nvmversion", "brandingstring", "pba")
// and device NVM words ("get_dev_word(pointer;2F;3)").
//
// Every format piece is checked before it is used: one conversion of the
// kind the value has (a number or a text), optional flags, a width and a
// precision of at most three digits.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kepbranding.h"
#include "kepbytes.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "vud_nvm_location.h"
#include "vud_pfa_log.h"
#include "vud_wyx.h"

namespace {

constexpr size_t kFormatLimit = 79;
constexpr size_t kResultLimit = 1024;
constexpr uint32_t kMaxConversions = 10;
constexpr size_t kMaxFieldDigits = 3;
constexpr uint8_t kFunctionsSinceMajor = 2;

enum class ValueKind { Number, Text };

// A value formatted with one piece of the format.
struct Formatted {
    uint32_t Status = VUD_SUCCESS;
    std::string Text;
};

// Whether the character is one of the set (never the terminator).
bool IsOneOf(char Character, const char *Set) { return Character != '\0' && std::strchr(Set, Character) != nullptr; }

// Whether the piece (from its first '%' to the next conversion) formats one
// value of the kind safely.
bool IsSafePiece(const std::string &Piece, ValueKind Kind)
{
    if (Piece.find('\0') != std::string::npos) {
        return false;
    }
    size_t i = 0;
    while (i < Piece.size() && Piece[i] == '%') {
        i++;
    }
    if (i % 2 == 0) {
        return true;  // only literal percent signs; the value is not used
    }
    while (i < Piece.size() && IsOneOf(Piece[i], "-+ #0")) {
        i++;
    }
    for (int part = 0; part < 2; part++) {
        size_t digits = 0;
        while (i < Piece.size() && std::isdigit(static_cast<unsigned char>(Piece[i])) != 0) {
            i++;
            digits++;
        }
        if (digits > kMaxFieldDigits) {
            return false;
        }
        if (part == 0 && i < Piece.size() && Piece[i] == '.') {
            i++;
        } else {
            break;
        }
    }
    if (i >= Piece.size()) {
        return false;
    }
    const char *allowed = Kind == ValueKind::Number ? "diuxXoc" : "s";
    return IsOneOf(Piece[i], allowed);
}

Formatted FormatNumber(const std::string &Piece, uint32_t Value)
{
    Formatted out;
    if (!IsSafePiece(Piece, ValueKind::Number)) {
        out.Status = VUD_FLASH_BAD_IMAGE;
        return out;
    }
    char buffer[kResultLimit + 1] = {};
    std::snprintf(buffer, sizeof(buffer), Piece.c_str(), static_cast<unsigned>(Value));
    out.Text = buffer;
    return out;
}

Formatted FormatText(const std::string &Piece, const char *Value)
{
    Formatted out;
    if (!IsSafePiece(Piece, ValueKind::Text)) {
        out.Status = VUD_FLASH_BAD_IMAGE;
        return out;
    }
    char buffer[kResultLimit + 1] = {};
    std::snprintf(buffer, sizeof(buffer), Piece.c_str(), Value);
    out.Text = buffer;
    return out;
}

// ---- Location argument ------------------------------------------------------------

struct LocationType {
    const char *Name;
    uint32_t Type;
    uint32_t Offsets;
};

const LocationType kLocationTypes[] = {
    {"direct", VUD_LOCATION_WORD, 1},          {"pointer", VUD_LOCATION_POINTER, 2},
    {"dpointer", VUD_LOCATION_SUBMODULE, 3},   {"agpointer", VUD_LOCATION_PAIR_SUM, 2},
    {"ag2pointer", VUD_LOCATION_PAIR_SUM_HEADER, 2},
};

std::string Trim(const std::string &Text)
{
    size_t first = Text.find_first_not_of(" \t");
    size_t last = Text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : Text.substr(first, last - first + 1);
}

bool ParseHex(const std::string &Text, uint32_t *Value)
{
    std::string t = Trim(Text);
    if (t.empty() || t.size() > 8 || t.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return false;
    }
    *Value = static_cast<uint32_t>(std::strtoul(t.c_str(), nullptr, 16));
    return true;
}

uint32_t SyntaxError(const char *Line, const char *TypeName = nullptr)
{
    if (TypeName != nullptr) {
        VudDebugPrint(Line, TypeName);
    } else {
        VudDebugPrint("%s", Line);
    }
    return VUD_FLASH_BAD_IMAGE;
}

// "(" type ";" offset1 [";" offset2 [";" offset3]] ")", offsets hexadecimal.
uint32_t _VudGetFlb3LocationData(const std::string &Argument, VUD_NVM_LOCATION *Location)
{
    size_t open = Argument.find('(');
    if (open == std::string::npos) {
        return SyntaxError("Incorrect syntax. Lack of '(' character.\n");
    }
    size_t close = Argument.find(')', open);
    if (close == std::string::npos) {
        return SyntaxError("Incorrect syntax. Lack of ')' character.\n");
    }
    std::string inside = Argument.substr(open + 1, close - open - 1);
    std::string parts[5];
    uint32_t count = 0;
    for (size_t start = 0; count < 5;) {
        size_t semicolon = inside.find(';', start);
        parts[count++] = Trim(inside.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start));
        if (semicolon == std::string::npos) {
            break;
        }
        start = semicolon + 1;
    }
    if (parts[0].empty()) {
        return SyntaxError("Incorrect syntax. Location type is required.\n");
    }
    const LocationType *type = nullptr;
    for (const LocationType &row : kLocationTypes) {
        if (parts[0] == row.Name) {
            type = &row;
        }
    }
    if (type == nullptr) {
        VUD_VPD_LOG_ERROR("_VudGetFlb3VpdLocationType", VUD_COMPONENT_NOT_FOUND);
        return VUD_COMPONENT_NOT_FOUND;
    }
    uint32_t offsets[4] = {};
    uint32_t given = count - 1;
    if (given == 0 || parts[1].empty()) {
        return SyntaxError("Incorrect syntax. At least one offset is always required.\n");
    }
    if (given < type->Offsets) {
        return SyntaxError(given == 1 ? "Incorrect syntax. Lack of offset2 parameter for %s type.\n"
                                      : "Incorrect syntax. Lack of offset3 parameter for %s type.\n",
                           type->Name);
    }
    if (given > type->Offsets) {
        return SyntaxError("Incorrect syntax. Too many offset parameters for %s type.\n", type->Name);
    }
    for (uint32_t i = 0; i < given; i++) {
        if (!ParseHex(parts[i + 1], &offsets[i])) {
            return SyntaxError("Incorrect syntax. At least one offset is always required.\n");
        }
    }
    *Location = {type->Type, offsets[0], offsets[1], offsets[2], 0};
    return VUD_SUCCESS;
}

// The device's NVM word at a location; a location that is not set reads 0.
uint32_t _VudGetFlb3DeviceUintWord(VUD_DEVICE *Device, VUD_NVM_LOCATION Location, uint16_t *Word)
{
    KEP_ADAPTER_HANDLE adapter = _VudGetDeviceAdapterHandle(Device);
    VUD_NVM_OFFSET offset = {};
    uint32_t status = _VudGetNvmLocation(adapter, &offset, Location);
    if (status == VUD_POINTER_NOT_SET) {
        VudDebugPrint("Device NVM location (0x%X 0x%X 0x%X) is not set.\n", Location.Offset1, Location.Offset2,
                      Location.Offset3);
        *Word = 0;
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_VPD_LOG_ERROR("_VudGetNvmLocation", status);
        return VUD_DEVICE_ERROR;
    }
    uint32_t eepromWords = 0;
    if (KEP_STATUS kep = KepGetEepromSize(adapter, &eepromWords); kep != 0) {
        VUD_VPD_LOG_ERROR("KepGetEepromSize", kep);
        return VUD_DEVICE_ERROR;
    }
    if (offset.Offset < eepromWords) {
        if (KEP_STATUS kep = KepReadEeprom16(adapter, offset.Offset, Word); kep != 0) {
            VUD_VPD_LOG_ERROR("KepReadEeprom16", kep);
            return VUD_DEVICE_ERROR;
        }
        return VUD_SUCCESS;
    }
    uint8_t bytes[2] = {};
    for (uint32_t i = 0; i < 2; i++) {
        if (KEP_STATUS kep = KepReadFlash8(adapter, 2 * offset.Offset + i, &bytes[i]); kep != 0) {
            VUD_VPD_LOG_ERROR("KepReadFlash8", kep);
            return VUD_DEVICE_ERROR;
        }
    }
    *Word = KepGetLe16(bytes);
    return VUD_SUCCESS;
}

// Which part of a device NVM word a reader formats.
enum class WordPart { Whole, Low, High };

Formatted DeviceWordValue(VUD_DEVICE *Device, const std::string &Argument, const std::string &Piece, WordPart Part)
{
    Formatted out;
    VUD_NVM_LOCATION location = {};
    uint16_t word = 0;
    if ((out.Status = _VudGetFlb3LocationData(Argument, &location)) != VUD_SUCCESS ||
        (out.Status = _VudGetFlb3DeviceUintWord(Device, location, &word)) != VUD_SUCCESS) {
        return out;
    }
    uint32_t value = Part == WordPart::Whole ? word : Part == WordPart::Low ? (word & 0xFFu) : (word >> 8);
    return FormatNumber(Piece, value);
}

Formatted _VudGetFlb3DeviceWord(VUD_DEVICE *Device, const std::string &Argument, const std::string &Piece)
{
    return DeviceWordValue(Device, Argument, Piece, WordPart::Whole);
}

Formatted _VudGetFlb3DeviceLowByte(VUD_DEVICE *Device, const std::string &Argument, const std::string &Piece)
{
    return DeviceWordValue(Device, Argument, Piece, WordPart::Low);
}

Formatted _VudGetFlb3DeviceHighByte(VUD_DEVICE *Device, const std::string &Argument, const std::string &Piece)
{
    return DeviceWordValue(Device, Argument, Piece, WordPart::High);
}

Formatted _VudGetFlb3NvmVersion(VUD_DEVICE *Device, const std::string &Argument, const std::string &Piece)
{
    Formatted out;
    size_t dot = Argument.find('.');
    if (dot == std::string::npos) {
        out.Status = VUD_COMPONENT_NOT_FOUND;
        return out;
    }
    std::string part = Trim(Argument.substr(dot));
    const uint32_t *version = Device->Eeprom.Versions.DeviceNvmVersion;
    if (part == ".major" || part == ".minor") {
        return FormatNumber(Piece, version[part == ".major" ? 0 : 1]);
    }
    if (part == ".build" || part == ".patch") {
        return FormatNumber(Piece, 0);
    }
    VudDebugPrint("Unrecognized part of the template '%s' [%s]\n", Argument.c_str(), part.c_str());
    out.Status = VUD_FLASH_BAD_IMAGE;
    return out;
}

Formatted _VudGetFlb3Pba(VUD_DEVICE *Device, const std::string &, const std::string &Piece)
{
    Formatted out = FormatText(Piece, Device->Pba);
    if (out.Text == "N/A") {
        out.Text.clear();
    }
    return out;
}

Formatted _VudGetFlb3BrandingString(VUD_DEVICE *Device, const std::string &, const std::string &Piece)
{
    Formatted out;
    char branding[kResultLimit] = {};
    uint32_t length = sizeof(branding) - 1;
    KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    KEP_STATUS kep = location == nullptr ? KEP_STATUS(1) : KepGetDeviceBrandingString(location, branding, &length);
    if (kep != 0) {
        VUD_VPD_LOG_ERROR("KepGetDeviceBrandingString", kep);
        out.Status = VUD_DEVICE_ERROR;
        return out;
    }
    branding[sizeof(branding) - 1] = '\0';
    return FormatText(Piece, branding);
}

typedef Formatted (*TEMPLATE_FUNCTION)(VUD_DEVICE *Device, const std::string &Argument, const std::string &Piece);

struct TemplateFunction {
    const char *Name;
    TEMPLATE_FUNCTION Function;
};

const TemplateFunction kTemplateFunctions[] = {
    {"nvmversion", _VudGetFlb3NvmVersion},       {"brandingstring", _VudGetFlb3BrandingString},
    {"pba", _VudGetFlb3Pba},                     {"get_dev_word", _VudGetFlb3DeviceWord},
    {"get_dev_low_byte", _VudGetFlb3DeviceLowByte}, {"get_dev_high_byte", _VudGetFlb3DeviceHighByte},
};

// The VPD data version of component record 27 as four numbers.
void VpdDataVersion(const VUD_FLB3_VERSION *Versions, uint32_t Out[4])
{
    const VUD_FLB3_VERSION &v = Versions[VUD_FLB3_INDEX_VPD_DATA];
    Out[0] = v.Major & 0xFFu;
    Out[1] = v.Minor;
    Out[2] = v.Build & 0xFFu;
    Out[3] = v.Build >> 8;
}

// One argument's value formatted with its piece.
Formatted FormatArgument(VUD_DEVICE *Device, const VUD_FLB3_VERSION *Versions, const std::string &Argument,
                         const std::string &Piece)
{
    Formatted out;
    size_t end = Argument.find_first_of(" .(");
    std::string name = Argument.substr(0, end);
    for (const VUD_FLB3_COMPONENT_TYPE &row : VudFlb3ComponentTypes) {
        if (row.Name == nullptr || row.Name[0] == '\0' || name != row.Name) {
            continue;
        }
        const VUD_FLB3_VERSION &v = Versions[row.Index];
        size_t dot = Argument.find('.');
        std::string part = dot == std::string::npos ? std::string() : Trim(Argument.substr(dot));
        if (part == ".major" || part == ".minor" || part == ".build" || part == ".patch") {
            uint32_t value = part == ".major" ? (v.Major & 0xFFu)
                             : part == ".minor" ? (v.Minor & 0xFFu)
                             : part == ".build" ? (v.Build & 0xFFu)
                                                : static_cast<uint32_t>(v.Build >> 8);
            return FormatNumber(Piece, value);
        }
        if (!part.empty()) {
            VudDebugPrint("Unrecognized part of the template '%s' [%s]\n", Argument.c_str(), part.c_str());
        }
        out.Status = VUD_FLASH_BAD_IMAGE;
        return out;
    }
    for (const TemplateFunction &function : kTemplateFunctions) {
        if (name != function.Name) {
            continue;
        }
        uint32_t version[4] = {};
        VpdDataVersion(Versions, version);
        if (version[0] < kFunctionsSinceMajor) {
            VudDebugPrint("Template function '%s' needs VPD data version 2.0.0.0.\n", function.Name);
            out.Status = VUD_FLASH_BAD_IMAGE;
            return out;
        }
        out = function.Function(Device, Argument, Piece);
        if (out.Status == VUD_COMPONENT_NOT_FOUND) {
            out.Status = VUD_FLASH_BAD_IMAGE;
        }
        return out;
    }
    VudDebugPrint("Unrecognized template argument '%s'.\n", name.c_str());
    out.Status = VUD_FLASH_BAD_IMAGE;
    return out;
}

// The field text of one template: the format's text before its first "%",
// then each conversion's piece formatted with the next argument.
uint32_t BuildFieldText(VUD_DEVICE *Device, const VUD_FLB3_VERSION *Versions, const std::string &Text,
                        std::string *Result)
{
    if (Text.empty() || Text[0] != '"') {
        VudDebugPrint("Cannot find the first \" character to determine the format.\n");
        return VUD_FLASH_BAD_IMAGE;
    }
    size_t close = Text.find('"', 1);
    if (close == std::string::npos) {
        VudDebugPrint("Cannot find the second \" character to determine the format.\n");
        return VUD_FLASH_BAD_IMAGE;
    }
    std::string format = Text.substr(1, close - 1).substr(0, kFormatLimit);
    size_t percent = format.find('%');
    *Result = format.substr(0, percent);
    // The templates write ", " between the format and each argument.
    auto argumentAfter = [&Text](size_t Separator) {
        size_t start = Text.find_first_not_of(" \t", Separator + 1);
        return start == std::string::npos ? Text.size() + 1 : start;
    };
    size_t afterQuote = Text.find_first_not_of(" \t", close + 1);
    size_t argument = afterQuote != std::string::npos && Text[afterQuote] == ',' ? argumentAfter(afterQuote)
                                                                                 : Text.size() + 1;
    for (uint32_t used = 0; percent != std::string::npos && used < kMaxConversions && argument <= Text.size();
         used++) {
        size_t run = format.find_first_not_of('%', percent);
        size_t next = run == std::string::npos ? std::string::npos : format.find('%', run);
        std::string piece = format.substr(percent, next == std::string::npos ? std::string::npos : next - percent);
        piece = piece.substr(0, kFormatLimit);
        size_t comma = Text.find(',', argument);
        std::string value = Text.substr(argument, comma == std::string::npos ? std::string::npos : comma - argument);
        value.erase(std::find(value.begin(), value.end(), '\0'), value.end());
        Formatted formatted = FormatArgument(Device, Versions, value, piece);
        if (formatted.Status != VUD_SUCCESS) {
            return formatted.Status;
        }
        *Result += formatted.Text;
        if (Result->size() > kResultLimit) {
            Result->resize(kResultLimit);
        }
        percent = next;
        argument = comma == std::string::npos ? Text.size() + 1 : argumentAfter(comma);
    }
    return VUD_SUCCESS;
}

// Writes the field as the record's mode says; the final status of the walk
// is updated on a failure.
void ApplyField(VPD_IMAGE *Vpd, uint8_t Mode, uint8_t Type, const char *Keyword, const std::string &Text,
                uint32_t *Final)
{
    VPD_FIELD field = {};
    field.Type = Type;
    std::memcpy(field.Keyword, Keyword, 2);
    field.Length = static_cast<uint16_t>(Text.size() > VPD_MAX_BYTES ? VPD_MAX_BYTES : Text.size());
    std::memcpy(field.Data, Text.data(), field.Length);
    bool add = Mode == VUD_VPD_TEMPLATE_ADD;
    if (Mode == VUD_VPD_TEMPLATE_MODIFY || Mode == VUD_VPD_TEMPLATE_MODIFY_OR_ADD) {
        uint16_t result = ModifyVPDField(Vpd, &field);
        if (result == VPD_ERROR_NO_SPACE) {
            VudLogMessage(VUD_LOG_PLAIN, "\tFailed to modify VPD field '%c%c' - not enough space.\n", Keyword[0],
                          Keyword[1]);
        }
        if (result != VPD_SUCCESS) {
            VUD_VPD_LOG_ERROR("ModifyVPDField", result);
            add = Mode == VUD_VPD_TEMPLATE_MODIFY_OR_ADD;
            if (!add) {
                *Final = VUD_IMAGE_NOT_USABLE;
            }
        }
    }
    if (!add) {
        return;
    }
    uint16_t result = CreateVPDField(Vpd, &field);
    if (result == VPD_ERROR_NO_SPACE) {
        VudLogMessage(VUD_LOG_PLAIN, "\tFailed to add new VPD field '%c%c' - not enough space.\n", Keyword[0],
                      Keyword[1]);
    } else if (result != VPD_SUCCESS) {
        VudLogMessage(VUD_LOG_PLAIN, "\tFailed to add new VPD field '%c%c'.\n", Keyword[0], Keyword[1]);
    }
    if (result != VPD_SUCCESS) {
        *Final = VUD_VPD_DIFFERENCE;
    }
}

}  // namespace

bool VudVerifyFlb3VpdDataVersion(const VUD_FLB3_VERSION *Versions)
{
    uint32_t v[4] = {};
    VpdDataVersion(Versions, v);
    return v[0] < kFunctionsSinceMajor || (v[0] == kFunctionsSinceMajor && v[1] == 0 && v[2] == 0 && v[3] == 0);
}

uint32_t VudModifyVpdByTemplates(VUD_DEVICE *Device, const uint8_t *Templates, uint32_t Size,
                                 const VUD_FLB3_VERSION *Versions, VPD_IMAGE *Vpd)
{
    constexpr uint32_t kSmallestRecord = 9;
    if (Device == nullptr || Templates == nullptr || Versions == nullptr || Vpd == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t final = VUD_SUCCESS;
    for (uint32_t offset = 0; offset < Size;) {
        uint32_t length = Size - offset < 2 ? 0 : KepGetLe16(Templates + offset);
        if (Size - offset < kSmallestRecord || length < VUD_VPD_TEMPLATE_HEADER_SIZE + 2 || length > Size - offset) {
            VudDebugPrint("VPD template data exceeds VPD template buffer size.\n");
            return VUD_FLASH_BAD_IMAGE;
        }
        const uint8_t *record = Templates + offset;
        const char keyword[2] = {static_cast<char>(record[4]), static_cast<char>(record[5])};
        std::string text(reinterpret_cast<const char *>(record + VUD_VPD_TEMPLATE_HEADER_SIZE),
                         length - VUD_VPD_TEMPLATE_HEADER_SIZE);
        std::string field;
        uint32_t status = BuildFieldText(Device, Versions, text, &field);
        if (status != VUD_SUCCESS) {
            VudDebugPrint("Failed to parse VPD field '%c%c' from VPD template.\n", keyword[0], keyword[1]);
            return status;
        }
        ApplyField(Vpd, record[2], record[3], keyword, field, &final);
        offset += length;
    }
    return final;
}
