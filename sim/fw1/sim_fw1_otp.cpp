// The OTP memory of the simulated Q70 and Q71: its dwords, lock bits,
// protection bit and control register, kept in the adapter's state.
#include "sim_fw1_otp.h"

#include "fumo_mac_type.h"
#include "sim_control.h"
#include "sim_fw1_i.h"
#include "sim_fw1_invm.h"
#include "sim_fw_common.h"

namespace {
// Backs the OTP registers with a SimFw1Otp record that is loaded from state files at creation and
// written back whenever a bit is programmed. A register write is matched to its range, then passes
// the lock test and MayProgram before it changes anything. Where the dwords belong to the iNVM,
// they are fetched from and programmed through that model, and only the locks and the protection
// bit are held here. The enable flag and the busy time are not saved, so a new record starts
// disabled and ready.
const char *const kLockFile = "otp.bin";
const char *const kDataFile = "otp_data.bin";
} // namespace

struct SimFw1Otp {
    SimDevice *device = nullptr;
    bool inInvm = false;           // the dwords are the iNVM's (Q70)
    // Stays empty when inInvm is set, so test that flag before indexing.
    std::vector<uint32_t> dwords;  // Q71's own dwords
    std::vector<uint8_t> locks;    // one byte a lock bit
    bool protection = false;
    bool enabled = false;          // the control register holds a write-enable value
    uint64_t busyUntil = 0;        // the seam's clock
};

namespace {
SimFw1Otp *OtpOf(SimDevice *device)
{
    SimFw1 *fw = SimFw1Of(device);
    return fw != nullptr ? fw->otp : nullptr;
}

bool SaveLocks(const SimFw1Otp &otp)
{
    std::vector<uint8_t> bytes(otp.locks);
    bytes.push_back(otp.protection ? 1 : 0);
    return SimFwWriteStateBytes(otp.device, kLockFile, bytes);
}

// Needs all 64 entries in dwords, so it must not run for an iNVM-backed record.
bool SaveData(const SimFw1Otp &otp)
{
    std::vector<uint8_t> bytes(SIM_FW1_OTP_DWORDS * 4, 0);
    for (uint32_t i = 0; i < SIM_FW1_OTP_DWORDS; i++) {
        SimFwPut32(bytes.data(), 4 * i, otp.dwords[i]);
    }
    return SimFwWriteStateBytes(otp.device, kDataFile, bytes);
}

uint32_t Dword(SimFw1Otp *otp, uint32_t index)
{
    if (!otp->inInvm) {
        return otp->dwords[index];
    }
    const std::vector<uint32_t> records = SimFw1InvmDwords(otp->device);
    // The iNVM model may return fewer records than the index asks for; the missing ones read as 0.
    return index < records.size() ? records[index] : 0;
}

// Accepts only aligned offsets inside the range and leaves index untouched otherwise. For the lock
// bits, 0x12228 gives index 2, 0x1229C gives the last one, 31, and 0x122A0 is refused.
bool Index(uint32_t offset, uint32_t first, uint32_t count, uint32_t *index)
{
    if (offset < first || offset >= first + 4 * count || offset % 4 != 0) {
        return false;
    }
    *index = (offset - first) / 4;
    return true;
}

// Whether a programming write may land now; it keeps the array busy.
bool MayProgram(SimFw1Otp *otp)
{
    if (!otp->enabled || otp->protection) {
        return false;
    }
    // The period restarts from now: a write at 1000 ns reads busy up to 5999 and ready from 6000.
    otp->busyUntil = SimClockSeamNow() + SIM_FW1_OTP_PROGRAM_NS;
    return true;
}

void ProgramDword(SimFw1Otp *otp, uint32_t index, uint32_t value)
{
    // The lock is tested first because MayProgram starts the busy period, which a refused write
    // must not do. Dword 5 falls under lock 2 (5 / 2).
    if (otp->locks[index / SIM_FW1_OTP_DWORDS_PER_LOCK] != 0 || !MayProgram(otp)) {
        return; // locked or not enabled: the write goes nowhere
    }
    if (otp->inInvm) {
        (void)SimFw1InvmProgram(otp->device, index, value);
        return;
    }
    // Programming can only add bits: 0x0F followed by a write of 0xF0 leaves 0xFF, and a write of
    // 0 changes nothing yet still keeps the array busy.
    otp->dwords[index] |= value;
    (void)SaveData(*otp);
}

void ProgramLock(SimFw1Otp *otp, uint32_t index, uint32_t value)
{
    // A lock that is already set is left alone, with no new busy period and no save.
    if ((value & 1u) == 0 || otp->locks[index] != 0 || !MayProgram(otp)) {
        return;
    }
    otp->locks[index] = 1;
    (void)SaveLocks(*otp);
}
} // namespace

// The caller owns the record and frees it with SimFw1OtpRelease.
SimFw1Otp *SimFw1OtpCreate(SimDevice *device, uint32_t macType)
{
    if (macType != fumo_Q70 && macType != fumo_Q70_flashless && macType != fumo_Q71) {
        return nullptr;
    }
    auto *otp = new SimFw1Otp();
    otp->device = device;
    otp->inInvm = SimFw1HasInvm(macType);
    otp->locks.assign(SIM_FW1_OTP_LOCK_BITS, 0);
    std::vector<uint8_t> bytes;
    // A file that is absent or not exactly 33 bytes long is ignored, which leaves every lock and
    // the protection bit clear.
    if (SimFwReadStateBytes(device, kLockFile, &bytes) && bytes.size() == SIM_FW1_OTP_LOCK_BITS + 1) {
        for (uint32_t i = 0; i < SIM_FW1_OTP_LOCK_BITS; i++) {
            // Reduced to 0 or 1 because a register read returns this byte as it is.
            otp->locks[i] = bytes[i] != 0 ? 1 : 0;
        }
        otp->protection = bytes[SIM_FW1_OTP_LOCK_BITS] != 0;
    }
    if (!otp->inInvm) {
        otp->dwords.assign(SIM_FW1_OTP_DWORDS, 0);
        if (SimFwReadStateBytes(device, kDataFile, &bytes) && bytes.size() == SIM_FW1_OTP_DWORDS * 4) {
            for (uint32_t i = 0; i < SIM_FW1_OTP_DWORDS; i++) {
                otp->dwords[i] = SimFwGet32(bytes.data(), 4 * i);
            }
        }
    }
    return otp;
}

void SimFw1OtpRelease(SimFw1Otp *otp) { delete otp; }

bool SimFw1OtpRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFw1Otp *otp = fw->otp;
    uint32_t index = 0;
    if (otp == nullptr) {
        return false;
    }
    if (offset == SIM_FW1_OTP_CONTROL) {
        *value = SimClockSeamNow() < otp->busyUntil ? SIM_FW1_OTP_BUSY : SIM_FW1_OTP_READY;
        return true;
    }
    if (offset == SIM_FW1_OTP_PROTECTION) {
        *value = otp->protection ? 1u : 0u;
        return true;
    }
    if (Index(offset, SIM_FW1_OTP_LOCK, SIM_FW1_OTP_LOCK_BITS, &index)) {
        *value = otp->locks[index];
        return true;
    }
    if (!otp->inInvm && Index(offset, SIM_FW1_OTP_DATA, SIM_FW1_OTP_DWORDS, &index)) {
        *value = otp->dwords[index];
        return true;
    }
    return false; // Q70's dwords are the iNVM model's to read
}

bool SimFw1OtpWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFw1Otp *otp = fw->otp;
    uint32_t index = 0;
    if (otp == nullptr) {
        return false;
    }
    if (offset == SIM_FW1_OTP_CONTROL) {
        otp->enabled = value != 0;
        return true;
    }
    if (offset == SIM_FW1_OTP_PROTECTION) {
        // Setting protection does not go through MayProgram, so it needs no enable and starts no
        // busy period. Writing 0 never clears it.
        if ((value & 1u) != 0 && !otp->protection) {
            otp->protection = true;
            (void)SaveLocks(*otp);
        }
        return true;
    }
    if (Index(offset, SIM_FW1_OTP_LOCK, SIM_FW1_OTP_LOCK_BITS, &index)) {
        ProgramLock(otp, index, value);
        return true;
    }
    // Unlike the read hook, this takes the data range for both kinds of record. A refused write
    // still returns true, since the offset belongs to the OTP.
    if (Index(offset, SIM_FW1_OTP_DATA, SIM_FW1_OTP_DWORDS, &index)) {
        ProgramDword(otp, index, value);
        return true;
    }
    return false;
}

std::vector<uint32_t> SimFw1OtpDwords(SimDevice *device)
{
    SimFw1Otp *otp = OtpOf(device);
    std::vector<uint32_t> dwords;
    // The null test sits in the loop condition, so a device without an OTP yields an empty vector.
    for (uint32_t i = 0; otp != nullptr && i < SIM_FW1_OTP_DWORDS; i++) {
        dwords.push_back(Dword(otp, i));
    }
    return dwords;
}

std::vector<bool> SimFw1OtpLocks(SimDevice *device)
{
    SimFw1Otp *otp = OtpOf(device);
    std::vector<bool> locks;
    for (uint32_t i = 0; otp != nullptr && i < SIM_FW1_OTP_LOCK_BITS; i++) {
        locks.push_back(otp->locks[i] != 0);
    }
    return locks;
}

bool SimFw1OtpProtected(SimDevice *device)
{
    SimFw1Otp *otp = OtpOf(device);
    return otp != nullptr && otp->protection;
}
