// Value handlers of the configuration file's DEVICE keywords: the ID lists,
// REPLACES, EEPID, GFIDs, image files, PHY images and versions, option-ROM
// component versions and netlist values.
#include <cstring>
#include <string>
#include <vector>

#include "kephost.h"
#include "kepos_memory.h"
#include "qelhelper_i.h"
#include "vud_config_internal.h"
#include "vud_file.h"
#include "vud_log.h"
#include "vud_path.h"
#include "vud_scanner.h"
#include "vud_status.h"
#include "vud_string.h"

std::vector<std::string> _VudConfigWords(const char *Text)
{
    const char *Separators = " \t";
    std::vector<std::string> words;
    std::string word;
    for (const char *walk = Text;; walk++) {
        if (*walk == '\0' || std::strchr(Separators, *walk) != nullptr) {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
            if (*walk == '\0') {
                break;
            }
        } else {
            word += *walk;
        }
    }
    return words;
}

const char *_VudConfigValueText(char **Value) { return (Value == nullptr || *Value == nullptr) ? "" : *Value; }

namespace {

const char *Text(char **Value) { return _VudConfigValueText(Value); }

int Line(void) { return static_cast<int>(_VudGetLineNumber()); }

std::vector<std::string> Words(const char *Text) { return _VudConfigWords(Text); }

// A hexadecimal text (optional "0x") of at most 0xFFFFFFFF.
bool HexValue(const std::string &Word, uint32_t *Value)
{
    return QelIsHexString(Word.c_str()) && _VudConvertHexStringToUint32(Word.c_str(), Value) == 0;
}

// Appends the words of an ID keyword to its list.
uint32_t _VudGet4PartIdElements(const char *Value, uint16_t *Ids, uint32_t *Count, const char *Keyword)
{
    for (const std::string &word : Words(Value)) {
        uint32_t id = 0;
        if (word.size() > 4 || !HexValue(word, &id)) {
            VudLogMessage(VUD_LOG_ERROR, "Config file line %d: Incorrect format of '%s'.\n", Line(), Keyword);
            return VUD_SYNTAX_ERROR;
        }
        if (*Count >= 1 && _VudConfigFileVersionNumber() < 1015000u) {
            uint32_t major = 0, minor = 0, build = 0;
            _VudGetFileVersion(&major, &minor, &build);
            VudLogMessage(VUD_LOG_ERROR,
                          "This file version (%d.%d.%d) does not support more than one entry in VENDOR, DEVICE, "
                          "SUBVENDOR and SUBDEVICE keywords.\n",
                          (int)major, (int)minor, (int)build);
            return VUD_SYNTAX_ERROR;
        }
        if (*Count < VUD_CONFIG_MAX_IDS) {
            Ids[(*Count)++] = static_cast<uint16_t>(id);
        }
    }
    return 0;
}

// False when the path with the working directory in front does not fit.
bool PrefixedPath(const char *Path, char *Buffer, size_t Size)
{
    return _VudCopyFilePath(Path, Buffer, Size);
}

// The image file check: an empty path passes. Only whether the file is
// there and readable is asked here; a directory, FIFO or device named as an
// image is refused later, when the entry is validated, with the image's
// "Can't open" message.
uint32_t CheckFile(const char *Path)
{
    if (Path[0] == '\0') {
        return 0;
    }
    char path[VUD_CONFIG_PATH_SIZE];
    if (!PrefixedPath(Path, path, sizeof(path)) || !KepIsPathReadable(path)) {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: File does not exist: '%s'\n", Line(), path);
        return VUD_CONFIG_FILE_ERROR;
    }
    return 0;
}

VUD_CONFIG_PHY *FindPhy(VUD_LIST *List, const std::string &Path)
{
    for (VUD_LIST_NODE *node = VudListGetHead(List); node != nullptr; node = VudListGetNext(node)) {
        auto *phy = static_cast<VUD_CONFIG_PHY *>(VudListGetItemData(node));
        if (phy != nullptr && Path == phy->ImagePath) {
            return phy;
        }
    }
    return nullptr;
}

// Appends a new PHY record for a path.
uint32_t AddPhy(VUD_LIST *List, const std::string &Path, uint16_t Family, uint8_t Defined, const uint32_t *Version)
{
    auto *phy = static_cast<VUD_CONFIG_PHY *>(KEP_ALLOCATE(sizeof(VUD_CONFIG_PHY)));
    if (phy == nullptr) {
        VUD_LOG_CALL_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    phy->Id = 0xFFFFFFFFu;
    phy->Family = Family;
    _VudCopyText(phy->ImagePath, sizeof(phy->ImagePath), Path.c_str());
    phy->Defined = Defined;
    if (Version != nullptr) {
        std::memcpy(phy->Version, Version, sizeof(phy->Version));
    }
    uint32_t status = VudListAddItemData(List, phy, sizeof(VUD_CONFIG_PHY));
    KEP_FREE(phy);
    return status == 0 ? 0 : VUD_SYNTAX_ERROR;
}

// A PHY version of five or three dot-separated decimal parts of at most 255.
bool ParsePhyVersion(const char *Text, uint32_t *Version)
{
    uint32_t parts[VUD_CONFIG_PHY_VERSION_PARTS] = {};
    uint32_t count = 5;
    if (_VudParseDottedDecimal(Text, parts, 5) != 0) {
        count = 3;
        if (_VudParseDottedDecimal(Text, parts, 3) != 0) {
            return false;
        }
    }
    for (uint32_t i = 0; i < count; i++) {
        if (parts[i] > 255) {
            return false;
        }
    }
    std::memcpy(Version, parts, sizeof(parts));
    return true;
}

// Exactly Count integers of the form "%i.%i...", each within its field, with
// nothing after them.
bool ParseIntegers(const char *Text, const VUD_NUMBER_RANGE *Ranges, int64_t *Values, uint32_t Count)
{
    return _VudScanDottedNumbers(&Text, 0, Ranges, Count, Values) == 0 && *Text == '\0';
}

// "%d.%d.%d" as scanf reads it (text after the third number is not looked at)
// with each number within its field.
bool ParseThreeDecimals(const char *Text, const VUD_NUMBER_RANGE *Ranges, int64_t *Values)
{
    return _VudScanDottedNumbers(&Text, 10, Ranges, 3, Values) == 0;
}

constexpr VUD_NUMBER_RANGE kThreeBytes[3] = {VUD_BYTE_FIELD, VUD_BYTE_FIELD, VUD_BYTE_FIELD};

}  // namespace

uint32_t _GetVendorId(char **Value, uint32_t, void *)
{
    return _VudGet4PartIdElements(Text(Value), g_configStaging.VendorIds, &g_configStaging.VendorCount, "VENDOR");
}

uint32_t _GetDeviceId(char **Value, uint32_t, void *)
{
    return _VudGet4PartIdElements(Text(Value), g_configStaging.DeviceIds, &g_configStaging.DeviceCount, "DEVICE");
}

uint32_t _GetSubVendorId(char **Value, uint32_t, void *)
{
    return _VudGet4PartIdElements(Text(Value), g_configStaging.SubVendorIds, &g_configStaging.SubVendorCount,
                                  "SUBVENDOR");
}

uint32_t _GetSubDeviceId(char **Value, uint32_t, void *)
{
    return _VudGet4PartIdElements(Text(Value), g_configStaging.SubDeviceIds, &g_configStaging.SubDeviceCount,
                                  "SUBDEVICE");
}

uint32_t _GetReplaces(char **Value, uint32_t, void *)
{
    g_configStaging.ReplacesCount = 0;
    for (const std::string &word : Words(Text(Value))) {
        uint32_t id = 0;
        if (word.size() != 8 || !HexValue(word, &id)) {
            VudLogMessage(VUD_LOG_ERROR, "Config file line %d: Incorrect format of 'REPLACES'.\n", Line());
            return VUD_VALUE_FORMAT_ERROR;
        }
        if (g_configStaging.ReplacesCount < VUD_CONFIG_MAX_REPLACES) {
            g_configStaging.Replaces[g_configStaging.ReplacesCount++] = id;
        }
    }
    return 0;
}

uint32_t _GetEepid(char **Value, uint32_t, void *)
{
    std::string text = Text(Value);
    uint32_t id = 0;
    if (text.size() != 8 || !HexValue(text, &id)) {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: Incorrect format of 'EEPID'.\n", Line());
        return VUD_VALUE_FORMAT_ERROR;
    }
    g_configStaging.ETrackId = id;
    g_configEepidSet = 1;
    return 0;
}

uint32_t _GetGfid(char **Value, uint32_t, void *Destination)
{
    auto *gfid = static_cast<VUD_CONFIG_GFID *>(Destination);
    if (gfid == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *gfid = {};
    gfid->Set = 1;
    std::string text = Text(Value);
    uint32_t group = 0;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('-', start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        uint32_t number = 0;
        if (group >= VUD_CONFIG_GFID_GROUPS || part.empty() || part.size() > 4 ||
            !_VudIsHexDigits(part.c_str(), static_cast<uint16_t>(part.size())) ||
            _VudConvertHexStringToUint32(part.c_str(), &number) != 0) {
            VudLogMessage(VUD_LOG_ERROR, "Config file line %d: GFID value incorrect.\n", Line());
            return VUD_SYNTAX_ERROR;
        }
        gfid->Groups[group++] = static_cast<uint16_t>(number);
        if (end == std::string::npos) {
            return 0;
        }
        start = end + 1;
    }
}

uint32_t _CheckImage(char **Value, uint32_t, void *) { return CheckFile(Text(Value)); }

uint32_t _GetPhyImage(char **Value, uint32_t, void *)
{
    std::vector<std::string> words = Words(Text(Value));
    int64_t family = 0xFFFF;
    if (words.empty() || words.size() > 2 ||
        (words.size() == 2 && _VudParseNumberInRange(words[1].c_str(), 16, 0, 0xFFFF, &family) != 0)) {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: PHY IMAGE value incorrect.\n", Line());
        return VUD_SYNTAX_ERROR;
    }
    uint32_t status = CheckFile(words[0].c_str());
    if (status != 0) {
        return status;
    }
    VUD_CONFIG_PHY *phy = FindPhy(&g_configStaging.PhyList, words[0]);
    if (phy != nullptr) {
        phy->Defined = 1;
        if (words.size() == 2) {
            phy->Family = static_cast<uint16_t>(family);
        }
        return 0;
    }
    return AddPhy(&g_configStaging.PhyList, words[0], static_cast<uint16_t>(family), 1, nullptr);
}

uint32_t _GetPhyVersion(char **Value, uint32_t, void *)
{
    std::vector<std::string> words = Words(Text(Value));
    if (words.empty()) {
        return VUD_CONFIG_FILE_ERROR;
    }
    uint32_t version[VUD_CONFIG_PHY_VERSION_PARTS] = {};
    if (words.size() != 2 || !ParsePhyVersion(words[0].c_str(), version)) {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: Incorrect format of PHY version value.\n", Line());
        return VUD_CONFIG_FILE_ERROR;
    }
    VUD_CONFIG_PHY *phy = FindPhy(&g_configStaging.PhyList, words[1]);
    if (phy != nullptr) {
        std::memcpy(phy->Version, version, sizeof(version));
        return 0;
    }
    return AddPhy(&g_configStaging.PhyList, words[1], 0xFFFF, 0, version);
}

uint32_t _GetPhySectionVersion(char **Value, uint32_t, void *)
{
    uint32_t version[VUD_CONFIG_PHY_VERSION_PARTS] = {};
    if (!ParsePhyVersion(Text(Value), version)) {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: Incorrect format of PHY version value.\n", Line());
        return VUD_CONFIG_FILE_ERROR;
    }
    std::memcpy(g_configPhyStaging.Version, version, sizeof(version));
    return 0;
}

uint32_t _GetIdeepromVersion(char **Value, uint32_t, void *)
{
    const VUD_NUMBER_RANGE ranges[4] = {VUD_INT_FIELD, VUD_INT_FIELD, VUD_INT_FIELD, VUD_INT_FIELD};
    int64_t parts[4] = {};
    if (!ParseIntegers(Text(Value), ranges, parts, 4)) {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: ID EEPROM VERSION value incorrect.\n", Line());
        return VUD_SYNTAX_ERROR;
    }
    for (int i = 0; i < 4; i++) {
        g_configIdEepromStaging.Version[i] = static_cast<uint32_t>(parts[i]);
    }
    return 0;
}

uint32_t _GetCivd(char **Value, uint32_t, void *)
{
    // Bits 31-24, 23-8 and 7-0 of the CIVD.
    const VUD_NUMBER_RANGE ranges[3] = {VUD_BYTE_FIELD, VUD_WORD_FIELD, VUD_BYTE_FIELD};
    int64_t parts[3] = {};
    if (!ParseThreeDecimals(Text(Value), ranges, parts)) {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: Incorrect format of 'CIVD'.\n", Line());
        return VUD_CONFIG_FILE_ERROR;
    }
    g_configStaging.Civd = ((static_cast<uint32_t>(parts[0]) & 0xFFu) << 24) |
                           ((static_cast<uint32_t>(parts[1]) & 0xFFFFu) << 8) |
                           (static_cast<uint32_t>(parts[2]) & 0xFFu);
    return 0;
}

uint32_t _GetOromVersion(char **Value, uint32_t, void *Destination)
{
    auto *bytes = static_cast<uint8_t *>(Destination);
    if (bytes == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    std::string text = Text(Value);
    int64_t parts[3] = {};
    if (text.empty()) {
        std::memset(bytes, 0xFF, 4);
    } else if (text == "NONE") {
        std::memset(bytes, 0, 4);
    } else if (ParseThreeDecimals(text.c_str(), kThreeBytes, parts)) {
        bytes[0] = static_cast<uint8_t>(parts[0]);
        bytes[1] = static_cast<uint8_t>(parts[1]);
        bytes[2] = static_cast<uint8_t>(parts[2]);
        bytes[3] = 0;
    } else {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: Incorrect format of version value.\n", Line());
        return VUD_CONFIG_FILE_ERROR;
    }
    return 0;
}

uint32_t _GetCurrentFamily(char **Value, uint32_t, void *)
{
    int64_t parts[3] = {};
    if (!ParseThreeDecimals(Text(Value), kThreeBytes, parts)) {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: Incorrect format of 'CURRENT FAMILY'.\n", Line());
        return VUD_CONFIG_FILE_ERROR;
    }
    g_configCurrentFamily[0] = static_cast<uint8_t>(parts[0]);
    g_configCurrentFamily[1] = static_cast<uint8_t>(parts[1]);
    g_configCurrentFamily[2] = static_cast<uint8_t>(parts[2]);
    g_configCurrentFamily[3] = 0;
    return 0;
}

uint32_t _GetNetlistVersion(char **Value, uint32_t, void *)
{
    // The fourth number is kept in 16 bits.
    const VUD_NUMBER_RANGE ranges[4] = {VUD_INT_FIELD, VUD_INT_FIELD, VUD_INT_FIELD, VUD_WORD_FIELD};
    int64_t parts[4] = {};
    if (!ParseIntegers(Text(Value), ranges, parts, 4)) {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: NETLIST VERSION value incorrect.\n", Line());
        return VUD_SYNTAX_ERROR;
    }
    g_configStaging.NetlistVersionMajor = static_cast<uint32_t>(parts[0]);
    g_configStaging.NetlistVersionMinor = static_cast<uint32_t>(parts[1]);
    g_configStaging.NetlistVersionBuild = static_cast<uint32_t>(parts[2]);
    g_configStaging.NetlistVersionRevision = static_cast<uint16_t>(parts[3]);
    return 0;
}

uint32_t _GetNetlistType(char **Value, uint32_t, void *)
{
    int64_t type = 0;
    if (!ParseIntegers(Text(Value), &VUD_INT_FIELD, &type, 1)) {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: NETLIST TYPE value incorrect.\n", Line());
        return VUD_SYNTAX_ERROR;
    }
    g_configStaging.NetlistType = static_cast<uint32_t>(type);
    g_configStaging.NetlistTypeSet = 1;
    return 0;
}
