// The J63 firmware's PHY, link and topology commands: PHY capabilities
// (0x0600) and configuration (0x0601), autonegotiation restart (0x0605),
// link information (0x0607), event mask (0x0613), the link topology
// (0x06E0), I2C (0x06E2/0x06E3) and MDIO (0x06E4/0x06E5) transactions,
// the port identification LED (0x06E9), the plugged module's EEPROM
// (0x06EE) and the SPDM certificate services (0xDD02/0xDD03).
//
// The port's PHY types follow the adapter's `media` (copper, fiber,
// serdes, da or sgmii) and its link the `link` entry; the configuration
// written, the PHY registers, the I2C bytes, the LED and the certificate
// slots are the firmware's and live with the adapter's state
// ("j63_phy.txt").
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "sim_fw10_j63_i.h"

namespace {

// Names the one state file that ties the handlers below together. A setter loads it into a map,
// changes its keys and saves the whole map back, answering SIM_FW_RC_EIO if the save fails; a
// getter loads it afresh, so nothing is cached between commands. A key that was never written
// reads as the default given at the lookup. The groups are told apart by prefix (cfg, i2c, mdio,
// sff, spdm, led, phy), so a new group needs a prefix of its own.
constexpr char kState[] = "j63_phy.txt";
// The constant is 64 bits wide before the shift, so PHY types above bit 31 work; n must stay below
// 64.
constexpr uint64_t Bit(uint32_t n) { return uint64_t{1} << n; }

// Descriptor bytes.
constexpr uint32_t kParam = 16;
constexpr uint32_t kCapsMode = kParam + 2;
// Keeps bits 3-1 of the mode word in place, unshifted, so kReportActive is compared as 4: a word
// of 0x0005 masks to 4 and selects the active configuration.
constexpr uint16_t kReportModeMask = 0x0E;
constexpr uint16_t kReportActive = 4;
constexpr uint32_t kCapsBytes = 560;
constexpr uint32_t kCfgBytes = 24;
constexpr uint32_t kLinkInfoBytes = 56;
// A configuration with this bit set in its caps byte is refused whole, before anything is stored.
constexpr uint8_t kCapsInvalidBit = 0x10;
// Clear in kDefaultCaps (0x0B), so a port that was never configured is not held down by it.
constexpr uint8_t kCapsLowPower = 0x04;
constexpr uint8_t kDefaultCaps = 0x0B; // both pause abilities, link enabled
constexpr uint8_t kLinkUp = 0x01;
constexpr uint8_t kMediaAvailable = 0x40;
constexpr uint8_t kAnDone = 0x01;
constexpr uint8_t kPauseBoth = 0x60;
constexpr uint8_t kTempAlarm = 0x01;
constexpr uint8_t kLoopbackOn = 0x01; // link information byte 5 bit 0: PHY loopback on
constexpr uint16_t kMaxFrame = 9728;

// The board's PHY types and plugged module by media.
struct Media {
    const char *name;
    // Bit mask of PHY types. It is both the answer to a capabilities query and the limit on what a
    // written configuration may ask for.
    uint64_t low;
    uint8_t moduleType1; // module_type[1]
    bool module;         // a pluggable module with its EEPROM
};
// The first row doubles as the fallback of MediaOf, so reordering the table changes what an
// unknown media name gets.
const Media kMedia[] = {
    {"copper", Bit(0) | Bit(2) | Bit(7) | Bit(10) | Bit(12), 0, false},
    {"fiber", Bit(3) | Bit(14), 0x10, true},
    {"serdes", Bit(5) | Bit(16), 0, false},
    {"da", Bit(13), 0x01, true},
    {"sgmii", Bit(1) | Bit(6), 0, false},
};

const Media &MediaOf(const SimDevice *device)
{
    for (const Media &m : kMedia) {
        if (device->adapter->media == m.name) {
            return m;
        }
    }
    // An unrecognised media name is treated as copper, so callers always get a valid row.
    return kMedia[0];
}

// The firmware speed code of the fastest of the PHY types.
uint16_t SpeedOf(uint64_t types)
{
    // Ranges of PHY type bits run from fastest to slowest, and the first hit wins. With bits 2 and
    // 7 set, the 7-9 row matches before 2-6 and gives 0x08.
    const struct {
        uint32_t first, last;
        uint16_t code;
    } speeds[] = {{12, 18, 0x20}, {10, 11, 0x10}, {7, 9, 0x08}, {2, 6, 0x04}, {0, 1, 0x02}};
    for (const auto &s : speeds) {
        for (uint32_t b = s.first; b <= s.last; b++) {
            if ((types & Bit(b)) != 0) {
                return s.code;
            }
        }
    }
    // Reached when no bit from 0 to 18 is set, including an empty mask.
    return 0;
}

// Returns the top set bit as a mask, not as an index, so the result can be put in the link
// information and passed to SpeedOf as it is: 0x84 gives 0x80. Zero gives zero.
uint64_t HighestBit(uint64_t mask)
{
    // The counter is signed so that the loop can end after bit 0; an unsigned one would wrap.
    for (int b = 63; b >= 0; b--) {
        if ((mask & Bit(static_cast<uint32_t>(b))) != 0) {
            return Bit(static_cast<uint32_t>(b));
        }
    }
    return 0;
}

// Builds the state key of one register or byte, in upper-case hex without padding: ("mdio", 1,
// 0x1F) gives "mdio.0x1.0x1F". Readers and writers must both go through it, or stored values would
// no longer be found.
std::string Key(const char *prefix, uint32_t a, uint32_t b)
{
    char key[48];
    std::snprintf(key, sizeof key, "%s.0x%X.0x%X", prefix, a, b);
    return key;
}

// The configuration in force: the one written, else the board's default.
struct Config {
    uint64_t low;
    uint64_t high;
    uint8_t caps;
    uint8_t lowPower;
    uint16_t eee;
    uint16_t eeer;
    uint8_t fec;
    uint8_t compliance;
};

// Each field falls back on its own, so a state without cfg entries yields the media's full type
// mask, kDefaultCaps and compliance 1, with the rest zero. SimFw10J63SetPhyConfig writes these
// same keys.
Config ActiveConfig(const SimDevice *device)
{
    const std::map<std::string, std::string> s = SimFwLoadState(device, kState);
    Config c = {};
    c.low = SimFwStateNumber(s, "cfg.low", MediaOf(device).low);
    c.high = SimFwStateNumber(s, "cfg.high", 0);
    c.caps = static_cast<uint8_t>(SimFwStateNumber(s, "cfg.caps", kDefaultCaps));
    c.lowPower = static_cast<uint8_t>(SimFwStateNumber(s, "cfg.low_power", 0));
    c.eee = static_cast<uint16_t>(SimFwStateNumber(s, "cfg.eee", 0));
    c.eeer = static_cast<uint16_t>(SimFwStateNumber(s, "cfg.eeer", 0));
    c.fec = static_cast<uint8_t>(SimFwStateNumber(s, "cfg.fec", 0));
    c.compliance = static_cast<uint8_t>(SimFwStateNumber(s, "cfg.compliance", 1));
    return c;
}

// The link comes up when the host says so, the configuration leaves the
// PHY powered and shares a type with the board.
bool LinkUp(const SimDevice *device, const Config &c)
{
    // Only the low type mask counts here. A stored low mask of 0 is accepted by
    // SimFw10J63SetPhyConfig but shares no type with the board, so it keeps the link down.
    return device->adapter->linkStatus == "Up" && (c.caps & kCapsLowPower) == 0 && (c.low & MediaOf(device).low) != 0;
}

bool SetAnswer(SimFw10J63Command *command, const uint8_t *bytes, uint32_t length)
{
    // A short buffer is refused before anything is copied, which leaves both it and answerLength
    // as they were. A larger buffer keeps its tail, and answerLength tells how much is answer.
    if (command->buffer.size() < length) {
        return false;
    }
    std::copy(bytes, bytes + length, command->buffer.begin());
    command->answerLength = length;
    return true;
}

// A node of the board's netlist: type, index, part number, handle.
struct Node {
    uint8_t type;
    uint8_t index;
    uint8_t part;
    uint16_t handle;
};
constexpr uint16_t kExpanderHandle = 0x0100;
const Node kNetlist[] = {
    {1, 0, 0x21, kExpanderHandle}, // the software-controlled I/O expander
    {6, 0, 0x11, 0x0600}, // the module cage
};

// The plugged module's EEPROM byte (device 0x50 ID page, 0x51 diagnostics).
uint8_t ModuleByte(const SimDevice *device, uint8_t dev, uint16_t address)
{
    const std::map<std::string, std::string> s = SimFwLoadState(device, kState);
    const std::string key = Key("sff", dev, address);
    if (s.count(key) != 0) {
        return static_cast<uint8_t>(SimFwStateNumber(s, key, 0));
    }
    static const char kVendor[] = "SIMULATED MODULE";
    const bool da = device->adapter->media == "da";
    if (dev == 0x50) {
        if (address == 0) return 0x03;                       // SFP
        if (address == 3) return da ? 0x00 : 0x10;           // 10GBASE-SR compliance
        if (address == 8) return da ? 0x04 : 0x00;           // passive cable
        // The sixteen characters of kVendor fill addresses 20 to 35 exactly, so the string's
        // terminator is never served; a shorter name would need padding.
        if (address >= 20 && address < 36) return static_cast<uint8_t>(kVendor[address - 20]);
        return 0;
    }
    if (address == 96) return 30; // temperature, degrees
    return 0;
}

} // namespace

uint16_t SimFw10J63GetPhyCaps(SimFw10J63Command *command)
{
    // One layout serves two questions: in active mode the fields come from the stored
    // configuration, in the other modes from the board's media and fixed defaults. The PHY id, PHY
    // firmware and module type are the same in both.
    const uint16_t mode = SimFwGet16(command->descriptor, kCapsMode) & kReportModeMask;
    const Media &media = MediaOf(command->device);
    const Config c = ActiveConfig(command->device);
    // Zeroed first, so every byte not set below is answered as 0.
    uint8_t a[kCapsBytes] = {};
    const bool active = mode == kReportActive;
    SimFwPut64(a, 0, active ? c.low : media.low);
    SimFwPut64(a, 8, active ? c.high : 0);
    a[16] = active ? c.caps : kDefaultCaps;
    a[17] = active ? c.lowPower : 0;
    SimFwPut16(a, 18, active ? c.eee : 0);
    SimFwPut16(a, 20, active ? c.eeer : 0);
    SimFwPut32(a, 22, command->device->adapter->phyId);
    SimFwPut16(a, 26, command->device->adapter->phyFirmware);
    a[34] = active ? c.fec : 0;
    a[35] = active ? c.compliance : 1;
    a[38] = media.moduleType1;
    return SetAnswer(command, a, kCapsBytes) ? SIM_FW_RC_OK : SIM_FW_RC_EINVAL;
}

uint16_t SimFw10J63SetPhyConfig(SimFw10J63Command *command)
{
    if (command->buffer.size() < kCfgBytes) {
        return SIM_FW_RC_EINVAL;
    }
    const uint8_t *b = command->buffer.data();
    // Refuses any low type the board lacks. Copper's mask is 0x1485, so a request for 0x0008 (bit
    // 3) fails while 0x0080 passes. The check comes before the state is loaded, so a refused
    // command leaves the previous configuration in force.
    if ((b[16] & kCapsInvalidBit) != 0 || (SimFwGet64(b, 0) & ~MediaOf(command->device).low) != 0) {
        return SIM_FW_RC_EINVAL;
    }
    std::map<std::string, std::string> s = SimFwLoadState(command->device, kState);
    SimFwSetStateNumber(&s, "cfg.low", SimFwGet64(b, 0));
    SimFwSetStateNumber(&s, "cfg.high", SimFwGet64(b, 8));
    SimFwSetStateNumber(&s, "cfg.caps", b[16]);
    SimFwSetStateNumber(&s, "cfg.low_power", b[17]);
    SimFwSetStateNumber(&s, "cfg.eee", SimFwGet16(b, 18));
    SimFwSetStateNumber(&s, "cfg.eeer", SimFwGet16(b, 20));
    SimFwSetStateNumber(&s, "cfg.fec", b[22]);
    SimFwSetStateNumber(&s, "cfg.compliance", b[23]);
    // Counts the accepted configurations, starting from 0 when the key is absent. It is taken from
    // the map being saved, so it reaches the file together with the fields.
    SimFwSetStateNumber(&s, "cfg.writes", SimFwStateNumber(s, "cfg.writes", 0) + 1);
    command->answerLength = 0;
    return SimFwSaveState(command->device, kState, s) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

// Answers success without touching the state, for commands that need nothing more than acceptance.
uint16_t SimFw10J63Accept(SimFw10J63Command *) { return SIM_FW_RC_OK; }

uint16_t SimFw10J63GetLinkInfo(SimFw10J63Command *command)
{
    const Config c = ActiveConfig(command->device);
    const Media &media = MediaOf(command->device);
    uint8_t a[kLinkInfoBytes] = {};
    const bool up = LinkUp(command->device, c);
    // Media is reported as available even with the link down: the byte is 0x41 when up and 0x40
    // when down.
    a[2] = static_cast<uint8_t>(kMediaAvailable | (up ? kLinkUp : 0));
    a[3] = up ? static_cast<uint8_t>(kAnDone | kPauseBoth) : 0;
    a[4] = SimFwFaultSet(command->device, "aci_temp_alarm") ? kTempAlarm : 0;
    a[5] = SimFw10J63PhyLoopbackOn(command->device) ? kLoopbackOn : 0;
    SimFwPut16(a, 6, kMaxFrame);
    // Speed and PHY type stay 0 while the link is down. When it is up, the fastest type shared by
    // configuration and board is taken: on copper with 0x0084 configured, that is 0x0080 and speed
    // code 0x08.
    if (up) {
        const uint64_t type = HighestBit(c.low & media.low);
        SimFwPut16(a, 10, SpeedOf(type));
        SimFwPut64(a, 16, type);
    }
    return SetAnswer(command, a, kLinkInfoBytes) ? SIM_FW_RC_OK : SIM_FW_RC_EINVAL;
}

uint16_t SimFw10J63GetLinkTopoHandle(SimFw10J63Command *command)
{
    // The node type is the low four bits of its byte; the upper bits are ignored in the match.
    const uint8_t type = command->descriptor[kParam + 2] & 0x0F;
    const uint8_t index = command->descriptor[kParam + 3];
    for (const Node &node : kNetlist) {
        if (node.type == type && node.index == index) {
            SimFwPut16(command->descriptor, kParam + 4, node.handle);
            command->descriptor[kParam + 6] = node.part;
            return SIM_FW_RC_OK;
        }
    }
    // Nodes outside kNetlist are offered to SimFw10J63TimingNode, which can replace this code
    // through rc; the not-found answer stands if it leaves rc alone.
    uint16_t rc = SIM_FW_RC_ENOENT;
    (void)SimFw10J63TimingNode(command, &rc);
    return rc;
}

namespace {

// The device handle, first register and byte count of an I2C command.
struct I2cAccess {
    uint16_t handle;
    uint16_t reg;
    uint8_t length;
};

// Copies the parameters out of the descriptor. The read handler depends on this, since its data
// goes back over the same bytes. The length is the low four bits, so 0 to 15.
I2cAccess I2cAccessOf(const SimFw10J63Command *command)
{
    return {SimFwGet16(command->descriptor, kParam + 4), SimFwGet16(command->descriptor, kParam + 6),
            static_cast<uint8_t>(command->descriptor[kParam + 8] & 0x0F)};
}

} // namespace

uint16_t SimFw10J63ReadI2c(SimFw10J63Command *command)
{
    uint16_t rc = SIM_FW_RC_OK;
    // The timing side gets the first look; when it returns true the command is finished and rc is
    // its answer, so the stored registers are not consulted.
    if (SimFw10J63TimingI2c(command, &rc)) {
        return rc;
    }
    const I2cAccess i2c = I2cAccessOf(command);
    const std::map<std::string, std::string> s = SimFwLoadState(command->device, kState);
    // Data goes back from the start of the parameter area, so from the fifth byte on it overwrites
    // the handle and register fields already held in i2c. Registers never written read as 0.
    for (uint8_t i = 0; i < i2c.length; i++) {
        command->descriptor[kParam + i] =
            static_cast<uint8_t>(SimFwStateNumber(s, Key("i2c", i2c.handle, i2c.reg + i), 0));
    }
    // The expander's live inputs are merged into register 0 by OR, over whatever was last written
    // there. This happens only when the read starts at register 0 and asks for at least one byte,
    // since otherwise the first answer byte is not that register.
    if (i2c.handle == kExpanderHandle && i2c.reg == 0 && i2c.length > 0) {
        command->descriptor[kParam] |= SimFw10J63ExpanderInputs(command);
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63WriteI2c(SimFw10J63Command *command)
{
    uint16_t rc = SIM_FW_RC_OK;
    if (SimFw10J63TimingI2c(command, &rc)) {
        return rc;
    }
    const I2cAccess i2c = I2cAccessOf(command);
    // The data sits at parameter bytes 12 to 15, the last four of the 32-byte descriptor, so a
    // longer write would run past its end.
    if (i2c.length > 4) {
        return SIM_FW_RC_EINVAL;
    }
    std::map<std::string, std::string> s = SimFwLoadState(command->device, kState);
    for (uint8_t i = 0; i < i2c.length; i++) {
        SimFwSetStateNumber(&s, Key("i2c", i2c.handle, i2c.reg + i), command->descriptor[kParam + 12 + i]);
    }
    return SimFwSaveState(command->device, kState, s) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

uint16_t SimFw10J63ReadMdio(SimFw10J63Command *command)
{
    // Only the low five bits select the device, here and in the write, so both sides form the same
    // key: 0x25 addresses device 5.
    const uint8_t device = command->descriptor[kParam + 6] & 0x1F;
    const uint16_t reg = SimFwGet16(command->descriptor, kParam + 8);
    const std::map<std::string, std::string> s = SimFwLoadState(command->device, kState);
    SimFwPut16(command->descriptor, kParam + 10, static_cast<uint16_t>(SimFwStateNumber(s, Key("mdio", device, reg), 0)));
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63WriteMdio(SimFw10J63Command *command)
{
    const uint8_t device = command->descriptor[kParam + 6] & 0x1F;
    const uint16_t reg = SimFwGet16(command->descriptor, kParam + 8);
    std::map<std::string, std::string> s = SimFwLoadState(command->device, kState);
    SimFwSetStateNumber(&s, Key("mdio", device, reg), SimFwGet16(command->descriptor, kParam + 10));
    return SimFwSaveState(command->device, kState, s) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

uint16_t SimFw10J63SetPhyLoopback(SimFw10J63Command *command)
{
    std::map<std::string, std::string> s = SimFwLoadState(command->device, kState);
    // Any non-zero byte is stored as 1. SimFw10J63PhyLoopbackOn reads the key back for the link
    // information.
    SimFwSetStateNumber(&s, "phy.loopback", command->descriptor[kParam + 3] != 0 ? 1 : 0);
    return SimFwSaveState(command->device, kState, s) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

bool SimFw10J63PhyLoopbackOn(const SimDevice *device)
{
    return SimFwStateNumber(SimFwLoadState(device, kState), "phy.loopback", 0) != 0;
}

uint16_t SimFw10J63SetPortIdLed(SimFw10J63Command *command)
{
    std::map<std::string, std::string> s = SimFwLoadState(command->device, kState);
    const bool identify = command->descriptor[kParam + 2] != 0;
    SimFwSetStateNumber(&s, "led.identify", identify ? 1 : 0);
    // Only requests that turn identification on are counted; turning it off leaves the count as it
    // was.
    if (identify) {
        SimFwSetStateNumber(&s, "led.blinks", SimFwStateNumber(s, "led.blinks", 0) + 1);
    }
    return SimFwSaveState(command->device, kState, s) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

uint16_t SimFw10J63SffEeprom(SimFw10J63Command *command)
{
    if (!MediaOf(command->device).module) {
        return SIM_FW_RC_ENOENT; // no module in the cage
    }
    const uint16_t access = SimFwGet16(command->descriptor, kParam + 2);
    const uint8_t dev = access & 0x7F;
    const uint16_t address = SimFwGet16(command->descriptor, kParam + 4);
    const uint32_t length = static_cast<uint32_t>(command->buffer.size());
    // The access must end within the 256-byte page: address 250 with 6 bytes passes, with 7 it is
    // refused. The sum is formed in 32 bits, so a high 16-bit address cannot wrap back into range.
    if ((dev != 0x50 && dev != 0x51) || address + length > 256) {
        return SIM_FW_RC_EINVAL;
    }
    // Bit 15 of the access word selects a write. The bytes are stored under the keys that
    // ModuleByte looks up first, so later reads return them.
    if ((access & 0x8000) != 0) {
        std::map<std::string, std::string> s = SimFwLoadState(command->device, kState);
        for (uint32_t i = 0; i < length; i++) {
            SimFwSetStateNumber(&s, Key("sff", dev, address + i), command->buffer[i]);
        }
        return SimFwSaveState(command->device, kState, s) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
    }
    for (uint32_t i = 0; i < length; i++) {
        command->buffer[i] = ModuleByte(command->device, dev, static_cast<uint16_t>(address + i));
    }
    command->answerLength = length;
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63GetSpdmUrl(SimFw10J63Command *command)
{
    static const char kUrl[] = "https://certificates.simulated.invalid/j63";
    // The terminator is left out and the text is cut to the caller's buffer, so a short buffer
    // gets a prefix and still succeeds. The cut length is what both answerLength and the
    // descriptor report.
    const uint32_t length = std::min<uint32_t>(sizeof kUrl - 1, static_cast<uint32_t>(command->buffer.size()));
    std::copy(kUrl, kUrl + length, command->buffer.begin());
    command->answerLength = length;
    SimFwDescSetDataLength(command->descriptor, static_cast<uint16_t>(length));
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63ProgramSpdmCert(SimFw10J63Command *command)
{
    const uint8_t slot = command->descriptor[kParam];
    // Arguments are checked before NVM ownership, so a bad slot or an empty certificate answers
    // SIM_FW_RC_EINVAL even when the caller does not hold the NVM.
    if (slot >= 4 || command->buffer.empty()) {
        return SIM_FW_RC_EINVAL;
    }
    if (!SimFw10J63HoldsNvm(command, true)) {
        return SIM_FW_RC_EACCES;
    }
    // The certificate itself is not kept, only its size (index 0) and this order-sensitive sum
    // (index 1), taken modulo 2^32. Bytes 1, 2 give 1 * 31 + 2 = 33, while 2, 1 give 63.
    // Programming a slot again replaces both.
    uint32_t sum = 0;
    for (uint8_t byte : command->buffer) {
        sum = sum * 31u + byte;
    }
    std::map<std::string, std::string> s = SimFwLoadState(command->device, kState);
    SimFwSetStateNumber(&s, Key("spdm", slot, 0), command->buffer.size());
    SimFwSetStateNumber(&s, Key("spdm", slot, 1), sum);
    command->answerLength = 0;
    return SimFwSaveState(command->device, kState, s) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}
