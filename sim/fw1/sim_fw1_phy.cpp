// The simulated 1-gigabit PHY behind MDIC and I2CCMD, the SFP module's
// bytes, and the link mode CTRL_EXT reads at reset (sim_fw1_phy.h). The
// PHY's registers live for the process, as a PHY's do across a power cycle
// of the host: nothing of them is kept in the adapter's state.
#include "sim_fw1_phy.h"

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "sim_fw1_eeprom.h"
#include "sim_fw1_i.h"
#include "sim_fw1_queues.h"
#include "sim_fw1_phy_tdr.h"
#include "sim_fw_cable.h"
#include "sim_fw_common.h"
#include "sim_phy_tdr.h"

namespace {

// PHY registers the model gives a meaning to.
constexpr uint32_t kRegControl = 0;
constexpr uint32_t kRegAdvertisement = 4;
constexpr uint16_t kAdvertisedAbilities = 0x01E0; // 10/100 half and full
constexpr uint32_t kRegStatus = 1;
constexpr uint32_t kRegId1 = 2;
constexpr uint32_t kRegId2 = 3;
constexpr uint32_t kRegMmdControl = 13;
constexpr uint32_t kRegMmdData = 14;
constexpr uint32_t kRegPage22 = 22;
constexpr uint32_t kRegPage31 = 31;
constexpr uint32_t kFirstPagedReg = 16;  // the maker's PHYs page registers 16..30
// The Q67 PHY pages registers 16..29 by register 22 and 30..31 by register 29.
constexpr uint32_t kQ67Id = 0x04B10050;
constexpr uint32_t kIdRevisionMask = 0xFu;
constexpr uint32_t kRegQ67AltPage = 29;
constexpr uint32_t kFirstQ67AltPagedReg = 30;
constexpr uint16_t kControlReset = 0x8000;
constexpr uint16_t kControlRestartAn = 0x0200;
constexpr uint16_t kStatusLinkUp = 0x0004;
constexpr uint16_t kStatusAnComplete = 0x0020;
constexpr uint16_t kMmdFunctionMask = 0xC000;
constexpr uint16_t kMmdDeviceMask = 0x001F;
constexpr uint32_t kWakeupPage = 800;
constexpr uint32_t kPortControlPage = 769;
constexpr uint32_t kWakeupControlReg = 17;
constexpr uint16_t kWakeupAccessEnabled = 0x0004;
constexpr uint32_t kWakeupAddressReg = 17;
constexpr uint32_t kWakeupDataReg = 18;
constexpr uint32_t kDebugPhyAddress = 2;
constexpr uint32_t kMdicPhyMask = 0x1F;
constexpr uint32_t kMdicRegMask = 0x1F;
constexpr uint32_t kMdicOpMask = 0x0C000000u;
constexpr uint32_t kI2cPhyMask = 0x7;
constexpr uint32_t kI2cRegMask = 0xFF;
constexpr uint32_t kI2cCommandBits = 0x0FFF0000u;  // register, PHY address and opcode of a command

// The makers by the vendor word of the identifier.
constexpr uint32_t kVendorM88 = 0x0141;
constexpr uint32_t kVendorOwn = 0x04B1;
// The 0x004D PHYs keep their test registers behind a selector (register 29)
// and its data register (30).
constexpr uint32_t kVendorSelectorPort = 0x004D;
constexpr uint32_t kRegSelector = 29;
constexpr uint32_t kRegSelected = 30;

// The Nistrum (KYT) PHYs report their echo canceller ready in bits 14:12
// of page 253 register 22 (0x1FB6).
constexpr uint32_t kNistrumReadyPage = 253;
constexpr uint32_t kNistrumReadyRegister = 22;
constexpr uint16_t kNistrumReady = 0x7000;

// The default identifier by MAC type: identifiers the generation's own PHY
// set-up accepts (the m88 family and internal PHYs up to the server family,
// the internal PHYs of the later controllers).
struct DefaultId {
    uint32_t firstMacType;
    uint32_t lastMacType;
    uint32_t id;
};
const DefaultId kDefaultIds[] = {
    {fumo_Q17, fumo_Q19, 0x01410C50},
    {fumo_Q30, fumo_Q30, 0x01410C30},
    {fumo_Q13, fumo_Q32_rev2, 0x01410C20},
    {fumo_Q16, fumo_Q33_rev2, 0x04B10030},
    {fumo_Q36, fumo_Q36_sibling, 0x04B10040},
    {fumo_Q38, fumo_Q38, 0x01410CC0},
    {fumo_Q39, fumo_Q39_sibling, 0x04B10100},
    {fumo_Q66lan, fumo_Q66lan, 0x04B10050},
    {fumo_rux8lan, fumo_rux10lan, 0x04B10070},
    {fumo_voglan, fumo_voglan, 0x04B10300},
    {fumo_vog2lan, fumo_vog2lan, 0x04B10200},
    {fumo_vog_dro, fumo_vog_kaw, 0x04B10400},
    {fumo_vog_26, fumo_vog_30, 0x04B10410},
    {fumo_Q60, fumo_Q61, 0x01410CC0},
    {fumo_Q64, fumo_Q73, 0x01410DC0},
    {fumo_Q74, fumo_Q74, 0x01410DF0},
    {fumo_Q70, fumo_Q70_flashless, 0x01410C00},
    {fumo_Q71, fumo_Q71, 0x67C9DC00},
};

// The SFP modules by `sfp`: connector byte 2, Ethernet compliance byte 6,
// nominal rate byte 12 (100 Mb/s units).
struct SfpKind {
    const char *name;
    uint8_t connector;
    uint8_t compliance;
    uint8_t rate;
};
const SfpKind kSfpKinds[] = {
    {"sx", 0x07, 0x01, 0x0D},
    {"lx", 0x07, 0x02, 0x0D},
    {"t", 0x22, 0x08, 0x0D},
    {"fx", 0x07, 0x20, 0x01},
};
constexpr uint8_t kSfpIdentifier = 0x03;  // byte 0: SFP
constexpr uint8_t kSfpExtIdentifier = 0x04;
constexpr uint32_t kSfpVendorName = 20;   // bytes 20..35, padded with spaces
constexpr uint32_t kSfpChecksum = 63;     // sum of bytes 0..62

} // namespace

struct SimFw1Phy {
    SimDevice *device = nullptr;
    bool onMdio = false;        // copper and SGMII boards have a PHY
    bool onI2c = false;         // an SGMII PHY answers I2CCMD too
    uint32_t address = 1;
    uint32_t id = 0;
    bool m88Paging = false;     // register 22 pages every register
    bool twoAddresses = false;  // the maker's PHYs also answer at address 2
    bool q67Paging = false;     // register 22 pages 16..29, register 29 pages 30..31
    bool selectorPort = false;  // registers 29/30 select and hold the test registers
    bool zav = false;           // the ZAV PHY's tester in register 29
    bool nistrum = false;       // a KYT PHY: pages by register 31 only, its TDR pulse in 0xB9
    uint32_t zavReadings = 0;   // tests started (tdr_unsteady)
    uint32_t nistrumPulses = 0; // pulses fired under tdr_unsteady
    uint32_t nistrumCaptures = 0; // captures sent under tdr_capture_short = alternate
    uint32_t mdic = 0;
    uint32_t i2ccmd = 0;
    // Per PHY address: the page selects and which of them was written last.
    std::map<uint32_t, uint16_t> page22, page31, page29;
    std::map<uint32_t, bool> page31Last;
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint16_t> registers; // address, page, register
    std::map<uint32_t, uint16_t> mmdControl;
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint16_t> mmd;       // address, device, register
    std::map<uint32_t, uint16_t> mmdAddress;
    std::map<uint32_t, uint16_t> wakeup;
    uint16_t wakeupAddress = 0;
    std::map<uint32_t, uint16_t> debug;
    uint16_t debugAddress = 0;
    bool sfpPresent = false;
    uint8_t sfp[SIM_FW1_SFP_BYTES] = {};
    bool linkModeAtReset = false;  // the server family and later report a link mode
    uint32_t linkMode = 0;
    // A LOM PHY powered off until the next LANPHYPC toggle (lom_phy_unreachable):
    // every MDIC read answers all ones and writes are lost.
    bool unreachable = false;
    bool strevan = false;      // the Strevan PHY, with its energy-detect power-down
    bool poweredDown = false;  // CTRL bit 24: no answers, no link, until a reset
    SimFw1PhyTdr tdr;  // the own PHYs' cable tester (sim_fw1_phy_tdr.h)
    std::vector<SimFw1PhyWriteRecord> writes;  // register writes in order, page selects aside
    std::vector<SimFw1PhyMmdWriteRecord> mmdWrites;  // MMD register writes through registers 13/14, in order
};

namespace {

bool LinkUp(const SimFw1Phy &phy) { return !phy.poweredDown && SimFwCableLinkUp(*phy.device->adapter); }

// The Strevan PHY's energy-detect power-down: with it on (page 0 register
// 16 bits 9:8) and no energy on the line (no link), register 17 bit 4
// reports that the PHY sleeps; under phy_edpd_ignored it never does.
constexpr uint32_t kStrevanIds[] = {0x04B10100, 0x04B10110};
constexpr uint32_t kRegStrevanControl = 16;
constexpr uint16_t kStrevanEdpdBits = 0x0300;
constexpr uint32_t kRegStrevanStatus = 17;
constexpr uint16_t kStrevanSleeping = 0x0010;

// What a register reads before anything was written to it.
uint16_t PowerOnValue(const SimFw1Phy &phy, uint32_t reg)
{
    switch (reg) {
    case kRegControl:
        return 0x1140; // autonegotiation on, full duplex, 1000 Mb/s
    case kRegStatus:
        return static_cast<uint16_t>(0x7949 | (LinkUp(phy) ? kStatusLinkUp | kStatusAnComplete : 0));
    case 4:
        return 0x01E1; // advertising 10/100 half and full
    case 5:
        return LinkUp(phy) ? 0xC1E1 : 0;
    case 9:
        return 0x0300; // advertising 1000 full and half
    case 10:
        return LinkUp(phy) ? 0x3C00 : 0;
    case 15:
        return 0x3000;
    default:
        return 0;
    }
}

bool Answers(const SimFw1Phy &phy, uint32_t address)
{
    return address == phy.address || (phy.twoAddresses && address == kDebugPhyAddress);
}

// The page select a register is, or null.
std::map<uint32_t, uint16_t> *PageSelect(SimFw1Phy &phy, uint32_t reg)
{
    if (reg == kRegPage22 && !phy.nistrum) {
        return &phy.page22;
    }
    if (phy.q67Paging) {
        return reg == kRegQ67AltPage ? &phy.page29 : nullptr;
    }
    return reg == kRegPage31 && !phy.m88Paging ? &phy.page31 : nullptr;
}

uint16_t SelectedPage(const std::map<uint32_t, uint16_t> &selects, uint32_t address)
{
    const auto found = selects.find(address);
    return found != selects.end() ? found->second : 0;
}

uint32_t PageOf(const SimFw1Phy &phy, uint32_t address, uint32_t reg)
{
    if (phy.q67Paging) {
        if (reg < kFirstPagedReg || reg == kRegPage22 || reg == kRegQ67AltPage) {
            return 0;
        }
        return SelectedPage(reg >= kFirstQ67AltPagedReg ? phy.page29 : phy.page22, address);
    }
    if (phy.m88Paging) {
        return reg == kRegPage22 ? 0 : phy.page22.count(address) != 0 ? phy.page22.at(address) : 0;
    }
    if (reg < kFirstPagedReg || (reg == kRegPage22 && !phy.nistrum) || reg == kRegPage31) {
        return 0;
    }
    const auto last = phy.page31Last.find(address);
    if (last == phy.page31Last.end()) {
        return 0;
    }
    return last->second ? phy.page31.at(address) >> 5 : phy.page22.at(address);
}

uint16_t &Stored(SimFw1Phy &phy, uint32_t address, uint32_t page, uint32_t reg)
{
    const auto key = std::make_tuple(address, page, reg);
    auto found = phy.registers.find(key);
    if (found == phy.registers.end()) {
        found = phy.registers.emplace(key, page == 0 ? PowerOnValue(phy, reg) : 0).first;
    }
    return found->second;
}

bool WakeupOpen(SimFw1Phy &phy)
{
    return (Stored(phy, 1, kPortControlPage, kWakeupControlReg) & kWakeupAccessEnabled) != 0;
}

bool DebugPort(const SimFw1Phy &phy, uint32_t address, uint32_t page, uint32_t reg, bool *data)
{
    if (phy.selectorPort) {
        *data = reg == kRegSelected;
        return reg == kRegSelector || reg == kRegSelected;
    }
    if (phy.m88Paging || !phy.twoAddresses || address != kDebugPhyAddress) {
        return false;
    }
    if (reg == 29 || reg == 30) {
        *data = reg == 30;
        return true;
    }
    if (page == 0 && (reg == 16 || reg == 17)) {
        *data = reg == 17;
        return true;
    }
    return false;
}

uint16_t ReadPhy(SimFw1Phy &phy, uint32_t address, uint32_t reg)
{
    if (reg == kRegId1) {
        return static_cast<uint16_t>(phy.id >> 16);
    }
    if (reg == kRegId2) {
        return static_cast<uint16_t>(phy.id);
    }
    const uint32_t testedPage = PageOf(phy, address, reg);
    uint16_t tested = Stored(phy, address, testedPage, reg);
    if (SimFw1PhyTdrRead(phy.tdr, phy.device, testedPage, reg, &tested)) {
        return tested;
    }
    if (const auto *selects = PageSelect(phy, reg)) {
        return SelectedPage(*selects, address);
    }
    const uint32_t page = PageOf(phy, address, reg);
    if (reg == kRegMmdData && page == 0) {
        const uint16_t control = phy.mmdControl[address];
        const uint32_t device = control & kMmdDeviceMask;
        if ((control & kMmdFunctionMask) == 0) {
            return phy.mmdAddress[address];
        }
        return phy.mmd[std::make_tuple(address, device, phy.mmdAddress[address])];
    }
    bool dataPort = false;
    if (DebugPort(phy, address, page, reg, &dataPort)) {
        return dataPort ? phy.debug[phy.debugAddress] : phy.debugAddress;
    }
    if (address == 1 && page == kWakeupPage && reg == kWakeupDataReg && WakeupOpen(phy)) {
        return phy.wakeup[phy.wakeupAddress];
    }
    if (reg == kRegStatus && page == 0 && !phy.device->adapter->cablePeer.empty()) {
        // A cabled port's link comes and goes with the cable and the resets.
        const uint16_t link = LinkUp(phy) ? kStatusLinkUp | kStatusAnComplete : 0;
        const uint16_t kept = Stored(phy, address, page, reg) & ~(kStatusLinkUp | kStatusAnComplete);
        return static_cast<uint16_t>(kept | link);
    }
    if (phy.nistrum && page == kNistrumReadyPage && reg == kNistrumReadyRegister) {
        // Under tdr_invalid the echo canceller never gets ready.
        if (!SimFwFaultValue(phy.device, "tdr_invalid").empty()) {
            return static_cast<uint16_t>(Stored(phy, address, page, reg) & ~kNistrumReady);
        }
        return static_cast<uint16_t>(Stored(phy, address, page, reg) | kNistrumReady);
    }
    if (phy.strevan && reg == kRegStrevanStatus && page == 0) {
        const bool edpd = (Stored(phy, address, 0, kRegStrevanControl) & kStrevanEdpdBits) != 0;
        const bool sleeping = edpd && !LinkUp(phy) && !SimFwFaultSet(phy.device, "phy_edpd_ignored");
        return static_cast<uint16_t>((Stored(phy, address, page, reg) & ~kStrevanSleeping) |
                                     (sleeping ? kStrevanSleeping : 0));
    }
    if (reg == kRegAdvertisement && page == 0 && SimFwFaultSet(phy.device, "phy_abilities_lost")) {
        return static_cast<uint16_t>(Stored(phy, address, page, reg) & ~kAdvertisedAbilities);
    }
    return Stored(phy, address, page, reg);
}

// The m88 PHYs' cable tester. The older form starts on page 0 register 28
// bit 15 and leaves pair p's result in register 28 of page p; the later one
// starts on page 7 register 21 bits 15 and 10, keeps bit 11 set while it
// runs, and leaves the termination codes in page 7 register 20 (4 bits a
// pair) and the distances in page 7 registers 16 to 19. Both finish at once
// (never under the tdr_stuck fault).
constexpr uint32_t kVctPage = 0;
constexpr uint32_t kVctRegister = 28;
constexpr uint16_t kVctStart = 0x8000;
constexpr uint16_t kVctStatusInvalid = 0x6000;  // bits 14:13 = 11
constexpr uint32_t kVctExPage = 7;
constexpr uint32_t kVctExControl = 21;
constexpr uint16_t kVctExStart = 0x8400;
constexpr uint16_t kVctExBusy = 0x0800;
constexpr uint32_t kVctExCodes = 20;
constexpr uint32_t kVctExFirstDistance = 16;

// A soft reset of an m88 PHY stops its cable tester, finished or not (the
// stuck one too): neither form reads busy afterwards.
void StopM88CableTest(SimFw1Phy &phy, uint32_t address)
{
    const auto stop = [&](uint32_t page, uint32_t reg, uint16_t busy) {
        const auto found = phy.registers.find(std::make_tuple(address, page, reg));
        if (found != phy.registers.end()) {
            found->second = static_cast<uint16_t>(found->second & ~busy);
        }
    };
    stop(kVctPage, kVctRegister, kVctStart);
    stop(kVctExPage, kVctExControl, static_cast<uint16_t>(kVctStart | kVctExBusy));
}
constexpr uint32_t kVctExCodeBits = 4;

// The ZAV PHY's tester: a write with bit 15 set to page 0 register 29
// measures pair A at once and leaves the reading there.
constexpr uint32_t kZavTdrRegister = 29;
constexpr uint16_t kZavTdrStart = 0x8000;
const uint32_t kZavIds[] = {0x04B10070, 0x04B10080, 0x04B10090, 0x04B100A0};

// The Nistrum (KYT) PHYs' TDR: a write of page 5 register 25 (0xB9)
// with bit 0 set fires a pulse of type bits 6:5 (the pair) and the MAC
// receives its capture at once.
constexpr uint32_t kNistrumPulsePage = 5;
constexpr uint32_t kNistrumPulseRegister = 25;
constexpr uint16_t kNistrumFire = 0x0001;
constexpr uint32_t kNistrumPairShift = 5;
constexpr uint32_t kNistrumPairMask = 0x3;
const uint32_t kNistrumIds[] = {0x04B10040, 0x04B10060};

// Under tdr_unsteady a faulted pair's echo turns from an open's to a
// short's, or back, with every pulse.
SimCablePair UnsteadyPair(SimFw1Phy &phy, SimCablePair pair)
{
    const bool faulted = pair.state == SIM_CABLE_OPEN || pair.state == SIM_CABLE_SHORT;
    if (faulted && SimFwFaultSet(phy.device, "tdr_unsteady") && phy.nistrumPulses++ % 2 == 1) {
        pair.state = pair.state == SIM_CABLE_OPEN ? SIM_CABLE_SHORT : SIM_CABLE_OPEN;
    }
    return pair;
}

void FireNistrumPulse(SimFw1Phy &phy, uint16_t value)
{
    const SimCablePair pair =
        UnsteadyPair(phy, phy.device->adapter->cable[(value >> kNistrumPairShift) & kNistrumPairMask]);
    // `alternate`: every other capture is cut short, the first one too.
    const std::string shortCaptures = SimFwFaultValue(phy.device, "tdr_capture_short");
    const bool shortCapture =
        shortCaptures == "yes" || (shortCaptures == "alternate" && phy.nistrumCaptures++ % 2 == 0);
    const SimPhyTdrCapture capture = SimPhyTdrNistrumCapture(pair, shortCapture);
    // The MAC takes the packets while its receive ring has room.
    bool taken = SimFw1ReceiveFromPhy(phy.device, capture.first);
    for (uint32_t packet = 1; taken && packet < capture.packets; packet++) {
        taken = SimFw1ReceiveFromPhy(phy.device, capture.rest);
    }
}

// Runs a test the write started; true when it stored the register itself.
bool RunCableTest(SimFw1Phy &phy, uint32_t address, uint32_t page, uint32_t reg, uint16_t value)
{
    const SimAdapter &adapter = *phy.device->adapter;
    if (phy.zav && page == 0 && reg == kZavTdrRegister && (value & kZavTdrStart) != 0) {
        const uint32_t unsteady = SimFwFaultSet(phy.device, "tdr_unsteady") ? ++phy.zavReadings : 0;
        Stored(phy, address, page, reg) = SimPhyTdrZavWord(adapter.cable[0], unsteady);
        return true;
    }
    if (phy.nistrum && page == kNistrumPulsePage && reg == kNistrumPulseRegister && (value & kNistrumFire) != 0) {
        Stored(phy, address, page, reg) = value;
        FireNistrumPulse(phy, value);
        return true;
    }
    if (!phy.m88Paging) {
        return false;
    }
    const bool stuck = SimFwFaultSet(phy.device, "tdr_stuck");
    if (page == kVctPage && reg == kVctRegister && (value & kVctStart) != 0) {
        if (stuck) {
            Stored(phy, address, page, reg) = value;
            return true;
        }
        // Under tdr_invalid every pair's status is 3: the test was invalid.
        const uint16_t invalid = SimFwFaultValue(phy.device, "tdr_invalid").empty() ? 0 : kVctStatusInvalid;
        for (uint32_t pair = 0; pair < SIM_CABLE_PAIRS; pair++) {
            Stored(phy, address, pair, kVctRegister) =
                static_cast<uint16_t>(SimPhyTdrM88Word(adapter.cable[pair]) | invalid);
        }
        return true;
    }
    if (page == kVctExPage && reg == kVctExControl && (value & kVctExStart) == kVctExStart) {
        if (stuck) {
            Stored(phy, address, page, reg) = static_cast<uint16_t>(value | kVctExBusy);
            return true;
        }
        // Under tdr_invalid every pair's code is 0: the test was invalid.
        const bool invalid = !SimFwFaultValue(phy.device, "tdr_invalid").empty();
        uint16_t codes = 0;
        for (uint32_t pair = 0; pair < SIM_CABLE_PAIRS; pair++) {
            const uint16_t code = invalid ? 0 : SimPhyTdrM88Code(adapter.cable[pair]);
            codes = static_cast<uint16_t>(codes | code << (kVctExCodeBits * pair));
            Stored(phy, address, page, kVctExFirstDistance + pair) = SimPhyTdrM88Distance(adapter.cable[pair]);
        }
        Stored(phy, address, page, kVctExCodes) = codes;
        Stored(phy, address, page, reg) = static_cast<uint16_t>(value & ~(kVctStart | kVctExBusy));
        return true;
    }
    return false;
}

void WritePhy(SimFw1Phy &phy, uint32_t address, uint32_t reg, uint16_t value)
{
    if (reg == kRegId1 || reg == kRegId2) {
        return; // read only
    }
    if (SimFw1PhyTdrWrite(phy.tdr, phy.device, PageOf(phy, address, reg), reg, value)) {
        phy.writes.push_back({address, PageOf(phy, address, reg), reg, value});
        return;
    }
    if (auto *selects = PageSelect(phy, reg)) {
        (*selects)[address] = value;
        if (!phy.q67Paging) {
            phy.page31Last[address] = reg == kRegPage31;
        }
        return;
    }
    const uint32_t page = PageOf(phy, address, reg);
    if (reg == kRegMmdControl && page == 0) {
        phy.mmdControl[address] = value;
        return;
    }
    if (reg == kRegMmdData && page == 0) {
        const uint16_t control = phy.mmdControl[address];
        if ((control & kMmdFunctionMask) == 0) {
            phy.mmdAddress[address] = value;
        } else {
            phy.mmd[std::make_tuple(address, control & kMmdDeviceMask, phy.mmdAddress[address])] = value;
            phy.mmdWrites.push_back(
                {address, static_cast<uint32_t>(control & kMmdDeviceMask), phy.mmdAddress[address], value});
        }
        return;
    }
    bool dataPort = false;
    if (DebugPort(phy, address, page, reg, &dataPort)) {
        phy.writes.push_back({address, page, reg, value});
        if (dataPort) {
            phy.debug[phy.debugAddress] = value;
        } else {
            phy.debugAddress = value;
        }
        return;
    }
    if (address == 1 && page == kWakeupPage && WakeupOpen(phy) &&
        (reg == kWakeupAddressReg || reg == kWakeupDataReg)) {
        if (reg == kWakeupAddressReg) {
            phy.wakeupAddress = value;
        } else {
            phy.wakeup[phy.wakeupAddress] = value;
        }
        return;
    }
    phy.writes.push_back({address, page, reg, value});
    if (page == 0 && SimFwFaultNumber(phy.device, "phy_write_lost", UINT64_MAX) == reg) {
        return;
    }
    if (RunCableTest(phy, address, page, reg, value)) {
        return;
    }
    if (page == 0 && reg == kRegControl) {
        if ((value & kControlReset) != 0 && phy.m88Paging) {
            StopM88CableTest(phy, address);
        }
        // Reset and restart of autonegotiation finish at once.
        value = static_cast<uint16_t>(value & ~(kControlReset | kControlRestartAn));
    }
    Stored(phy, address, page, reg) = value;
}

void RunMdic(SimFw1Phy &phy, uint32_t command)
{
    const uint32_t address = (command >> SIM_FW1_MDIC_PHY_SHIFT) & kMdicPhyMask;
    const uint32_t reg = (command >> SIM_FW1_MDIC_REG_SHIFT) & kMdicRegMask;
    const uint32_t op = command & kMdicOpMask;
    phy.mdic = command & ~(SIM_FW1_MDIC_READY | SIM_FW1_MDIC_ERROR);
    if (!phy.onMdio || !Answers(phy, address) || (op != SIM_FW1_MDIC_OP_READ && op != SIM_FW1_MDIC_OP_WRITE) ||
        SimFwFaultNumber(phy.device, "phy_access_error", UINT64_MAX) == reg) {
        phy.mdic |= SIM_FW1_MDIC_READY | SIM_FW1_MDIC_ERROR;
        return;
    }
    if (phy.unreachable) {
        if (op == SIM_FW1_MDIC_OP_READ) {
            phy.mdic |= SIM_FW1_MDIC_DATA;
        }
    } else if (phy.poweredDown) {
        phy.mdic &= ~SIM_FW1_MDIC_DATA; // reads answer 0, writes are lost
    } else if (op == SIM_FW1_MDIC_OP_READ) {
        phy.mdic = (phy.mdic & ~SIM_FW1_MDIC_DATA) | ReadPhy(phy, address, reg);
    } else {
        WritePhy(phy, address, reg, static_cast<uint16_t>(command & SIM_FW1_MDIC_DATA));
    }
    phy.mdic |= SIM_FW1_MDIC_READY;
}

uint16_t Swap(uint16_t value) { return static_cast<uint16_t>((value >> 8) | (value << 8)); }

void RunI2ccmd(SimFw1Phy &phy, uint32_t command)
{
    const uint32_t address = (command >> SIM_FW1_I2CCMD_PHY_SHIFT) & kI2cPhyMask;
    const uint32_t reg = (command >> SIM_FW1_I2CCMD_REG_SHIFT) & kI2cRegMask;
    const bool read = (command & SIM_FW1_I2CCMD_OP_READ) != 0;
    const uint16_t data = static_cast<uint16_t>(command & 0xFFFF);
    phy.i2ccmd = command & kI2cCommandBits;
    if (phy.onI2c && address == phy.address && reg <= kMdicRegMask) {
        // A PHY register goes high byte first on the wire.
        if (read) {
            phy.i2ccmd |= Swap(ReadPhy(phy, address, reg));
        } else {
            WritePhy(phy, address, reg, Swap(data));
        }
        phy.i2ccmd |= SIM_FW1_I2CCMD_READY;
        return;
    }
    if (phy.sfpPresent && address <= 1) {
        // The module moves two bytes: the addressed one in bits 7..0, the next in 15..8.
        const uint32_t at = address * 256 + reg;
        const uint32_t next = at + 1;
        if (read) {
            phy.i2ccmd |= phy.sfp[at] | (next < SIM_FW1_SFP_BYTES ? phy.sfp[next] << 8 : 0);
        } else {
            phy.sfp[at] = static_cast<uint8_t>(data);
            if (next < SIM_FW1_SFP_BYTES) {
                phy.sfp[next] = static_cast<uint8_t>(data >> 8);
            }
        }
        phy.i2ccmd |= SIM_FW1_I2CCMD_READY;
        return;
    }
    phy.i2ccmd |= SIM_FW1_I2CCMD_READY | SIM_FW1_I2CCMD_ERROR; // nobody acknowledged
}

void BuildSfp(SimFw1Phy &phy, const std::string &kind)
{
    for (const SfpKind &row : kSfpKinds) {
        if (kind != row.name) {
            continue;
        }
        phy.sfpPresent = true;
        phy.sfp[0] = kSfpIdentifier;
        phy.sfp[1] = kSfpExtIdentifier;
        phy.sfp[2] = row.connector;
        phy.sfp[6] = row.compliance;
        phy.sfp[12] = row.rate;
        const char name[] = "KEP SIM SFP     ";
        std::memcpy(phy.sfp + kSfpVendorName, name, sizeof name - 1);
        uint32_t sum = 0;
        for (uint32_t i = 0; i < kSfpChecksum; i++) {
            sum += phy.sfp[i];
        }
        phy.sfp[kSfpChecksum] = static_cast<uint8_t>(sum);
    }
}

SimFw1Phy *PhyOf(SimDevice *device)
{
    SimFw1 *fw = SimFw1Of(device);
    return fw != nullptr ? fw->phy : nullptr;
}

} // namespace

uint32_t SimFw1PhyDefaultId(uint32_t macType)
{
    for (const DefaultId &row : kDefaultIds) {
        if (macType >= row.firstMacType && macType <= row.lastMacType) {
            return row.id;
        }
    }
    return 0;
}

SimFw1Phy *SimFw1PhyCreate(SimDevice *device, uint32_t macType)
{
    const uint32_t defaultId = SimFw1PhyDefaultId(macType);
    if (defaultId == 0) {
        return nullptr;
    }
    const SimAdapter &adapter = *device->adapter;
    auto *phy = new SimFw1Phy();
    phy->device = device;
    phy->address = adapter.phyAddress;
    phy->mdic = phy->address << SIM_FW1_MDIC_PHY_SHIFT; // the PHY address at power-on
    phy->id = adapter.phyId != 0 ? adapter.phyId : defaultId;
    const uint32_t vendor = phy->id >> 16;
    phy->m88Paging = vendor == kVendorM88;
    phy->twoAddresses = vendor == kVendorOwn;
    phy->selectorPort = vendor == kVendorSelectorPort;
    phy->q67Paging = (phy->id & ~kIdRevisionMask) == kQ67Id;
    for (uint32_t zav : kZavIds) {
        phy->zav = phy->zav || (phy->id & ~kIdRevisionMask) == zav;
    }
    for (uint32_t strevan : kStrevanIds) {
        phy->strevan = phy->strevan || (phy->id & ~kIdRevisionMask) == strevan;
    }
    for (uint32_t kyt : kNistrumIds) {
        phy->nistrum = phy->nistrum || (phy->id & ~kIdRevisionMask) == kyt;
    }
    phy->tdr.kind = SimFw1PhyTdrKind(phy->id);
    phy->onMdio = adapter.media == "copper" || adapter.media == "sgmii";
    phy->onI2c = adapter.media == "sgmii";
    BuildSfp(*phy, adapter.sfp);
    phy->linkModeAtReset = macType >= fumo_Q60 && macType <= fumo_Q71;
    phy->unreachable = macType >= fumo_rux8lan && macType <= fumo_vog_30 && SimFwFaultSet(device, "lom_phy_unreachable");
    // copper 00; SGMII 10; SerDes and fiber (a SerDes link to the module) 11.
    phy->linkMode = adapter.media == "sgmii" ? 2u : adapter.media == "copper" ? 0u : 3u;
    return phy;
}

void SimFw1PhyRelease(SimFw1Phy *phy) { delete phy; }

uint32_t SimFw1PhyControlWritten(SimFw1 *fw, uint32_t value, bool reset)
{
    constexpr uint32_t kCtrlPhyPowerDown = 0x01000000u; // bit 24
    SimFw1Phy *phy = fw->phy;
    if (phy == nullptr || !phy->strevan) {
        return value; // only the Strevan PHY powers down through CTRL
    }
    if (reset) {
        phy->poweredDown = false;
        return value & ~kCtrlPhyPowerDown;
    }
    phy->poweredDown = (value & kCtrlPhyPowerDown) != 0 && !SimFwFaultSet(phy->device, "phy_power_down_ignored");
    return value;
}

bool SimFw1PhyPoweredDown(SimFw1 *fw) { return fw->phy != nullptr && fw->phy->poweredDown; }

bool SimFw1PhyRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFw1Phy *phy = fw->phy;
    if (phy == nullptr) {
        return false;
    }
    switch (offset) {
    case SIM_FW1_MDIC:
        *value = phy->mdic;
        return true;
    case SIM_FW1_I2CCMD:
        *value = phy->i2ccmd;
        return true;
    case SIM_FW1_CTRL_EXT:
        if (!phy->linkModeAtReset || SimDeviceHasStoredRegister(phy->device, SIM_FW1_CTRL_EXT)) {
            return false;
        }
        *value = phy->linkMode << SIM_FW1_CTRL_EXT_LINK_MODE_SHIFT;
        return true;
    default:
        return false;
    }
}

bool SimFw1PhyWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFw1Phy *phy = fw->phy;
    if (phy == nullptr) {
        return false;
    }
    if (offset == SIM_FW1_MDIC) {
        RunMdic(*phy, value);
        return true;
    }
    if (offset == SIM_FW1_I2CCMD) {
        RunI2ccmd(*phy, value);
        return true;
    }
    return false;
}

bool SimFw1PhyMdioAccess(SimFw1Phy *phy, uint32_t address, uint32_t reg, bool write, uint16_t *value)
{
    if (phy == nullptr || !phy->onMdio || !Answers(*phy, address) || reg > kMdicRegMask) {
        return false;
    }
    if (write) {
        WritePhy(*phy, address, reg, *value);
    } else {
        *value = ReadPhy(*phy, address, reg);
    }
    return true;
}

uint32_t SimFw1PhyId(SimDevice *device)
{
    SimFw1Phy *phy = PhyOf(device);
    return phy != nullptr ? phy->id : 0;
}

bool SimFw1PhyRegister(SimDevice *device, uint32_t address, uint32_t page, uint32_t reg, uint16_t *value)
{
    SimFw1Phy *phy = PhyOf(device);
    if (phy == nullptr) {
        return false;
    }
    *value = Stored(*phy, address, page, reg);
    return true;
}

bool SimFw1PhyLoopsBack(SimFw1 *fw)
{
    constexpr uint16_t kControlLoopback = 0x4000u;
    SimFw1Phy *phy = fw->phy;
    if (phy == nullptr || !phy->onMdio) {
        return false;
    }
    // The control register at either address the PHY answers (the LOM
    // chipsets' module reaches their PHY at the second one).
    return (Stored(*phy, phy->address, 0, 0) & kControlLoopback) != 0 ||
           (phy->twoAddresses && (Stored(*phy, kDebugPhyAddress, 0, 0) & kControlLoopback) != 0);
}

uint16_t SimFw1PhyWakeupRegister(SimDevice *device, uint32_t reg)
{
    SimFw1Phy *phy = PhyOf(device);
    return phy != nullptr ? phy->wakeup[reg] : 0;
}

uint16_t SimFw1PhyDebugRegister(SimDevice *device, uint32_t reg)
{
    SimFw1Phy *phy = PhyOf(device);
    return phy != nullptr ? phy->debug[reg] : 0;
}

uint16_t SimFw1PhyMmdRegister(SimDevice *device, uint32_t address, uint32_t mmdDevice, uint32_t reg)
{
    SimFw1Phy *phy = PhyOf(device);
    return phy != nullptr ? phy->mmd[std::make_tuple(address, mmdDevice, reg)] : 0;
}

uint8_t SimFw1SfpByte(SimDevice *device, uint32_t address)
{
    SimFw1Phy *phy = PhyOf(device);
    return phy != nullptr && address < SIM_FW1_SFP_BYTES ? phy->sfp[address] : 0;
}

void SimFw1PhySetUnreachable(SimDevice *device, bool unreachable)
{
    SimFw1Phy *phy = PhyOf(device);
    if (phy != nullptr) {
        phy->unreachable = unreachable;
    }
}

std::vector<SimFw1PhyWriteRecord> SimFw1PhyWrites(SimDevice *device)
{
    SimFw1Phy *phy = PhyOf(device);
    return phy != nullptr ? phy->writes : std::vector<SimFw1PhyWriteRecord>();
}

void SimFw1PhyClearWrites(SimDevice *device)
{
    SimFw1Phy *phy = PhyOf(device);
    if (phy != nullptr) {
        phy->writes.clear();
        phy->mmdWrites.clear();
    }
}

std::vector<SimFw1PhyMmdWriteRecord> SimFw1PhyMmdWrites(SimDevice *device)
{
    SimFw1Phy *phy = PhyOf(device);
    return phy != nullptr ? phy->mmdWrites : std::vector<SimFw1PhyMmdWriteRecord>();
}
