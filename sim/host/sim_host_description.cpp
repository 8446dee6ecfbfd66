// Reading a host description (host.ini) into the host model.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <set>

#include "sim_family.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_ini.h"
#include "sim_spi_flash.h"

namespace {
// Refuses what strtoull alone would let through and leaves *value untouched on failure. Base 0
// picks the radix from the prefix: "16" and "0x10" both give 16, while "010" is octal and gives 8.
// maximum is inclusive.
bool ParseUnsigned(const std::string &text, uint64_t maximum, uint64_t *value)
{
    // strtoull skips leading spaces and accepts a sign, and would turn "-1" into the largest
    // 64-bit value. Demanding a digit first rules out both, and the empty string as well.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    // strtoull sets errno only when the number overflows and leaves it alone on success, so an
    // older error has to be cleared for the test below to mean anything.
    errno = 0;
    char *end = nullptr;
    unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
    // The end pointer catches trailing text: "12k" stops at 'k', and "08" stops at '8' because the
    // leading zero makes it octal.
    if (errno != 0 || *end != '\0' || parsed > maximum) {
        return false;
    }
    *value = parsed;
    return true;
}

// The words are matched exactly, so "Yes" or "on" is a bad value and not a silent false. *value
// keeps its former content when the text is refused.
bool ParseBool(const std::string &text, bool *value)
{
    if (text == "yes" || text == "true" || text == "1") {
        *value = true;
        return true;
    }
    if (text == "no" || text == "false" || text == "0") {
        *value = false;
        return true;
    }
    return false;
}

// True for 1 to maximum characters, each a letter, a digit or one of those in extra. Many keys
// rely on the refusal of the empty string here to reject an empty value.
bool IsName(const std::string &text, const char *extra, size_t maximum)
{
    if (text.empty() || text.size() > maximum) {
        return false;
    }
    for (char c : text) {
        // The cast matters: isalnum is undefined for a negative char, which a byte above 0x7F can
        // be where char is signed.
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::string(extra).find(c) == std::string::npos) {
            return false;
        }
    }
    return true;
}

// The base drivers the simulated host can serve: the native drivers, then the
// legacy ones.
const char *const kKnownDrivers[] = {"dorvn",   "xoln",     "teskn",    "sivon",   "teskn_ens",
                                     "dorvn_ens", "net-xol", "net-tesk", "net-dorv", "net-sivo"};

// Exact, case-sensitive comparison. The own kernel access driver is not in the table, so callers
// that also accept it compare with SIM_OWN_DRIVER_MODULE themselves.
bool IsKnownDriver(const std::string &name)
{
    for (const char *known : kKnownDrivers) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

// Builds the text from the table that IsKnownDriver searches, so the error messages stay in step
// when a driver is added.
std::string KnownDriverList(void)
{
    std::string list;
    for (const char *known : kKnownDrivers) {
        list += std::string(list.empty() ? "" : ", ") + known;
    }
    return list;
}

std::string LineText(int line) { return "line " + std::to_string(line) + ": "; }

// Why an adapter of a family whose emulator models no flash modules cannot
// carry flash_modules.
const char *const kNoFlashModules = "flash modules are for Q70 and Q71 with a flash";

// "ssss:bb:dd.f" in hexadecimal.
bool ParseLocation(const std::string &text, SimAdapter *adapter)
{
    // The results go into locals first, so a refused location leaves the adapter as it was.
    // "0000:03:00.1" gives segment 0, bus 3, device 0, function 1.
    unsigned segment = 0, bus = 0, device = 0, function = 0;
    char tail = 0;
    // sscanf takes fewer digits than the widths allow, so the length of 12 and the fixed places of
    // the separators are what force the zero-padded form. Device and function are held to the 5
    // and 3 bits PCI gives them.
    if (text.size() != 12 || std::sscanf(text.c_str(), "%4x:%2x:%2x.%1x%c", &segment, &bus, &device, &function, &tail) != 4 ||
        text[4] != ':' || text[7] != ':' || text[10] != '.' || device > 31 || function > 7) {
        return false;
    }
    adapter->segment = static_cast<uint16_t>(segment);
    adapter->bus = static_cast<uint8_t>(bus);
    adapter->device = static_cast<uint8_t>(device);
    adapter->function = static_cast<uint8_t>(function);
    return true;
}

// Takes the upper bound from the field's own type, so a value that does not fit is refused and
// never truncated: 256 fails for a uint8_t. T must be unsigned, since for a signed type the bound
// would turn into the largest 64-bit number. Signed fields such as phyI2cPort go through an
// unsigned local for this reason.
template <typename T> bool SetNumber(const std::string &value, T *field)
{
    uint64_t parsed = 0;
    // ~T(0) is promoted to int for the narrow types, so it is cast back to T before it is widened.
    // For uint8_t that makes -1 into 255.
    if (!ParseUnsigned(value, static_cast<uint64_t>(static_cast<T>(~T(0))), &parsed)) {
        return false;
    }
    *field = static_cast<T>(parsed);
    return true;
}

// The item of a comma-separated list from start up to comma (or the end), without the spaces
// around it.
std::string ListItem(const std::string &value, size_t start, size_t comma)
{
    // In "good@100, open@35" the second item has start 9 and no comma, which gives " open@35"
    // before trimming. start may equal the length, as after a trailing comma, and then yields an
    // empty item; a larger start would make substr throw.
    std::string item = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    while (!item.empty() && item.front() == ' ') {
        item.erase(0, 1);
    }
    while (!item.empty() && item.back() == ' ') {
        item.pop_back();
    }
    return item;
}

// A list of cage part numbers ("0x11, 0x13"), or "none".
// "key=value, key=value": each key through Key, each value a number of
// at most 16 bits.
template <typename K>
bool ParsePairs(const std::string &value, std::map<K, uint16_t> *pairs, bool (*Key)(const std::string &, K *),
                uint16_t limit)
{
    // The map is emptied first, so a key given again replaces the earlier list and does not add to
    // it. On failure it holds the pairs read up to the bad one.
    pairs->clear();
    size_t start = 0;
    // The comparison includes the length itself, so an empty value or a trailing comma yields one
    // more, empty item, which fails for want of '='. Ending the loop earlier would let "1=2,"
    // pass.
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        const std::string item = ListItem(value, start, comma);
        const size_t equals = item.find('=');
        K key{};
        uint16_t number = 0;
        // Key decides which keys are valid, and limit narrows the 16-bit value further where a
        // caller needs it. Spaces around '=' are allowed because both halves go through ListItem.
        // When a key repeats inside the list, the last value wins.
        if (equals == std::string::npos || !Key(ListItem(item, 0, equals), &key) ||
            !SetNumber(ListItem(item, equals + 1, std::string::npos), &number) || number > limit) {
            return false;
        }
        (*pairs)[key] = number;
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return true;
}

// Gives SetNumber the plain function type ParsePairs expects; offsets run from 0 to 255.
bool ModuleByteKey(const std::string &text, uint8_t *offset) { return SetNumber(text, offset); }

// "device.register", both numbers (device below 32).
bool PhyRegisterKey(const std::string &text, uint32_t *key)
{
    // Packs the pair the way SimAdapter::phyRegisters is keyed: "30.0x8000" becomes 30 << 16 |
    // 0x8000, which is 0x1E8000. Both halves may be decimal or hexadecimal, as SetNumber reads
    // them.
    const size_t dot = text.find('.');
    uint8_t device = 0;
    uint16_t reg = 0;
    if (dot == std::string::npos || !SetNumber(text.substr(0, dot), &device) || device > 31 ||
        !SetNumber(text.substr(dot + 1), &reg)) {
        return false;
    }
    *key = static_cast<uint32_t>(device) << 16 | reg;
    return true;
}

bool ParseModuleBytes(const std::string &value, std::map<uint8_t, uint8_t> *bytes)
{
    // ParsePairs stores 16-bit values, so the bytes pass through a temporary map. The limit of
    // 0xFF given to it is what keeps the narrowing below from losing bits. *bytes is replaced only
    // once the whole list is good.
    std::map<uint8_t, uint16_t> pairs;
    if (!ParsePairs<uint8_t>(value, &pairs, ModuleByteKey, 0xFF)) {
        return false;
    }
    bytes->clear();
    for (const auto &[offset, number] : pairs) {
        (*bytes)[offset] = static_cast<uint8_t>(number);
    }
    return true;
}

// "none" is the one way to describe a board without cages; an empty value fails. The position in
// the list is the cage's index, so the order must be kept.
bool ParseCages(const std::string &value, std::vector<uint8_t> *cages)
{
    cages->clear();
    if (value == "none") {
        return true;
    }
    size_t start = 0;
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        const std::string item = ListItem(value, start, comma);
        uint8_t part = 0;
        // The size is tested before the append, so eight cages are accepted and a ninth item is
        // refused. An empty item fails in SetNumber.
        if (!SetNumber(item, &part) || cages->size() == 8) {
            return false;
        }
        cages->push_back(part);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return !cages->empty();
}

// "xx:xx:xx:xx:xx:xx" in hexadecimal.
bool ParseMac(const std::string &text, std::vector<uint8_t> *mac)
{
    // The exact length makes the fixed offsets below valid: byte i has its digits at 3 * i and 3 *
    // i + 1, and its colon at 3 * i + 2 for all but the last byte.
    if (text.size() != 17) {
        return false;
    }
    mac->clear();
    for (size_t i = 0; i < 6; i++) {
        const std::string pair = text.substr(3 * i, 2);
        // Both digits are checked by hand because strtoul would also take a space or a sign in the
        // first place and stop quietly at a bad second one.
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])) ||
            (i < 5 && text[3 * i + 2] != ':')) {
            return false;
        }
        mac->push_back(static_cast<uint8_t>(std::strtoul(pair.c_str(), nullptr, 16)));
    }
    return true;
}

// The MAC addresses of an adapter's ports 0, 1, ...: one address, or up to
// eight separated by commas.
bool ParseMacList(const std::string &value, std::vector<std::vector<uint8_t>> *macs)
{
    constexpr size_t kMostPorts = 8;
    macs->clear();
    size_t start = 0;
    while (true) {
        size_t comma = value.find(',', start);
        const std::string item = ListItem(value, start, comma);
        std::vector<uint8_t> mac;
        // Eight addresses are taken and a ninth is refused. An empty item, as a trailing comma
        // leaves, fails in ParseMac, so the list never ends up empty on success.
        if (!ParseMac(item, &mac) || macs->size() == kMostPorts) {
            return false;
        }
        macs->push_back(mac);
        if (comma == std::string::npos) {
            return true;
        }
        start = comma + 1;
    }
}

// A PBA: "0x" and up to eight hexadecimal digits (the legacy number), or a
// string of up to 20 letters, digits and '-'.
bool IsPba(const std::string &value)
{
    // A value that starts with "0x" is judged as a number only: "0xG1" is refused and not taken as
    // a string, and "0x" alone fails the length test.
    if (value.rfind("0x", 0) == 0) {
        uint64_t number = 0;
        return value.size() > 2 && ParseUnsigned(value, 0xFFFFFFFFu, &number);
    }
    return IsName(value, "-", 20);
}

// A file of the host: letters, digits, '.', '_', '-' and '/', no "..".
bool IsHostFileName(const std::string &text)
{
    // The pair of dots is refused wherever it stands, so a name such as "a..b" fails as well as a
    // step to the parent directory.
    return IsName(text, "._-/", 255) && text.find("..") == std::string::npos;
}

// One key of an [adapter] section; false for a bad value or unknown key.
// One pair of a cable: "good@100", "open@35", "short@12" or "mismatch@40"
// (meters 0-255).
bool ParseCablePair(const std::string &item, SimCablePair *pair)
{
    // The distance is mandatory for every state, a good pair included, where it is the cable's
    // length. "open@35" gives an open pair with its fault 35 meters away.
    const size_t at = item.find('@');
    if (at == std::string::npos) {
        return false;
    }
    const std::string state = ListItem(item, 0, at);
    if (state == "good") {
        pair->state = SIM_CABLE_GOOD;
    } else if (state == "open") {
        pair->state = SIM_CABLE_OPEN;
    } else if (state == "short") {
        pair->state = SIM_CABLE_SHORT;
    } else if (state == "mismatch") {
        pair->state = SIM_CABLE_MISMATCH;
    } else {
        return false;
    }
    // The number is stored before its range is checked, so *pair is meaningful only when true is
    // returned.
    return SetNumber(ListItem(item, at + 1, std::string::npos), &pair->meters) &&
           pair->meters <= SIM_CABLE_MAX_METERS;
}

// The cable: one pair description for all four pairs, or four of them
// (pairs A to D) separated by commas.
bool ParseCable(const std::string &value, SimCablePair (&cable)[SIM_CABLE_PAIRS])
{
    // The items are collected before any is parsed, because their number decides what they mean.
    // Two or three items are refused, since they would leave open which pairs they describe.
    std::vector<std::string> items;
    size_t start = 0;
    while (true) {
        const size_t comma = value.find(',', start);
        items.push_back(ListItem(value, start, comma));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    if (items.size() != 1 && items.size() != SIM_CABLE_PAIRS) {
        return false;
    }
    for (uint32_t pair = 0; pair < SIM_CABLE_PAIRS; pair++) {
        // A single item is read again for each pair, so "good@80" sets all four alike, whereas
        // "good@80, open@35, good@80, good@80" opens pair B only.
        if (!ParseCablePair(items[items.size() == 1 ? 0 : pair], &cable[pair])) {
            return false;
        }
    }
    return true;
}

// Handles one key of an [adapter] section. *known tells the two failures apart: false with *known
// set is a bad value, false with it clear an unknown key. Values are checked here one by one; what
// depends on other keys, the family above all, waits for ReadAdapterSection, because the keys may
// come in any order. A field may already hold a refused value, so the adapter must be dropped on
// failure.
bool SetAdapterKey(SimAdapter *a, const std::string &key, const std::string &value, bool *known)
{
    *known = true;
    if (key == "location") return ParseLocation(value, a);
    if (key == "vendor") return SetNumber(value, &a->vendorId);
    if (key == "device") return SetNumber(value, &a->deviceId);
    if (key == "subsystem_vendor") return SetNumber(value, &a->subsystemVendorId);
    if (key == "subsystem") return SetNumber(value, &a->subsystemId);
    if (key == "revision") return SetNumber(value, &a->revision);
    // The upper limit is 64 MiB. Zero is refused, so an adapter has some NVM whenever the key is
    // given.
    if (key == "nvm_size") return SetNumber(value, &a->nvmSize) && a->nvmSize > 0 && a->nvmSize <= 0x4000000;
    if (key == "bar0") return SetNumber(value, &a->bar0);
    if (key == "flash_jedec") return SetNumber(value, &a->flashJedec) && a->flashJedec <= 0xFFFFFF;
    if (key == "flash_legacy_id") return SetNumber(value, &a->flashLegacyId);
    if (key == "bar0_64") return ParseBool(value, &a->bar0Is64);
    if (key == "interrupt_line") return SetNumber(value, &a->interruptLine);
    if (key == "serial") return SetNumber(value, &a->serialNumber);
    if (key == "proc_listed") return ParseBool(value, &a->procListed);
    if (key == "esxcli_listed") return ParseBool(value, &a->esxcliListed);
    if (key == "link") {
        a->linkStatus = value;
        return IsName(value, "", 16);
    }
    if (key == "loopback_plug") return ParseBool(value, &a->loopbackPlug);
    if (key == "cable_to") {
        a->cablePeer = value;
        return IsName(value, "_", 31);
    }
    if (key == "link_speed") {
        a->linkSpeed = value;
        return value == "10g" || value == "5g" || value == "2.5g" || value == "1g" || value == "100m" ||
               value == "10m";
    }
    if (key == "phy_types") return SetNumber(value, &a->phyTypes) && a->phyTypes != 0;
    // Only the shape of the name is checked here. ReadAdapterSection compares it with the known
    // drivers afterwards, so that its message can list them. legacy follows from the prefix and
    // later sets the default of proc_listed.
    if (key == "driver") {
        a->driver = value;
        a->legacy = value.rfind("net-", 0) == 0;
        return IsName(value, "_-", 31);
    }
    if (key == "vmnic") {
        a->vmnic = value;
        return IsName(value, "_", 15);
    }
    if (key == "driver_version") {
        a->driverVersion = value;
        return IsName(value, "._-", 30);
    }
    if (key == "external_phy") {
        a->externalPhy = value;
        return value == "nvr" || value == "cortina" || value == "cortina_i2c" || value == "qeb" || value == "mrvl" ||
               value == "bcm" || value == "mdio";
    }
    if (key == "phy_registers") {
        return ParsePairs<uint32_t>(value, &a->phyRegisters, PhyRegisterKey, 0xFFFF);
    }
    if (key == "module_eeprom") {
        a->moduleEeprom = value;
        return SimFamilyModuleEepromKnown(value);
    }
    if (key == "module_oui") return SetNumber(value, &a->moduleOui) && a->moduleOui <= 0xFFFFFF;
    if (key == "module_bytes") return ParseModuleBytes(value, &a->moduleBytes);
    if (key == "phy_address") return SetNumber(value, &a->phyAddress) && a->phyAddress <= 0xFF;
    if (key == "phy_id") return SetNumber(value, &a->phyId);
    if (key == "media") {
        a->media = value;
        return value == "copper" || value == "fiber" || value == "serdes" || value == "sgmii" || value == "da";
    }
    if (key == "sfp") {
        a->sfp = value;
        return value == "none" || value == "sx" || value == "lx" || value == "t" || value == "fx";
    }
    if (key == "module_identifier") return SetNumber(value, &a->moduleIdentifier) && a->moduleIdentifier <= 0xFF;
    if (key == "phy_flash_id") return SetNumber(value, &a->phyFlashId) && a->phyFlashId <= 0xFFFFFF;
    if (key == "phy_firmware") return SetNumber(value, &a->phyFirmware);
    if (key == "phy_id_eeprom") return ParseBool(value, &a->phyIdEeprom);
    if (key == "cgu") return ParseBool(value, &a->cgu);
    if (key == "lan_queues") return SetNumber(value, &a->lanQueues) && a->lanQueues <= 64;
    if (key == "virtual_functions") return SetNumber(value, &a->virtualFunctions) && a->virtualFunctions <= 64;
    if (key == "gps") {
        a->gps = value;
        return value == "none" || value == "present" || value == "unplugged";
    }
    if (key == "phy_i2c_port" || key == "phy_id_nvm_port") {
        // The fields are signed because -1 stands for none, so the port is read into an unsigned
        // local first. "-1" cannot be written in the description; leaving the key out says the
        // same.
        uint32_t port = 0;
        if (!SetNumber(value, &port) || port > 3) {
            return false;
        }
        (key == "phy_i2c_port" ? a->phyI2cPort : a->phyIdNvmPort) = static_cast<int32_t>(port);
        return true;
    }
    if (key == "min_srev") return SetNumber(value, &a->minSrev);
    // For this and the other two-word keys below, the flag is set from one word and the return
    // value then checks that the text was one of the two. Without that check a misspelt word would
    // pass as the other choice.
    if (key == "srev_location") {
        a->srevInFuses = value == "fuses";
        return value == "fuses" || value == "nvm";
    }
    if (key == "rot_revocation") return ParseBool(value, &a->rotRevocation);
    if (key == "orom_combo") return ParseBool(value, &a->oromCombo);
    if (key == "orom_recovery_update") return ParseBool(value, &a->oromRecoveryUpdate);
    if (key == "full_debug_dump") return ParseBool(value, &a->fullDebugDump);
    if (key == "cages") return ParseCages(value, &a->cages);
    if (key == "board_power_limit") return SetNumber(value, &a->boardPowerLimit);
    if (key == "tx_balancing") {
        a->txBalancing = value;
        return value == "enabled" || value == "disabled" || value == "absent";
    }
    if (key == "tx_sched_topology") return ParseBool(value, &a->txSchedTopology);
    if (key == "dcb") return ParseBool(value, &a->dcb);
    if (key == "dcbx_status") return SetNumber(value, &a->dcbxStatus) && a->dcbxStatus <= 7;
    if (key == "dcbx_mode") {
        a->dcbxMode = value;
        return value == "ieee" || value == "cee";
    }
    if (key == "lldp_peer") return ParseBool(value, &a->lldpPeer);
    if (key == "sched_layers") return SetNumber(value, &a->schedLayers) && a->schedLayers >= 5 && a->schedLayers <= 9;
    if (key == "qsfp_link_modes") return ParseBool(value, &a->qsfpLinkModes);
    if (key == "flash_window") return ParseBool(value, &a->flashWindow);
    if (key == "read_only_seed") return SetNumber(value, &a->readOnlySeed);
    if (key == "kept_words_seed") return SetNumber(value, &a->keptWordsSeed);
    if (key == "dead_window") return ParseBool(value, &a->deadWindow);
    if (key == "register_write_log") return ParseBool(value, &a->registerWriteLog);
    if (key == "cable") return ParseCable(value, a->cable);
    // The NVM words of the families with a serial EEPROM or a Shadow RAM;
    // what a family cannot carry is refused when the adapter is loaded.
    if (key == "eeprom") {
        a->eepromKind = value;
        return value == "spi" || value == "microwire" || value == "none" || value == "flash";
    }
    if (key == "eeprom_words") return SetNumber(value, &a->eepromWords) && a->eepromWords != 0;
    if (key == "eeprom_address_bits") return SetNumber(value, &a->eepromAddressBits) && a->eepromAddressBits != 0;
    if (key == "eeprom_page") return SetNumber(value, &a->eepromPageBytes) && a->eepromPageBytes != 0;
    // At most one second per write.
    if (key == "eeprom_write_us") {
        return SetNumber(value, &a->eepromWriteMicroseconds) && a->eepromWriteMicroseconds <= 1000000;
    }
    if (key == "eeprom_image") {
        a->eepromImage = value;
        return IsHostFileName(value);
    }
    if (key == "mac_address") return ParseMacList(value, &a->macAddresses);
    if (key == "eeprom_pba") {
        a->eepromPba = value;
        return IsPba(value);
    }
    if (key == "eeprom_version") return SetNumber(value, &a->eepromVersion);
    if (key == "eeprom_etrack") return SetNumber(value, &a->eepromEtrack);
    if (key == "eeprom_checksum") {
        a->eepromChecksumBroken = value == "broken";
        return value == "valid" || value == "broken";
    }
    if (key == "eeprom_valid") return ParseBool(value, &a->eepromValid);
    if (key == "flash_present") {
        a->flashPresent = value;
        return value == "yes" || value == "no";
    }
    if (key == "flash_modules") return ParseBool(value, &a->flashModules);
    if (key == "flash_access") {
        a->flashAccessDisabled = value == "disabled";
        return value == "enabled" || value == "disabled";
    }
    if (key == "update_behavior") return SetNumber(value, &a->updateBehavior);
    if (key == "srev_opt_in") return ParseBool(value, &a->srevOptIn);
    if (key == "fw_mode") return SetNumber(value, &a->fwMode) && a->fwMode <= 7;
    if (key == "fw_valid") return ParseBool(value, &a->fwValid);
    if (key == "flash_blank") {
        // "global" implies blank, so both flags are set; the assignment in the conditional also
        // supplies the true result. "yes" and "no" set flashBlank alone and leave the global flag
        // clear.
        a->flashGlobalBlank = value == "global";
        return a->flashGlobalBlank ? (a->flashBlank = true) : ParseBool(value, &a->flashBlank);
    }
    if (key == "power_state") {
        a->powerState = value == "d3" ? 3 : 0;
        return value == "d0" || value == "d3";
    }
    if (key == "sr_commit") {
        a->srCommitAlternates = value == "alternate";
        return value == "alternate" || value == "in_place";
    }
    if (key == "bank_reset") {
        a->bankResetPcie = value == "pcie";
        return value == "pcie" || value == "power_on";
    }
    if (key == "siov") {
        a->siov = value;
        return value == "enabled" || value == "disabled" || value == "absent";
    }
    // "test" is accepted without a row in the family table, while other names need one. The family
    // stays empty when the key is missing.
    if (key == "family") {
        a->family = value;
        return value == "test" || SimFamilyFind(value.c_str()) != nullptr;
    }
    *known = false;
    return false;
}

bool ReadHostSection(const SimIniSection &section, SimHost *host, std::string *error)
{
    for (size_t index = 0; index < section.entries.size(); index++) {
        const auto &[key, value] = section.entries[index];
        std::string where = LineText(section.entryLines[index]);
        bool good = false;
        // 1 to 63 characters.
        if (key == "sysname") {
            host->sysname = value;
            good = !value.empty() && value.size() < 64;
        } else if (key == "uid") {
            // uidOverridden records that a uid was given at all, as 0 is both the default and a
            // valid uid.
            good = SetNumber(value, &host->uid);
            host->uidOverridden = good;
        } else if (key == "virtual_clock") {
            good = ParseBool(value, &host->virtualClock);
        } else if (key == "mcfg") {
            good = ParseBool(value, &host->mcfg);
        } else if (key == "drivers") {
            good = true;
            std::string word;
            // The added comma ends the last word, so it needs no handling of its own after the
            // loop. Commas and spaces both separate, runs of them are skipped, and an empty value
            // means no extra drivers.
            for (char c : value + ",") {
                if (c == ',' || c == ' ') {
                    if (!word.empty()) {
                        // One unknown name spoils the whole value, since good stays false once it
                        // has fallen. The word is still appended, which does no harm as the parse
                        // then fails.
                        good = good && (IsKnownDriver(word) || word == SIM_OWN_DRIVER_MODULE);
                        host->extraDrivers.push_back(word);
                    }
                    word.clear();
                } else {
                    word += c;
                }
            }
        } else {
            *error = where + "[host] has no key '" + key + "'";
            return false;
        }
        if (!good) {
            *error = where + "bad value '" + value + "' for [host] " + key;
            return false;
        }
    }
    return true;
}

// Reads one section in a fixed order: defaults from the adapter's position, the keys, values the
// family supplies, the checks that need several keys, and last the identifiers derived from the
// location. index is the number of adapters already read.
bool ReadAdapterSection(const SimIniSection &section, size_t index, SimAdapter *adapter, std::string *error)
{
    std::string header = "[adapter " + section.name + "]";
    std::string where = LineText(section.line) + header;
    if (!IsName(section.name, "_", 31)) {
        *error = where + " needs a name of letters, digits and '_'";
        return false;
    }
    adapter->name = section.name;
    // Defaults by position, set before the keys so that a given vmnic or bar0 overrides them. The
    // third adapter, index 2, becomes vmnic2 with its BAR at 0xF2000000, each window lying 16 MiB
    // after the one before.
    adapter->vmnic = "vmnic" + std::to_string(index);
    adapter->bar0 = 0xF0000000ull + 0x1000000ull * index;
    bool procGiven = false;
    int flashLine = 0;
    // Within this loop index counts the section's entries and hides the parameter, so whatever
    // depends on the adapter's position has to be set before it.
    for (size_t index = 0; index < section.entries.size(); index++) {
        const auto &[key, value] = section.entries[index];
        std::string at = LineText(section.entryLines[index]) + header;
        bool known = false;
        if (!SetAdapterKey(adapter, key, value, &known)) {
            *error = at + (known ? " has a bad value '" + value + "' for " + key : " has no key '" + key + "'");
            return false;
        }
        if (key == "driver" && !IsKnownDriver(value)) {
            *error = at + " has an unknown driver '" + value + "' (known: " + KnownDriverList() + ")";
            return false;
        }
        // Remembers that the key was present, because an explicit "no" looks the same as the
        // field's initial false.
        procGiven = procGiven || key == "proc_listed";
        if (key == "flash_jedec" || key == "flash_legacy_id") {
            // Serves as a flag and as the line for the error below; 0 means no flash chip was
            // described. With both keys given, the later one's line is reported.
            flashLine = section.entryLines[index];
        }
    }
    // What the family's emulator says of its keys (its row, sim_family.h).
    const std::string &family = adapter->family;
    // A flash chip without nvm_size: the flash the family's generation carries.
    const auto chipNvmSize = SimFamilyEntry(family, &SimFamilyModel::flashChipNvmSize);
    // The family's size is used only when nvm_size is absent from the section, so a given size is
    // never replaced. A result of 0 means the family has none to offer, and the default stays.
    if (chipNvmSize != nullptr && flashLine != 0 && SimIniGet(section, "nvm_size") == nullptr &&
        chipNvmSize(*adapter) != 0) {
        adapter->nvmSize = chipNvmSize(*adapter);
    }
    // This has to follow the step above: the plain default of 0x10000 is below the bound, so a
    // chip without nvm_size passes only if the family supplied a larger size.
    if (flashLine != 0 && adapter->nvmSize <= SIM_FLASH_NVM_BASE) {
        *error = LineText(flashLine) + header + " has a flash chip, which needs an nvm_size above 0x20000";
        return false;
    }
    // The family's hook gets the adapter to change and the section to see which keys were given.
    // It runs before the remaining checks, which therefore judge the adapter as the hook leaves
    // it.
    const auto complete = SimFamilyEntry(family, &SimFamilyModel::completeAdapter);
    if (complete != nullptr && !complete(adapter, section, where, error)) {
        return false;
    }
    // The section is asked and not the fields, because a missing key cannot be told from a given
    // zero: location 0000:00:00.0 equals the initial values.
    for (const char *required : {"location", "device", "driver"}) {
        if (SimIniGet(section, required) == nullptr) {
            *error = where + " needs " + required;
            return false;
        }
    }
    // This can be decided only after the loop, since driver, which sets legacy, may come after any
    // other key.
    if (!procGiven) {
        adapter->procListed = adapter->legacy;
    }
    if (!SimFamilyEntry(family, &SimFamilyModel::takesFlashPresent) && !adapter->flashPresent.empty()) {
        *error = where + " is of family " + adapter->family + ", which takes no flash_present (1g Q70 and Q71 only)";
        return false;
    }
    // Only "disabled" is refused: "enabled" is the default and leaves no trace in the adapter, so
    // it passes for any family.
    if (!SimFamilyEntry(family, &SimFamilyModel::takesFlashPresent) && adapter->flashAccessDisabled) {
        *error = where + " is of family " + adapter->family + ", which takes no flash_access (1g Q70 and Q71 only)";
        return false;
    }
    std::string why;
    const auto takesVirtualFunctions = SimFamilyEntry(family, &SimFamilyModel::takesVirtualFunctions);
    // A family without the hook takes no virtual functions. If the hook refuses, its reason goes
    // into the message; the general text serves when there is no hook or it gave none. A count of
    // 0 needs no support and is not checked.
    if (adapter->virtualFunctions != 0 &&
        (takesVirtualFunctions == nullptr || !takesVirtualFunctions(*adapter, &why))) {
        *error = where + (why.empty() ? " is not a 10g J23, J46 or J63 adapter, which alone takes virtual_functions" : why);
        return false;
    }
    const auto takesBlankFlash = SimFamilyEntry(family, &SimFamilyModel::takesBlankFlash);
    if (adapter->flashBlank && (takesBlankFlash == nullptr || !takesBlankFlash(*adapter))) {
        *error = where + " is not a J63 adapter, which alone takes flash_blank";
        return false;
    }
    if (adapter->flashModules) {
        // The check returns its reason as text, empty meaning accepted. A family without one is
        // refused with the fixed reason.
        const auto check = SimFamilyEntry(family, &SimFamilyModel::flashModulesCheck);
        why = check != nullptr ? check(*adapter) : kNoFlashModules;
        if (!why.empty()) {
            *error = where + " cannot carry flash_modules: " + why;
            return false;
        }
    }
    // Here a missing hook means no objection, the opposite of the optional features above:
    // nvmCheck looks at the adapter in every case, not only when a certain key asked for
    // something.
    const auto nvmCheck = SimFamilyEntry(family, &SimFamilyModel::nvmCheck);
    why = nvmCheck != nullptr ? nvmCheck(*adapter) : std::string();
    if (!why.empty()) {
        *error = where + " has an EEPROM it cannot carry: " + why;
        return false;
    }
    // Device in the low five bits and function in the three above them: device 2, function 1 gives
    // 2 | 1 << 5 = 0x22.
    uint64_t devfn = static_cast<uint64_t>(adapter->device) | (static_cast<uint64_t>(adapter->function) << 5);
    // The section is asked so that a given serial of 0 is kept. Bus 3, device 0, function 1 yields
    // 0x00A0C9FFFF000320.
    if (SimIniGet(section, "serial") == nullptr) {
        adapter->serialNumber = 0x00A0C9FFFF000000ull | (static_cast<uint64_t>(adapter->bus) << 8) | devfn;
    }
    // Not configurable. The handle is built from segment, bus, device and function, so it is
    // distinct for each adapter once CheckUnique has accepted the locations. 0000:03:00.1 gives
    // 0x4B00000320.
    adapter->deviceHandle = 0x4B00000000ull | (static_cast<uint64_t>(adapter->segment) << 16) |
                            (static_cast<uint64_t>(adapter->bus) << 8) | devfn;
    return true;
}

// Adapter i was described by the section header on line headerLines[i].
bool CheckUnique(const SimHost &host, const std::vector<int> &headerLines, std::string *error)
{
    // The generated vmnic names take part too: if the first adapter is given vmnic1 and the second
    // keeps its default, the second is reported.
    std::set<std::string> names, vmnics, locations;
    for (size_t index = 0; index < host.adapters.size(); index++) {
        const SimAdapter &a = host.adapters[index];
        // The numbers are decimal here, unlike in the description; the text serves only for
        // comparison and is not shown.
        std::string location = std::to_string(a.segment) + ":" + std::to_string(a.bus) + ":" +
                               std::to_string(a.device) + "." + std::to_string(a.function);
        if (!names.insert(a.name).second || !vmnics.insert(a.vmnic).second || !locations.insert(location).second) {
            *error = LineText(headerLines[index]) + "adapter " + a.name +
                     " repeats the name, vmnic or location of another adapter";
            return false;
        }
    }
    return true;
}

// The cables: each names another adapter of the host, which names this one
// or nothing (it is then given this one); an adapter is at one end of one
// cable at most.
bool JoinCables(SimHost *host, const std::vector<int> &headerLines, std::string *error)
{
    // Joins in description order. If a names b and b names nothing, b is given a, and b's own turn
    // then finds a consistent pair. If c also names b, it is refused, because b's cable already
    // goes to a. The message carries the line of the adapter whose turn finds the conflict.
    for (size_t index = 0; index < host->adapters.size(); index++) {
        SimAdapter &a = host->adapters[index];
        if (a.cablePeer.empty()) {
            continue;
        }
        SimAdapter *peer = nullptr;
        // The names are unique by now, since CheckUnique runs first, so at most one adapter
        // matches. The pointer stays valid because the vector does not change size here.
        for (SimAdapter &other : host->adapters) {
            peer = other.name == a.cablePeer ? &other : peer;
        }
        std::string why;
        if (peer == nullptr) {
            why = " has a cable to '" + a.cablePeer + "', which is no adapter of the host";
        } else if (peer == &a) {
            why = " has a cable to itself";
        } else if (!peer->cablePeer.empty() && peer->cablePeer != a.name) {
            why = " has a cable to '" + a.cablePeer + "', whose cable goes to '" + peer->cablePeer + "'";
        }
        if (!why.empty()) {
            *error = LineText(headerLines[index]) + "adapter " + a.name + why;
            return false;
        }
        // Makes the link mutual. When the peer already named this adapter, the assignment changes
        // nothing.
        peer->cablePeer = a.name;
    }
    return true;
}

// Only for the list in the "unknown fault" message. The switches themselves are recognised by the
// comparisons in SimHostCheckFault, so a new one has to be added in both places.
const char *const kAdapterFaults[] = {"nvm_busy", "nvm_busy_errno", "nvm_reconfiguring", "register_read_fail",
                                      "stuck_register_bit",
                                      "nvm_write_fail_chunk", "phy_busy", "flash_busy", "flsw_busy", "flsw_reject"};
} // namespace

bool SimHostCheckFault(const SimHost &host, const std::string &name, const std::string &value, std::string *error)
{
    // The first dot splits the name, so "file.host.ini" has the scope "file" and the file name
    // "host.ini". Adapter names cannot contain a dot, which keeps their switches unambiguous.
    // Without a dot the whole name is the scope and the fault is empty.
    size_t dot = name.find('.');
    std::string scope = name.substr(0, dot);
    std::string fault = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    uint64_t number = 0;
    // The fixed scopes are tried before the adapters, so "driver", "file", "kill" and "rename"
    // keep their meaning even if an adapter has such a name.
    if (scope == "driver") {
        if (!IsName(fault, "_-", 31) || (value != "loaded" && value != "unloaded")) {
            *error = "fault " + name + ": expected driver.<driver> = loaded|unloaded";
            return false;
        }
        if (!IsKnownDriver(fault) && fault != SIM_OWN_DRIVER_MODULE) {
            *error = "fault " + name + ": unknown driver '" + fault + "' (known: " + KnownDriverList() + ", " +
                     SIM_OWN_DRIVER_MODULE + ")";
            return false;
        }
        return true;
    }
    if (scope == "file" || scope == "kill") {
        // file.<name> = N: the Nth write to a file of that name fails as on a full disk;
        // kill.<name> = N: the process is killed once the Nth write to it landed
        if (!IsName(fault, "._-", 255) || fault == "." || fault == ".." || !ParseUnsigned(value, 1000000, &number) ||
            number == 0) {
            *error = "fault " + name + ": expected " + scope + ".<file name> = <write that " +
                     (scope == "file" ? "fails" : "kills") + ", from 1>";
            return false;
        }
        return true;
    }
    if (scope == "rename") {
        // rename.<name> = before|after: the process is killed at a rename onto a file of that name
        if (!IsName(fault, "._-", 255) || fault == "." || fault == ".." || (value != "before" && value != "after")) {
            *error = "fault " + name + ": expected rename.<file name> = before|after";
            return false;
        }
        return true;
    }
    const SimAdapter *adapter = nullptr;
    for (const auto &candidate : host.adapters) {
        if (candidate.name == scope) {
            adapter = &candidate;
        }
    }
    if (adapter == nullptr) {
        *error = "fault " + name + ": no adapter '" + scope + "'";
        return false;
    }
    // An adapter without external_phy has no such PHY to be busy, so the switch is refused here
    // and not silently left without effect.
    if (fault == "phy_busy" && adapter->externalPhy.empty()) {
        *error = "fault " + name + ": adapter '" + scope + "' has no external PHY";
        return false;
    }
    bool good = false;
    // Either "always" or a count up to a million; 0 is accepted.
    if (fault == "nvm_busy" || fault == "nvm_reconfiguring" || fault == "phy_busy" || fault == "flash_busy" ||
        fault == "flsw_busy") {
        good = value == "always" || ParseUnsigned(value, 1000000, &number);
    } else if (fault == "flsw_reject") {
        good = value == "yes";
    } else if (fault == "nvm_busy_errno") {
        // Compared as text, so these two decimal spellings are the only ones accepted; "0x10" is
        // refused.
        good = value == "11" || value == "16";
    } else if (fault == "register_read_fail") {
        good = value == "all" || ParseUnsigned(value, 0xFFFFFFFFull, &number);
    } else if (fault == "stuck_register_bit") {
        good = ParseUnsigned(value, 0xFFFFFFFFull, &number) && number != 0;
    } else if (fault == "nvm_write_fail_chunk") {
        // Counted from 1, so 0 is refused.
        good = ParseUnsigned(value, 1000000, &number) && number > 0;
    } else if (const SimFwFaultRow *row = SimFwFindFault(fault)) {
        // The firmware switches come from a table shared with the emulators, and each row names
        // the families it serves. A switch that exists but does not fit the adapter's family gets
        // its own message, so it is not mistaken for a misspelling.
        if (!SimFwFaultForFamily(*row, adapter->family)) {
            *error = "fault " + name + ": adapter '" + scope + "' has no firmware with that switch (families " +
                     row->families + ")";
            return false;
        }
        good = SimFwFaultValueGood(*row, value);
    } else {
        std::string known;
        for (const char *k : kAdapterFaults) {
            known += std::string(known.empty() ? "" : ", ") + k;
        }
        for (uint32_t i = 0; i < kSimFwFaultCount; i++) {
            known += std::string(", ") + kSimFwFaults[i].name;
        }
        *error = "fault " + name + ": unknown fault (known: " + known + ")";
        return false;
    }
    if (!good) {
        *error = "fault " + name + ": bad value '" + value + "'";
    }
    return good;
}

// Parses in two passes over the meaning: sections in order first, then what needs the whole host,
// namely uniqueness, cables and faults. On failure *host may be partly filled and must not be
// used.
bool SimHostParseDescription(const std::string &text, SimHost *host, std::string *error)
{
    // The description is the whole host: what the record held before is
    // dropped, so adapters of an earlier parse neither join this one nor
    // outnumber the header lines the checks below report.
    *host = SimHost();
    SimIni ini;
    if (!SimIniParse(text, &ini, error)) {
        return false;
    }
    // Points into ini.sections, which is not changed after the parse, so it stays valid until the
    // end. Null also means that no such section was seen, which the duplicate test uses.
    const SimIniSection *faults = nullptr;
    bool hostSeen = false;
    std::vector<int> adapterLines;
    for (const auto &section : ini.sections) {
        // These two sections take no name. "[host x]" is not counted here and ends in the
        // unknown-section error below.
        bool single = (section.kind == "host" || section.kind == "faults") && section.name.empty();
        if (single && ((section.kind == "host" && hostSeen) || (section.kind == "faults" && faults != nullptr))) {
            *error = LineText(section.line) + "duplicate section [" + section.kind + "]";
            return false;
        }
        if (section.kind == "host" && section.name.empty()) {
            hostSeen = true;
            if (!ReadHostSection(section, host, error)) {
                return false;
            }
        } else if (section.kind == "adapter") {
            SimAdapter adapter;
            // The current size is the new adapter's index, so the first section gets vmnic0 and
            // the BAR at 0xF0000000.
            if (!ReadAdapterSection(section, host->adapters.size(), &adapter, error)) {
                return false;
            }
            host->adapters.push_back(adapter);
            // Grows together with adapters: entry i must be the header line of adapter i, as both
            // checks below index it that way.
            adapterLines.push_back(section.line);
        } else if (section.kind == "faults" && section.name.empty()) {
            // Only noted here: a switch names an adapter, and [faults] may stand before the
            // section that describes it.
            faults = &section;
        } else {
            *error = "line " + std::to_string(section.line) + ": unknown section [" + section.kind + "]";
            return false;
        }
    }
    // The order counts, because JoinCables looks peers up by name and needs the names to be
    // unique.
    if (!CheckUnique(*host, adapterLines, error) || !JoinCables(host, adapterLines, error)) {
        return false;
    }
    if (faults != nullptr) {
        for (size_t index = 0; index < faults->entries.size(); index++) {
            const auto &[key, value] = faults->entries[index];
            // SimHostCheckFault has no line to report, so the line is put in front of its message
            // here.
            if (!SimHostCheckFault(*host, key, value, error)) {
                *error = LineText(faults->entryLines[index]) + *error;
                return false;
            }
            host->faults[key] = value;
        }
    }
    return true;
}
