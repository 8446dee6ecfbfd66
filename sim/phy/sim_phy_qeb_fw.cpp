// The QEB PHY's firmware ("qeb"): the code of its three microcontrollers
// and what they report.
//
// Until the tool uploads code, the PHY runs what it loaded from its EEPROM:
// every version reads the adapter's phy_firmware value, every build version
// 0, and every CRC check passes.
//
// NIMB RAM (device 0x1F): F840 sets the word pointer, F841 holds the word to
// write, F843 = 2 writes it (and steps the pointer when F844 bit 1 is set),
// F843 = 1 reads the word at the pointer into F842 (stepping it when F844
// bit 0 is set); commands finish at once. When bit 14 of the reset register
// F404 goes from 1 to 0 after words were written, the NIMB starts the code
// in its RAM: 1F.0000 then reads its first word, and F847 reads 1.
//
// SBus controller (receiver 0xFD) and SerDes (broadcast receiver 0xFF):
// while IMEM is enabled (controller register 1 bit 9, SerDes register 0 bit
// 30) words written to controller register 0x14 or SerDes register 0x0A are
// taken as code; enabling the SPICO (controller register 1 bit 8, SerDes
// register 7 bit 1) starts the code taken. Code is intact when its 32-bit
// words sum to zero (its check word); its first word carries the firmware
// version in bits 15..0 and the build version in bits 31..16.
//
// Interrupts: kind 1 to the controller (register 2, code in bits 15..0):
// 0 firmware version, 1 build version, 2 CRC check (1 intact, 0 not); kind 2
// to a SerDes lane (receivers 1-4, register 3, code in bits 31..16): 0
// firmware version, 0x3F build version, 0x3C CRC check (low byte 0 intact,
// 0xFF not). Other receivers and codes answer with the data they were sent.
//
// Temperature: a trigger pulse (F705 bit 5) with the sensor in reading mode
// (F706 bits 15..14 = 10) puts the temperature + 75 into the low byte of
// F707; its high byte is the alarm threshold + 75 (95 degrees at first).
// The end of a trigger pulse latches the over-temperature alarm (F705 bit
// 6) when that reading is above the threshold; reading F705 clears it.
// Fault phy_temp_alarm: "stuck" keeps the bit set through every read,
// "silent" never sets it.
// The FEC ability registers (device 1, (lane << 13) | 0x10AA and | 0x00AA)
// report both FEC kinds unless written. Counter blocks (devices 3 and 4)
// finish a reset (control bits 14 and 6) at once.
#include "sim_phy.h"

namespace {
constexpr uint32_t kQebDevice = 0x1F;
constexpr uint32_t kFecDevice = 1;
constexpr uint32_t kNimbWords = 0x8000;
constexpr uint16_t kResetControl = 0xF404;
constexpr uint16_t kNimbReset = 0x4000;
constexpr uint16_t kNimbStart = 0xF840;
constexpr uint16_t kNimbWriteData = 0xF841;
constexpr uint16_t kNimbReadData = 0xF842;
constexpr uint16_t kNimbCommand = 0xF843;
constexpr uint16_t kNimbControl = 0xF844;
constexpr uint16_t kNimbStatus = 0xF847;
constexpr uint16_t kNimbVersion = 0x0000;
constexpr uint16_t kTemperatureMode = 0xF706;
constexpr uint16_t kTemperatureTrigger = 0xF705;
constexpr uint16_t kTemperature = 0xF707;
constexpr int32_t kTemperatureOffset = 75;
constexpr uint16_t kTriggerPulse = 0x20;
constexpr uint16_t kTemperatureAlarm = 0x40;
constexpr int32_t kFirstThreshold = 95;
constexpr uint16_t kFecBothKinds = 0x3;
constexpr uint32_t kController = 0xFD00;
constexpr uint32_t kSerdesBroadcast = 0xFF00;
constexpr uint32_t kSerdesLanes = 4;

// The EEPROM's code until the tool uploads its own.
SimPhyQeb &Qeb(SimPhy *phy)
{
    SimPhyQeb &qeb = phy->qeb;
    if (!qeb.started) {
        qeb.started = true;
        qeb.nimbRam.assign(kNimbWords, 0);
        if (phy->registers.count(kQebDevice << 16 | kNimbVersion) == 0) {
            SimPhyStore(phy, kQebDevice, kNimbVersion, phy->adapter->phyFirmware);
        }
        qeb.sbus.version = phy->adapter->phyFirmware;
        qeb.serdes.version = phy->adapter->phyFirmware;
    }
    return qeb;
}

void StartCode(SimPhyQebCore &core)
{
    if (!core.loading && core.burst.empty()) {
        return;
    }
    core.loading = false;
    uint32_t sum = 0;
    for (uint32_t word : core.burst) {
        sum += word;
    }
    core.loaded = true;
    core.intact = !core.burst.empty() && sum == 0;
    core.version = core.intact ? static_cast<uint16_t>(core.burst[0]) : 0;
    core.build = core.intact ? static_cast<uint16_t>(core.burst[0] >> 16) : 0;
    core.burst.clear();
}

void SetLoading(SimPhyQebCore &core, bool loading)
{
    if (loading && !core.loading) {
        core.burst.clear();
    }
    core.loading = loading;
}

void RunNimbCommand(SimPhy *phy, uint16_t command)
{
    SimPhyQeb &qeb = Qeb(phy);
    uint16_t control = SimPhyStored(phy, kQebDevice, kNimbControl);
    uint32_t at = qeb.nimbPointer % kNimbWords;
    if (command == 2) {
        qeb.nimbRam[at] = SimPhyStored(phy, kQebDevice, kNimbWriteData);
        qeb.nimbWritten = true;
        qeb.nimbWords++;
        qeb.nimbPointer += (control & 0x2) != 0 ? 1 : 0;
    } else if (command == 1) {
        SimPhyStore(phy, kQebDevice, kNimbReadData, qeb.nimbRam[at]);
        qeb.nimbPointer += (control & 0x1) != 0 ? 1 : 0;
    }
}

bool IsFecAbility(uint32_t device, uint32_t reg)
{
    uint32_t low = reg & 0x1FFF;
    return device == kFecDevice && (reg >> 13) < 5 && (low == 0x10AA || low == 0x00AA);
}

bool IsCounterBlock(uint32_t device, uint32_t reg)
{
    const uint32_t blocks[] = {0x8100, 0x9010, 0xA010, 0xB010, 0xA210, 0xB210, 0xA410, 0xB410, 0xA610, 0xB610};
    for (uint32_t block : blocks) {
        if ((device == 3 || device == 4) && reg == block) {
            return true;
        }
    }
    return false;
}

uint16_t TemperatureRegister(SimPhy *phy)
{
    if (phy->registers.count(kQebDevice << 16 | kTemperature) == 0) {
        return static_cast<uint16_t>((kFirstThreshold + kTemperatureOffset) << 8 |
                                     ((Qeb(phy).temperature + kTemperatureOffset) & 0xFF));
    }
    return SimPhyStored(phy, kQebDevice, kTemperature);
}

uint16_t Reply(SimPhyQebCore &core, uint32_t what)
{
    return what == 0 ? core.version : core.build;
}
} // namespace

bool SimPhyQebFirmwareRead(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t *value)
{
    (void)Qeb(phy);
    if (IsFecAbility(device, reg)) {
        bool written = phy->registers.count(device << 16 | reg) != 0;
        *value = written ? SimPhyStored(phy, device, reg) : kFecBothKinds;
        return true;
    }
    if (IsCounterBlock(device, reg)) {
        *value = static_cast<uint16_t>(SimPhyStored(phy, device, reg) & ~0x4040u); // resets finish at once
        return true;
    }
    if (device != kQebDevice) {
        return false;
    }
    if (reg == kNimbCommand) {
        *value = static_cast<uint16_t>(SimPhyStored(phy, device, reg) & ~0x2u); // never busy
        return true;
    }
    if (reg == kTemperature) {
        *value = TemperatureRegister(phy);
        return true;
    }
    if (reg == kTemperatureTrigger) {
        const std::string fault = SimHostFault(phy->adapter->name, "phy_temp_alarm");
        SimPhyQeb &qeb = Qeb(phy);
        const bool alarm = fault == "stuck" || (fault != "silent" && qeb.temperatureAlarm);
        qeb.temperatureAlarm = false;
        *value = static_cast<uint16_t>((SimPhyStored(phy, device, reg) & ~kTemperatureAlarm) |
                                       (alarm ? kTemperatureAlarm : 0));
        return true;
    }
    return false;
}

void SimPhyQebFirmwareWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value)
{
    if (device != kQebDevice) {
        return;
    }
    SimPhyQeb &qeb = Qeb(phy);
    if (reg == kResetControl) {
        bool wasHeld = (SimPhyStored(phy, device, reg) & kNimbReset) != 0;
        if (wasHeld && (value & kNimbReset) == 0 && qeb.nimbWritten) {
            qeb.nimbWritten = false;
            SimPhyStore(phy, device, kNimbVersion, qeb.nimbRam[0]);
            SimPhyStore(phy, device, kNimbStatus, 1);
        }
    } else if (reg == kNimbStart) {
        qeb.nimbPointer = value;
    } else if (reg == kNimbCommand) {
        SimPhyStore(phy, device, reg, value);
        RunNimbCommand(phy, value);
    } else if (reg == kTemperatureTrigger && (value & kTriggerPulse) != 0 &&
               (SimPhyStored(phy, device, kTemperatureMode) & 0xC000) == 0x8000) {
        uint16_t current = TemperatureRegister(phy);
        SimPhyStore(phy, device, kTemperature,
                    static_cast<uint16_t>((current & 0xFF00) | ((qeb.temperature + kTemperatureOffset) & 0xFF)));
    } else if (reg == kTemperatureTrigger && (value & kTriggerPulse) == 0 &&
               (SimPhyStored(phy, device, reg) & kTriggerPulse) != 0) {
        // The pulse ends: the reading is judged against the threshold.
        const uint16_t reading = TemperatureRegister(phy);
        qeb.temperatureAlarm = (reading & 0xFF) > (reading >> 8);
    }
}

bool SimPhyQebSbusWritten(SimPhy *phy, uint32_t key, uint32_t value)
{
    SimPhyQeb &qeb = Qeb(phy);
    uint32_t receiver = key & 0xFF00;
    uint32_t reg = key & 0xFF;
    if (receiver == kController) {
        if (reg == 1) {
            SetLoading(qeb.sbus, (value & 0x200) != 0);
            if ((value & 0x100) != 0 && (value & 0x200) == 0) {
                StartCode(qeb.sbus);
            }
        } else if (reg == 0x14 && qeb.sbus.loading) {
            qeb.sbus.burst.push_back(value);
        } else if (reg == 2) {
            uint32_t code = value & 0xFFFF;
            uint16_t reply = static_cast<uint16_t>(value >> 16);
            if (code <= 1) {
                reply = Reply(qeb.sbus, code);
            } else if (code == 2) {
                reply = qeb.sbus.intact ? 1 : 0;
            }
            phy->sbus[receiver | 8] = static_cast<uint32_t>(reply) << 16;
            return true;
        }
        return false;
    }
    if (receiver == kSerdesBroadcast) {
        if (reg == 0) {
            SetLoading(qeb.serdes, (value & 0x40000000u) != 0);
        } else if (reg == 7 && (value & 0x2) != 0) {
            StartCode(qeb.serdes);
        } else if (reg == 0x0A && qeb.serdes.loading) {
            qeb.serdes.burst.push_back(value);
        }
        return false;
    }
    uint32_t lane = receiver >> 8;
    if (lane >= 1 && lane <= kSerdesLanes && reg == 3) {
        uint32_t code = value >> 16;
        uint16_t reply = static_cast<uint16_t>(value);
        if (code == 0) {
            reply = qeb.serdes.version;
        } else if (code == 0x3F) {
            reply = qeb.serdes.build;
        } else if (code == 0x3C) {
            reply = qeb.serdes.intact ? 0 : 0xFF;
        }
        phy->sbus[receiver | 4] = reply;
        return true;
    }
    return false;
}
