// The simulated 1-gigabit controller's register file: its generation, the
// registers it answers itself, the ranges it does not decode, the gate of a
// dead window or a function out of D0, the LOM indirect window and the
// register write log. Offsets no rule here names are the device's stored
// register file (sim_device.h), as for a device without a model.
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

#include "kep_platform.h"
#include "olvi_devids.h"
#include "sim_device_state.h"
#include "sim_fw1_breaker.h"
#include "sim_fw1_eee.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_flash.h"
#include "sim_fw1_flsw.h"
#include "sim_fw1_hostif.h"
#include "sim_fw1_i.h"
#include "sim_fw1_invm.h"
#include "sim_fw1_irq.h"
#include "sim_fw_msi.h"
#include "sim_fw1_lom.h"
#include "sim_fw1_lom_flash.h"
#include "sim_fw1_mdio.h"
#include "sim_fw1_otp.h"
#include "sim_fw1_phy.h"
#include "sim_fw1_pktbuf.h"
#include "sim_fw1_q36.h"
#include "sim_fw1_q66lan.h"
#include "sim_fw1_queues.h"
#include "sim_fw1_regbits.h"
#include "sim_fw1_shadow.h"
#include "sim_fw1_stats.h"
#include "sim_fw1_sync.h"
#include "sim_fw1_thermal.h"
#include "sim_fw1_timesync.h"
#include "sim_fw1_ipsec.h"
#include "sim_fw1_qav.h"
#include "sim_fw1_vf.h"
#include "sim_fw_cable.h"
#include "sim_fw_common.h"
#include "sim_fw_wakeup.h"
#include "sim_host.h"

// The family's generations by shared-code MAC type. The PM capability sits
// at 0xC8 up to the LOM chipsets and at 0x40 from the server family on; the
// two oldest generations decode nothing in 0x5800-0xFFFF; MSI-X comes with
// the Q39 and the server family on; the PCI I/O configuration window with
// the later LOM chipsets and the server family from the Q64 on.
const SimFw1Generation kSimFw1Generations[] = {
    // first, last, name, PM, hole, oldest, PCIe, MSI-X, SR-IOV, config window, indirect window
    {fumo_Q17, fumo_Q17, "Q17", SIM_FW1_PM_CAPABILITY_OLD, true, true, false, false, false, false, false},
    {fumo_Q19, fumo_Q19, "Q19", SIM_FW1_PM_CAPABILITY_OLD, true, false, false, false, false, false, false},
    {fumo_Q30, fumo_Q30, "Q30", SIM_FW1_PM_CAPABILITY_OLD, false, false, false, false, false, false, false},
    {fumo_Q13, fumo_Q32_rev2, "Q13", SIM_FW1_PM_CAPABILITY_OLD, false, false, false, false, false, false, false},
    {fumo_Q16, fumo_Q33_rev2, "Q16", SIM_FW1_PM_CAPABILITY_OLD, false, false, false, false, false, false, false},
    {fumo_Q36, fumo_Q38, "Q36", SIM_FW1_PM_CAPABILITY_OLD, false, false, true, false, false, false, false},
    {fumo_Q39, fumo_Q39, "Q39", SIM_FW1_PM_CAPABILITY_OLD, false, false, true, true, false, false, false},
    {fumo_Q39_sibling, fumo_Q39_sibling, "Q39 sibling", SIM_FW1_PM_CAPABILITY_OLD, false, false, true, false, false, false, false},
    {fumo_Q66lan, fumo_Q66lan, "Q66lan", SIM_FW1_PM_CAPABILITY_OLD, false, false, true, false, false, false, false},
    {fumo_rux8lan, fumo_voglan, "LOM", SIM_FW1_PM_CAPABILITY_OLD, false, false, true, false, false, false, true},
    {fumo_vog2lan, fumo_vog_30, "LOM late", SIM_FW1_PM_CAPABILITY_OLD, false, false, true, false, false, true, true},
    {fumo_Q60, fumo_Q60, "Q60", SIM_FW1_PM_CAPABILITY_NEW, false, false, true, true, false, false, false},
    {fumo_Q61, fumo_Q61, "Q61", SIM_FW1_PM_CAPABILITY_NEW, false, false, true, true, true, false, false},
    {fumo_Q64, fumo_Q64, "Q64", SIM_FW1_PM_CAPABILITY_NEW, false, false, true, true, false, true, false},
    {fumo_Q73, fumo_Q73, "Q73", SIM_FW1_PM_CAPABILITY_NEW, false, false, true, true, true, true, false},
    {fumo_Q74, fumo_Q74, "Q74", SIM_FW1_PM_CAPABILITY_NEW, false, false, true, true, false, true, false},
    {fumo_Q70, fumo_Q70_flashless, "Q70", SIM_FW1_PM_CAPABILITY_NEW, false, false, true, true, false, true, false},
    {fumo_Q71, fumo_Q71, "Q71", SIM_FW1_PM_CAPABILITY_NEW, false, false, true, true, false, true, false},
    {fumo_Q61_vf, fumo_Q73_vf, "VF", 0, false, false, true, true, false, false, false},
};
const uint32_t kSimFw1GenerationCount = sizeof kSimFw1Generations / sizeof kSimFw1Generations[0];

namespace {
// The global and device reset bits of CTRL.
const uint32_t kCtrlResets = SIM_FW1_CTRL_GLOBAL_RESET | SIM_FW1_CTRL_DEVICE_RESET;
// The register offsets of the newer layout that the oldest MAC keeps
// elsewhere (its receive addresses at 0x40, its multicast table at 0x200,
// its receive and transmit descriptor rings below 0x450, ...): on that MAC
// they reach nothing.
const uint32_t kNewerLayoutOffsets[] = {
    0x2160, 0x2168, 0x2410, 0x2418, 0x2800, 0x2804, 0x2808, 0x2810, 0x2818, 0x2820, 0x2900, 0x2904, 0x2908,
    0x2910, 0x2918, 0x3410, 0x3418, 0x3800, 0x3804, 0x3808, 0x3810, 0x3818, 0x3820, 0x5200, 0x5400, 0x5600,
};

bool NotDecoded(const SimFw1Generation &generation, uint32_t offset)
{
    if (offset >= SIM_FW1_REGISTER_WINDOW) {
        return true;
    }
    if (generation.legacyHole && offset >= SIM_FW1_LEGACY_HOLE_FIRST && offset <= SIM_FW1_LEGACY_HOLE_LAST) {
        return true;
    }
    if (generation.oldestLayout) {
        for (uint32_t newer : kNewerLayoutOffsets) {
            if (newer == offset) {
                return true;
            }
        }
    }
    return false;
}

// The link runs at 1000 Mb/s unless CTRL forces another speed.
uint32_t StatusSpeed(SimDevice *device)
{
    const uint32_t ctrl = SimDeviceStoredRegister(device, SIM_FW1_CTRL);
    if ((ctrl & SIM_FW1_CTRL_FORCE_SPEED) == 0) {
        return SIM_FW1_STATUS_SPEED_1000;
    }
    const uint32_t forced = (ctrl & SIM_FW1_CTRL_SPEED_MASK) >> SIM_FW1_CTRL_SPEED_SHIFT;
    return (forced << SIM_FW1_STATUS_SPEED_SHIFT) & SIM_FW1_STATUS_SPEED_MASK;
}

uint32_t StatusValue(const SimAdapter &adapter, SimDevice *device)
{
    uint32_t status = SIM_FW1_STATUS_FULL_DUPLEX | StatusSpeed(device) | SIM_FW1_STATUS_GIO_MASTER |
                      (static_cast<uint32_t>(adapter.function & 0x3u) << SIM_FW1_STATUS_LAN_ID_SHIFT);
    if (SimFwCableLinkUp(adapter)) {
        status |= SIM_FW1_STATUS_LINK_UP;
    }
    return status;
}

// A fw1 record only for devices whose ID the family lists: any other keeps
// the generic register file.
SimFw1 *Modelled(SimDevice *device)
{
    SimFw1 *fw = SimFw1Of(device);
    return fw != nullptr && fw->generation != nullptr ? fw : nullptr;
}

void LogWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    if (!fw->logWrites) {
        return;
    }
    fw->writes.push_back({offset, value, fw->throughConfigWindow});
    if (fw->logDescriptor < 0) {
        const std::string path = SimDeviceStateFile(*fw->device->adapter, "register_writes.txt");
        fw->logDescriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fw->logDescriptor >= 0) {
        char line[48];
        const int length = std::snprintf(line, sizeof line, "0x%08x 0x%08x%s\n", offset, value,
                                         fw->throughConfigWindow ? " window" : "");
        if (write(fw->logDescriptor, line, static_cast<size_t>(length)) != length) {
            // The in-process log keeps the entry; the file is for programs a test runs.
        }
    }
}

// The LOM indirect window's command: the device reads or writes the
// register the address register names and raises the done bit, unless the
// indirect_no_done switch holds it down.
void RunIndirectCommand(SimFw1 *fw, uint32_t command)
{
    SimDevice *device = fw->device;
    fw->indirectCommand = command & ~SIM_FW1_INDIRECT_DONE;
    const uint32_t kind = command & 0x3u;
    if (kind != SIM_FW1_INDIRECT_READ && kind != SIM_FW1_INDIRECT_WRITE) {
        return;
    }
    if (SimFwFaultCounted(device, "indirect_no_done")) {
        return;
    }
    // The circuit breaker's registers are in the manageability space behind
    // the window; every other target is the register file.
    const uint32_t target = SimDeviceStoredRegister(device, SIM_FW1_INDIRECT_ADDRESS);
    if (kind == SIM_FW1_INDIRECT_READ) {
        uint32_t value = 0;
        if (!SimFw1BreakerIndirectRead(fw, target, &value)) {
            (void)SimDeviceReadRegister(device, target, &value);
        }
        (void)SimDeviceStoreRegister(device, SIM_FW1_INDIRECT_READ_DATA, value);
    } else {
        const uint32_t value = SimDeviceStoredRegister(device, SIM_FW1_INDIRECT_WRITE_DATA);
        if (!SimFw1BreakerIndirectWrite(fw, target, value)) {
            (void)SimDeviceWriteRegister(device, target, value);
        }
    }
    fw->indirectCommand |= SIM_FW1_INDIRECT_DONE;
}
} // namespace

// Asked at nearly every register and flash access: the answer for the last
// device id asked is kept (a host's adapters seldom alternate), since the
// lookup walks the whole device-id table.
uint32_t SimFw1MacType(uint16_t deviceId)
{
    thread_local bool known = false;
    thread_local uint16_t knownId = 0;
    thread_local uint32_t knownType = 0;
    if (!known || knownId != deviceId) {
        knownType = olvi_mac_type_for_device_id(olvi_identify_device_id(deviceId));
        knownId = deviceId;
        known = true;
    }
    return knownType;
}

const SimFw1Generation *SimFw1GenerationOf(uint32_t macType)
{
    for (const auto &generation : kSimFw1Generations) {
        if (macType >= generation.firstMacType && macType <= generation.lastMacType) {
            return &generation;
        }
    }
    return nullptr;
}

SimFw1 *SimFw1Of(SimDevice *device)
{
    if (device == nullptr || device->state == nullptr || device->adapter == nullptr ||
        device->adapter->family != "1g") {
        return nullptr;
    }
    return static_cast<SimFw1 *>(device->state->family);
}

uint32_t SimFw1PmControlOffset(const SimFw1 &fw)
{
    return fw.generation != nullptr && fw.generation->pmCapability != 0
               ? fw.generation->pmCapability + SIM_FW1_PM_CONTROL
               : 0;
}

bool SimFw1ReadConfigImage(const SimDevice *device, uint32_t offset, uint32_t *value)
{
    return SimFwReadConfigImage(device, offset, value);
}

void *SimFw1CreateState(SimDevice *device)
{
    auto *fw = new SimFw1();
    fw->device = device;
    fw->macType = SimFw1MacType(device->adapter->deviceId);
    fw->generation = SimFw1GenerationOf(fw->macType);
    fw->logWrites = device->adapter->registerWriteLog;
    fw->cableLinkUp = device->adapter->linkStatus == "Up";
    uint32_t dword = 0;
    const uint32_t pm = SimFw1PmControlOffset(*fw);
    if (pm != 0 && SimFw1ReadConfigImage(device, pm, &dword)) {
        fw->powerState = dword & SIM_FW1_PM_STATE_MASK;
    }
    for (uint32_t vector = 0; vector < SIM_FW1_MSIX_VECTORS; vector++) {
        fw->msix[(vector * SIM_FW1_MSIX_ENTRY_SIZE + SIM_FW1_MSIX_VECTOR_CONTROL) / 4] = 1; // masked
    }
    if (fw->generation != nullptr) {
        fw->eeprom = SimFw1EepromCreate(device);
        fw->phy = SimFw1PhyCreate(device, fw->macType);
        fw->hostif = SimFw1HostifCreate(device, fw->macType);
        fw->sync = SimFw1SyncCreate(device, fw->macType);
        fw->shadow = SimFw1ShadowCreate(device, fw->macType);
        fw->invm = SimFw1InvmCreate(device, fw->macType);
        fw->q36 = SimFw1Q36Create(device, fw->macType, fw->eeprom);
        fw->q66lan = SimFw1Q66lanCreate(device, fw->macType);
        fw->lomFlash = SimFw1LomFlashCreate(device, fw->macType);
        fw->lom = SimFw1LomCreate(device, fw->macType);
        fw->flsw = SimFw1FlswCreate(device, fw->macType);
        fw->otp = SimFw1OtpCreate(device, fw->macType);
        fw->mdio = SimFw1MdioCreate(fw->macType);
        fw->timesync = SimFw1TimesyncCreate(fw->macType);
        fw->vf = SimFw1VfCreate(device, fw->macType);
        fw->qav = SimFw1QavCreate(fw->macType);
        fw->ipsec = SimFw1IpsecCreate(fw->macType);
        fw->breaker = SimFw1BreakerCreate(fw->macType);
        fw->pktbuf = SimFw1PktbufCreate(fw);
    }
    if (fw->generation != nullptr && fw->generation->configWindow &&
        SimFw1ReadConfigImage(device, SIM_FW1_CONFIG_WINDOW_ADDRESS, &dword)) {
        fw->windowAddress = dword;
    }
    return fw;
}

void SimFw1ReleaseState(void *state)
{
    auto *fw = static_cast<SimFw1 *>(state);
    if (fw != nullptr && fw->logDescriptor >= 0) {
        close(fw->logDescriptor);
    }
    if (fw != nullptr) {
        SimFw1EepromRelease(fw->eeprom);
        SimFw1PhyRelease(fw->phy);
        SimFw1HostifRelease(fw->hostif);
        SimFw1SyncRelease(fw->sync);
        SimFw1ShadowRelease(fw->shadow);
        SimFw1InvmRelease(fw->invm);
        SimFw1Q36Release(fw->q36);
        SimFw1Q66lanRelease(fw->q66lan);
        SimFw1LomFlashRelease(fw->lomFlash);
        SimFw1LomRelease(fw->lom);
        SimFw1FlswRelease(fw->flsw);
        SimFw1OtpRelease(fw->otp);
        SimFw1MdioRelease(fw->mdio);
        SimFw1TimesyncRelease(fw->timesync);
        SimFw1VfRelease(fw->vf);
        SimFw1QavRelease(fw->qav);
        SimFw1IpsecRelease(fw->ipsec);
        SimFw1BreakerRelease(fw->breaker);
        SimFw1PktbufRelease(fw->pktbuf);
    }
    delete fw;
}

bool SimFw1AdmitRegisterAccess(SimDevice *device, uint32_t offset, const uint32_t *written)
{
    SimFw1 *fw = Modelled(device);
    if (fw == nullptr) {
        return true;
    }
    // The configuration window reaches the registers over configuration
    // cycles, which a dead memory window or a function in D3 still takes.
    const bool open = fw->throughConfigWindow || (!device->adapter->deadWindow && fw->powerState == 0);
    if (open && written != nullptr) {
        LogWrite(fw, offset, *written);
    }
    return open;
}

bool SimFw1ReadRegister(SimDevice *device, uint32_t offset, uint32_t *value)
{
    SimFw1 *fw = Modelled(device);
    if (fw == nullptr) {
        return false;
    }
    if (offset == SIM_FW1_STATUS) {
        uint32_t lomBits = 0;
        *value = StatusValue(*device->adapter, device) | (SimFw1LomStatus(fw, &lomBits) ? lomBits : 0);
        if (SimFw1PhyPoweredDown(fw)) {
            *value &= ~SIM_FW1_STATUS_LINK_UP; // a powered-down PHY has no link
        }
        return true;
    }
    if (NotDecoded(*fw->generation, offset)) {
        *value = 0;
        return true;
    }
    if (fw->generation->indirectWindow && offset == SIM_FW1_INDIRECT_COMMAND) {
        *value = fw->indirectCommand;
        return true;
    }
    if (SimFw1BreakerRead(fw, offset, value) || SimFw1PktbufRead(fw, offset, value)) {
        return true;
    }
    if (SimFw1IpsecRead(fw, offset, value) || SimFw1QavRead(fw, offset, value) || SimFw1MdioRead(fw, offset, value) || SimFw1FlashRead(fw, offset, value) ||
        SimFw1PhyRead(fw, offset, value) ||
        SimFw1HostifRead(fw, offset, value)) {
        return true;
    }
    if (SimFw1TimesyncRead(fw, offset, value) || SimFw1StatsRead(fw, offset, value) || SimFw1VfRead(fw, offset, value) ||
        SimFw1EeeRead(fw, offset, value) || SimFw1IrqRead(fw, offset, value) || SimFw1ThermalRead(fw, offset, value)) {
        return true;
    }
    return SimFw1FlswRead(fw, offset, value) || SimFw1OtpRead(fw, offset, value) ||
           SimFw1Q36Read(fw, offset, value) || SimFw1EepromRead(fw, offset, value) ||
           SimFw1SyncRead(fw, offset, value) ||
           SimFw1ShadowRead(fw, offset, value) ||
           SimFw1InvmRead(fw, offset, value) ||
           SimFw1Q66lanRead(fw, offset, value) || SimFw1LomRead(fw, offset, value) ||
           SimFw1LomFlashRead(fw, offset, value);
}

namespace {
bool ModelWrite(SimFw1 *fw, uint32_t offset, uint32_t value);
} // namespace

bool SimFw1WriteRegister(SimDevice *device, uint32_t offset, uint32_t value)
{
    SimFw1 *fw = Modelled(device);
    if (fw == nullptr) {
        return false;
    }
    if (offset == SIM_FW1_CTRL) {
        // A reset powers the PHY up again; bit 24 otherwise powers it down.
        value = SimFw1PhyControlWritten(fw, value, (value & kCtrlResets) != 0);
    }
    if (offset == SIM_FW1_CTRL && (value & kCtrlResets) != 0) {
        SimFwCableReset(device); // the link goes down on both ends of a cable
        SimFw1PktbufReset(fw);
        if (!ModelWrite(fw, offset, value)) {
            (void)SimDeviceStoreRegister(device, offset, value);
        }
        if (SimFw1ResetsRegisters(fw)) {
            SimFw1ApplyResetValues(fw);
        } else {
            // The reset bits clear themselves on every generation, whichever
            // model took the write: a later read-modify-write of CTRL (the
            // Q19's bit-banged MDIO writes it for every bit) resets nothing.
            const uint32_t stored = SimDeviceStoredRegister(device, offset);
            (void)SimDeviceStoreRegister(device, offset, stored & ~kCtrlResets);
        }
        return true;
    }
    return ModelWrite(fw, offset, value);
}

namespace {
bool ModelWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    // A register of implemented bits keeps only those, whoever takes the write.
    const bool bitsOnly = SimFw1RegbitsFilter(fw, offset, &value);
    if (offset == SIM_FW1_STATUS) {
        (void)SimFw1LomWriteStatus(fw, value);
        return true; // read-only but for the LOM chipsets' status bits
    }
    if (NotDecoded(*fw->generation, offset)) {
        return true; // read-only or not decoded: the write goes nowhere
    }
    if (fw->generation->indirectWindow && offset == SIM_FW1_INDIRECT_COMMAND) {
        RunIndirectCommand(fw, value);
        return true;
    }
    if (SimFw1BreakerWrite(fw, offset, value) || SimFw1PktbufWrite(fw, offset, value)) {
        return true;
    }
    if (SimFw1IpsecWrite(fw, offset, value) || SimFw1QavWrite(fw, offset, value) || SimFw1QueueWrite(fw, offset, value) || SimFw1MdioWrite(fw, offset, value) ||
        SimFw1FlashWrite(fw, offset, value) || SimFw1PhyWrite(fw, offset, value) || SimFw1HostifWrite(fw, offset, value)) {
        return true;
    }
    if (SimFw1TimesyncWrite(fw, offset, value) || SimFw1StatsWrite(fw, offset, value) ||
        SimFw1VfWrite(fw, offset, value) || SimFw1IrqWrite(fw, offset, value) ||
        SimFw1ThermalWrite(fw, offset, value) ||
        SimFwWakeUpStatusWrite(fw->device, SIM_FW_WAKE_STATUS, offset, value)) {
        return true;
    }
    return SimFw1FlswWrite(fw, offset, value) || SimFw1OtpWrite(fw, offset, value) ||
           SimFw1Q36Write(fw, offset, value) || SimFw1EepromWrite(fw, offset, value) ||
           SimFw1SyncWrite(fw, offset, value) ||
           SimFw1ShadowWrite(fw, offset, value) ||
           SimFw1InvmWrite(fw, offset, value) ||
           SimFw1Q66lanWrite(fw, offset, value) || SimFw1LomWrite(fw, offset, value) ||
           SimFw1LomFlashWrite(fw, offset, value) || (bitsOnly && SimDeviceStoreRegister(fw->device, offset, value));
}
} // namespace

bool SimFw1MsixAccess(SimDevice *device, uint32_t offset, bool write, uint32_t *value)
{
    SimFw1 *fw = Modelled(device);
    if (fw == nullptr || !fw->generation->msix || offset >= SIM_FW1_MSIX_WINDOW || (offset & 3u) != 0) {
        return false;
    }
    if (fw->powerState != 0) {
        *value = SIM_FW1_DEAD_WINDOW;
        return true;
    }
    const uint32_t tableEnd = SIM_FW1_MSIX_VECTORS * SIM_FW1_MSIX_ENTRY_SIZE;
    if (offset >= tableEnd) {
        if (!write) {
            // The pending bits of the masked vectors that were raised.
            *value = offset == SIM_FW1_MSIX_PENDING ? fw->msixPending : 0;
        }
        return true;
    }
    uint32_t &dword = fw->msix[offset / 4];
    if (write) {
        const bool control = offset % SIM_FW1_MSIX_ENTRY_SIZE == SIM_FW1_MSIX_VECTOR_CONTROL;
        dword = control ? (*value & 1u) : *value;
        if (control) {
            SimFw1MsixVectorControlWritten(fw, offset / SIM_FW1_MSIX_ENTRY_SIZE);
        }
    } else {
        *value = dword;
    }
    return true;
}

uint32_t SimFw1PowerState(SimDevice *device)
{
    SimFw1 *fw = SimFw1Of(device);
    return fw != nullptr ? fw->powerState : 0;
}

std::vector<SimFw1RegisterWrite> SimFw1RegisterWrites(SimDevice *device)
{
    SimFw1 *fw = SimFw1Of(device);
    return fw != nullptr ? fw->writes : std::vector<SimFw1RegisterWrite>();
}

std::vector<SimFw1RegisterWrite> SimFw1ParseRegisterWrites(const std::string &text)
{
    std::vector<SimFw1RegisterWrite> writes;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned offset = 0, value = 0;
        char road[8] = {};
        const int fields = std::sscanf(line.c_str(), "%x %x %7s", &offset, &value, road);
        if (fields >= 2) {
            writes.push_back({offset, value, fields == 3 && std::string(road) == "window"});
        }
    }
    return writes;
}
