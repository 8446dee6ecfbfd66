// The simulated LOM chipsets' software flag, reset, status bits, FWSM and
// interconnect (sim_fw1_lom.h).
#include "sim_fw1_lom.h"

#include "fumo_mac_type.h"
#include "sim_device.h"
#include "sim_fw1.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_hostif.h"
#include "sim_fw1_i.h"
#include "sim_fw1_phy.h"
#include "sim_fw1_q36.h"
#include "sim_fw1_q66lan.h"
#include "sim_fw_common.h"
#include "sim_host.h"

namespace {
// Models the registers through which host and firmware share a LOM port, with the state in a
// SimFw1Lom that exists for the LOM range of MAC types. The read and write hooks claim their
// offsets only when that state exists. Writes change the flag, the status bits and the event
// counts, and CTRL also reaches the register store and the PHY. FWSM is not stored but worked out
// at each read. The functions taking a SimDevice give access to the same state from outside the
// register path.
const char *const kFlagHeld = "lom_swflag_held";
const char *const kResetBlocked = "lom_phy_reset_blocked";
constexpr uint32_t kStatusBits = SIM_FW1_LOM_STATUS_LAN_INIT_DONE | SIM_FW1_LOM_STATUS_PHY_RESET_ASSERTED;
} // namespace

// The device is borrowed: releasing this state does not delete it.
struct SimFw1Lom {
    SimDevice *device = nullptr;
    uint32_t macType = 0;
    uint32_t extcnf = 0;        // EXTCNF_CTRL as the host wrote it (the flag included)
    uint32_t statusBits = 0;    // status bits 9 and 10
    uint32_t rarLocks = 0;
    SimFw1Trlw trlw;
    SimFw1LomCounts counts;
};

namespace {

SimFw1Lom *LomOf(SimDevice *device)
{
    SimFw1 *fw = SimFw1Of(device);
    return fw != nullptr ? fw->lom : nullptr;
}

bool FirmwareHoldsFlag(const SimFw1Lom &lom) { return SimFwFaultSet(lom.device, kFlagHeld); }

uint32_t Fwsm(const SimFw1Lom &lom)
{
    const SimAdapter &adapter = *lom.device->adapter;
    // The masks keep a too large mode or lock count out of the neighbouring fields.
    uint32_t fwsm = (adapter.fwValid ? SIM_FW1_FWSM_VALID : 0) |
                    ((adapter.fwMode << SIM_FW1_FWSM_MODE_SHIFT) & SIM_FW1_FWSM_MODE_MASK) |
                    ((lom.rarLocks << SIM_FW1_LOM_FWSM_RAR_LOCK_SHIFT) & SIM_FW1_LOM_FWSM_RAR_LOCK_MASK);
    // The bit means allowed, so the fault shows as a zero.
    if (!SimFwFaultSet(lom.device, kResetBlocked)) {
        fwsm |= SIM_FW1_LOM_FWSM_RESET_ALLOWED;
    }
    return fwsm;
}

// Counts changes rather than writes: setting a flag already held adds nothing to flagTaken.
void WriteExtcnf(SimFw1Lom *lom, uint32_t value)
{
    const bool held = (lom->extcnf & SIM_FW1_LOM_SWFLAG) != 0;
    const bool wanted = (value & SIM_FW1_LOM_SWFLAG) != 0;
    // While the firmware holds the flag the host's bit is dropped here, yet reads of the register
    // show it set, so a host waiting for it to clear keeps waiting. Other bits of the value are
    // stored as usual.
    if (FirmwareHoldsFlag(*lom)) {
        if (wanted) {
            lom->counts.flagRefused++;
        }
        value &= ~SIM_FW1_LOM_SWFLAG;
    } else if (wanted && !held) {
        lom->counts.flagTaken++;
    } else if (!wanted && held) {
        lom->counts.flagReleased++;
    }
    lom->extcnf = value;
}

void WriteCtrl(SimFw1Lom *lom, uint32_t value)
{
    SimDevice *device = lom->device;
    if ((value & SIM_FW1_LOM_CTRL_RESET) != 0) {
        lom->counts.resets++;
        // A reset drops the host's flag without counting it in flagReleased.
        lom->extcnf &= ~SIM_FW1_LOM_SWFLAG;
        // The reset is complete within this write, so a host polling the status finds the bit at
        // once.
        lom->statusBits |= SIM_FW1_LOM_STATUS_LAN_INIT_DONE;
    }
    if ((value & SIM_FW1_LOM_CTRL_PHY_RESET) != 0) {
        lom->counts.phyResets++;
        lom->statusBits |= SIM_FW1_LOM_STATUS_PHY_RESET_ASSERTED;
    }
    if ((value & SIM_FW1_LOM_CTRL_LANPHYPC_OVERRIDE) != 0) {
        lom->counts.toggles++;
        (void)SimDeviceStoreRegister(device, SIM_FW1_CTRL_EXT,
                                     SimDeviceStoredRegister(device, SIM_FW1_CTRL_EXT) | SIM_FW1_LOM_CTRL_EXT_LPCD);
        // The power toggle makes a PHY that had stopped answering reachable again.
        SimFw1PhySetUnreachable(device, false);
    }
    // After a device reset both reset bits read back as zero. A PHY reset written alone stays in
    // the stored CTRL until the host writes it clear.
    if ((value & SIM_FW1_LOM_CTRL_RESET) != 0) {
        value &= ~(SIM_FW1_LOM_CTRL_RESET | SIM_FW1_LOM_CTRL_PHY_RESET);
    }
    (void)SimDeviceStoreRegister(device, SIM_FW1_CTRL, value);
}

} // namespace

SimFw1Lom *SimFw1LomCreate(SimDevice *device, uint32_t macType)
{
    // A range test on the MAC type values, so it depends on their order.
    if (macType < fumo_rux8lan || macType > fumo_vog_30) {
        return nullptr;
    }
    auto *lom = new SimFw1Lom();
    lom->device = device;
    lom->macType = macType;
    return lom;
}

void SimFw1LomRelease(SimFw1Lom *lom) { delete lom; }

bool SimFw1LomRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFw1Lom *lom = fw->lom;
    if (lom == nullptr) {
        return false;
    }
    switch (offset) {
    case SIM_FW1_LOM_EXTCNF_CTRL:
        *value = lom->extcnf | (FirmwareHoldsFlag(*lom) ? SIM_FW1_LOM_SWFLAG : 0);
        return true;
    case SIM_FW1_FWSM:
        *value = Fwsm(*lom);
        return true;
    case SIM_FW1_TRLW_CTRL:
        *value = lom->trlw.ctrl;
        return true;
    default:
        return false;
    }
}

bool SimFw1LomWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFw1Lom *lom = fw->lom;
    if (lom == nullptr) {
        return false;
    }
    switch (offset) {
    case SIM_FW1_LOM_EXTCNF_CTRL:
        WriteExtcnf(lom, value);
        return true;
    // LomRead has no case for CTRL; WriteCtrl puts the value in the register store instead.
    case SIM_FW1_CTRL:
        WriteCtrl(lom, value);
        return true;
    // Claimed and dropped, so the value written is not kept.
    case SIM_FW1_FWSM:
        return true; // the firmware's register
    case SIM_FW1_TRLW_CTRL:
        SimFw1TrlwWrite(&lom->trlw, value);
        return true;
    default:
        return false;
    }
}

bool SimFw1LomStatus(SimFw1 *fw, uint32_t *bits)
{
    if (fw->lom == nullptr) {
        return false;
    }
    *bits = fw->lom->statusBits;
    return true;
}

bool SimFw1LomWriteStatus(SimFw1 *fw, uint32_t value)
{
    if (fw->lom == nullptr) {
        return false;
    }
    // Writing zero clears a bit and writing one keeps it: 0x600 with 0x200 written leaves 0x200.
    // The inverted mask shields bits other than these two.
    fw->lom->statusBits &= value | ~kStatusBits;
    return true;
}

// The pointer goes into the LOM state and is valid until SimFw1LomRelease.
SimFw1Trlw *SimFw1LomTrlw(SimFw1 *fw) { return fw != nullptr && fw->lom != nullptr ? &fw->lom->trlw : nullptr; }

SimFw1LomCounts SimFw1LomCountsOf(SimDevice *device)
{
    SimFw1Lom *lom = LomOf(device);
    return lom != nullptr ? lom->counts : SimFw1LomCounts();
}

bool SimFw1LomFlagHeld(SimDevice *device)
{
    SimFw1Lom *lom = LomOf(device);
    return lom != nullptr && (lom->extcnf & SIM_FW1_LOM_SWFLAG) != 0;
}

bool SimFw1LomSetRarLocks(SimDevice *device, uint32_t count)
{
    SimFw1Lom *lom = LomOf(device);
    if (lom == nullptr) {
        return false;
    }
    // Stored unclipped; Fwsm cuts it to the field's width when read.
    lom->rarLocks = count;
    return true;
}

bool SimFw1TrlwRegister(SimDevice *device, uint32_t reg, uint16_t *value)
{
    SimFw1 *fw = SimFw1Of(device);
    SimFw1Trlw *trlw = SimFw1Q66lanTrlw(fw);
    // The Q66lan's interconnect comes first; the LOM's is used when there is none.
    if (trlw == nullptr) {
        trlw = SimFw1LomTrlw(fw);
    }
    if (trlw == nullptr || reg >= SIM_FW1_TRLW_REGISTERS) {
        return false;
    }
    *value = trlw->registers[reg];
    return true;
}
