// The NVM side of the simulated 10-gigabit adapter of the older
// generations. J21 and J23 have a serial (SPI) EEPROM behind EEC: while the
// host holds the request bit (the grant follows it) bits 0-2 drive the
// part's clock, chip select (1 deselects) and data in, and bit 3 reads its
// data out; EERD and EEWR reach the same words through the one-word engine.
// The part (sim_eeprom.h) keeps its words in the NVM file, so every process
// sees the same EEPROM; its write-in-progress time runs on the seam's clock.
// J46 and the J47 family keep their words in a Shadow RAM: the
// NVM file's first words, which EERD/EEWR (and on the J47 family the
// host-interface commands 0x31 and 0x33) read and write; the firmware backs
// it with two banks at the start of the flash (the NVM file from
// SIM_FW10_FLASH_BASE on), a bank valid when bits 7-6 of its word 0 read
// 01. A commit (EEC bit 23 on J46, command 0x36 on the J47 family) writes
// the Shadow RAM into the bank that is not the valid one, after erasing it,
// and then takes the valid mark from the other; EEC bit 25 shows the second
// bank valid, bit 26 that no commit is running. A Shadow RAM without room
// for its two banks (an NVM file of SIM_FW10_FLASH_BASE bytes or less, or a
// small flash) is kept in the file alone and a commit has nothing to write.
// Everything is read from and written to the NVM file at each access, so
// another process's change is seen at once and survives this one.
// Fault switch "eeprom_silent" (high or low): the NVM stops answering: an
// EERD/EEWR start never completes (nothing is written), a serial EEPROM
// transaction (one chip select) finds the part's data line stuck at that
// level (high: its status reads busy, its words all ones) and executes
// nothing, a commit never ends (bit 26 stays clear in this process)
// and a Shadow RAM command of the host interface is never answered.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kepbytes.h"
#include "sim_eeprom.h"
#include "sim_fw10_i.h"
#include "sim_fw_common.h"
#include "sim_fw_flash_faults.h"
#include "tesk_devids.h"

struct SimFw10Nvm {
    SimFw10NvmGeometry geometry;
    bool commitSilent = false; // a commit the firmware never finished
    // The serial EEPROM of J21 and J23, its words in the NVM file, and the
    // request, clock, chip select and data lines as the host last drove
    // them (kept here, per process, not in the stored register file, which
    // a bit-banged transfer would rewrite at every edge).
    SimEeprom part;
    bool partMade = false;
    uint32_t lines = 0;
};

namespace {
const char *const kSilent = "eeprom_silent";
constexpr uint64_t kEepromWriteNanoseconds = 5000000; // a page's programming time unless the host gives one
constexpr SimEepromEngineLayout kEngineLayout = {0, 1, SIM_FW10_EERD_ADDRESS_SHIFT, 0x3FFF, SIM_FW10_EERD_DATA_SHIFT};

uint16_t BackingRead(void *context, uint32_t address)
{
    uint8_t bytes[2] = {0xFF, 0xFF};
    (void)SimDeviceReadNvm(static_cast<SimFw10 *>(context)->device, 2 * address, bytes, 2);
    return KepGetLe16(bytes);
}

void BackingWrite(void *context, uint32_t address, uint16_t value)
{
    uint8_t bytes[2];
    KepPutLe16(bytes, value);
    (void)SimDeviceWriteNvm(static_cast<SimFw10 *>(context)->device, 2 * address, bytes, 2);
}

const SimEepromBacking kBacking = {BackingRead, BackingWrite};
constexpr uint32_t kLineBits = SIM_FW10_EEC_SK | SIM_FW10_EEC_CS | SIM_FW10_EEC_DI | SIM_FW10_EEC_REQUEST;

uint64_t NowNanoseconds(void) { return SimFw10NowUs() * 1000u; }

// How the serial part's data line reads under the stop-answering switch.
SimEepromFault SilentFault(SimFw10 *fw)
{
    const std::string value = SimFwFaultValue(fw->device, kSilent);
    return value == "high" ? SIM_EEPROM_STUCK_HIGH : value == "low" ? SIM_EEPROM_STUCK_LOW : SIM_EEPROM_ANSWERS;
}

// Whether the Shadow RAM side answers nothing: the stop-answering switch,
// or a power cut on the flash roads.
bool Silent(SimFw10 *fw) { return SimFwFaultSet(fw->device, kSilent) || SimFwFlashPowerIsCut(fw->device); }

SimFw10Nvm *NvmOf(SimFw10 *fw)
{
    if (fw->nvm == nullptr) {
        fw->nvm = new SimFw10Nvm();
        SimFw10Nvm *nvm = fw->nvm;
        nvm->geometry = SimFw10NvmGeometryOf(*fw->device->adapter);
        if (nvm->geometry.kind == SimFw10NvmKind::SerialEeprom) {
            SimEepromParams params;
            params.kind = SIM_EEPROM_SPI;
            params.addressBits = nvm->geometry.addressBits;
            params.pageBytes = SimFw10EepromPageBytes(*fw->device->adapter);
            const SimAdapter &adapter = *fw->device->adapter;
            params.writeNanoseconds = adapter.eepromWriteMicroseconds != 0
                                          ? static_cast<uint64_t>(adapter.eepromWriteMicroseconds) * 1000u
                                          : kEepromWriteNanoseconds;
            nvm->partMade = SimEepromInitBacked(&nvm->part, params, nvm->geometry.words, &kBacking, fw);
            // Its page writes count in the flash-road faults.
            nvm->part.pageGate = SimFwFlashPageGate;
            nvm->part.pageGateContext = fw->device;
        }
    }
    return fw->nvm;
}

SimEeprom *PartOf(SimFw10 *fw)
{
    SimFw10Nvm *nvm = NvmOf(fw);
    return nvm->partMade ? &nvm->part : nullptr;
}

// The host's EEC lines reach the part while it holds the request.
void DriveLines(SimFw10 *fw, uint32_t value)
{
    SimEeprom *part = PartOf(fw);
    if (part == nullptr) {
        return;
    }
    const bool select = (value & SIM_FW10_EEC_REQUEST) != 0 && (value & SIM_FW10_EEC_CS) == 0;
    if (select && !part->selected) {
        part->fault = SilentFault(fw);
    }
    (void)SimEepromStep(part, select, (value & SIM_FW10_EEC_SK) != 0, (value & SIM_FW10_EEC_DI) != 0,
                        NowNanoseconds());
}

bool HasBanks(const SimFw10NvmGeometry &geometry)
{
    return geometry.kind == SimFw10NvmKind::ShadowRam && geometry.flashBytes >= 2 * geometry.bankBytes;
}

uint32_t BankOffset(const SimFw10NvmGeometry &geometry, uint32_t bank)
{
    return SIM_FW10_FLASH_BASE + bank * geometry.bankBytes;
}

bool BankValid(SimFw10 *fw, const SimFw10NvmGeometry &geometry, uint32_t bank)
{
    uint8_t control = 0xFF;
    return HasBanks(geometry) && SimDeviceReadNvm(fw->device, BankOffset(geometry, bank), &control, 1) &&
           (control & SIM_FW10_NVM_BANK_VALID_MASK) == SIM_FW10_NVM_BANK_VALID;
}

// The Shadow RAM into the flash: the bank that is not the valid one is
// erased and programmed (programming only clears bits), then, when the new
// copy carries the valid mark, the other bank's mark is cleared.
bool Commit(SimFw10 *fw)
{
    const SimFw10NvmGeometry &geometry = NvmOf(fw)->geometry;
    if (!HasBanks(geometry)) {
        return true;
    }
    const bool firstValid = BankValid(fw, geometry, 0);
    const uint32_t target = firstValid && !BankValid(fw, geometry, 1) ? 1u : 0u;
    std::vector<uint8_t> shadowRam(geometry.bankBytes);
    if (!SimDeviceReadNvm(fw->device, 0, shadowRam.data(), geometry.bankBytes)) {
        return false;
    }
    std::vector<uint8_t> erased(geometry.bankBytes, 0xFF);
    if (!SimDeviceWriteNvm(fw->device, BankOffset(geometry, target), erased.data(), geometry.bankBytes) ||
        !SimDeviceWriteNvm(fw->device, BankOffset(geometry, target), shadowRam.data(), geometry.bankBytes)) {
        return false;
    }
    if (BankValid(fw, geometry, target)) {
        const uint32_t other = 1u - target;
        uint8_t control = 0xFF;
        if (SimDeviceReadNvm(fw->device, BankOffset(geometry, other), &control, 1)) {
            control = static_cast<uint8_t>(control & ~SIM_FW10_NVM_BANK_VALID);
            return SimDeviceWriteNvm(fw->device, BankOffset(geometry, other), &control, 1);
        }
    }
    return true;
}

uint32_t GetBe32(const uint8_t *bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

uint16_t GetBe16(const uint8_t *bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

bool J47Family(const SimFw10 *fw)
{
    const uint32_t macType = fw->facts->macType;
    return macType == tesk_mac_J47 || macType == tesk_mac_J47EM_x || macType == tesk_mac_J47EM_a;
}

// 0x31: up to 1024 bytes of whole words from an even byte address inside
// the Shadow RAM; words past its end read erased.
uint8_t ShadowRamRead(SimFw10 *fw, const uint8_t *command, uint32_t length, uint8_t *reply, uint32_t *replyLength)
{
    const SimFw10NvmGeometry &geometry = NvmOf(fw)->geometry;
    if (length < SIM_FW10_HI_SR_COUNT + 2 - SIM_FW10_HI_HEADER) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    const uint32_t address = GetBe32(command + SIM_FW10_HI_SR_ADDRESS);
    const uint32_t count = GetBe16(command + SIM_FW10_HI_SR_COUNT);
    if (address % 2 != 0 || count % 2 != 0 || count == 0 || count > SIM_FW10_HI_SR_READ_MAX ||
        address / 2 >= geometry.words) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    // The reply repeats the address and count (bytes 4-11) before the data.
    const uint32_t dataAt = SIM_FW10_HI_SR_READ_DATA - SIM_FW10_HI_HEADER;
    std::memcpy(reply, command + SIM_FW10_HI_HEADER, dataAt);
    std::memset(reply + dataAt, 0xFF, count);
    const uint32_t inside = std::min(count, 2 * geometry.words - address);
    if (!SimDeviceReadNvm(fw->device, address, reply + dataAt, inside)) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    *replyLength = dataAt + count;
    return SIM_FW10_HI_STATUS_OK;
}

// 0x33: one word at an even byte address inside the Shadow RAM.
uint8_t ShadowRamWrite(SimFw10 *fw, const uint8_t *command, uint32_t length)
{
    const SimFw10NvmGeometry &geometry = NvmOf(fw)->geometry;
    if (length < SIM_FW10_HI_SR_WRITE_DATA + 2 - SIM_FW10_HI_HEADER) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    const uint32_t address = GetBe32(command + SIM_FW10_HI_SR_ADDRESS);
    const uint32_t count = GetBe16(command + SIM_FW10_HI_SR_COUNT);
    if (address % 2 != 0 || count != 2 || address / 2 >= geometry.words) {
        return SIM_FW10_HI_STATUS_FAILED;
    }
    return SimDeviceWriteNvm(fw->device, address, command + SIM_FW10_HI_SR_WRITE_DATA, 2) ? SIM_FW10_HI_STATUS_OK
                                                                                           : SIM_FW10_HI_STATUS_FAILED;
}
} // namespace

uint32_t SimFw10EepromControl(SimFw10 *fw, uint32_t value)
{
    SimFw10Nvm *nvm = NvmOf(fw);
    const SimFw10NvmGeometry &geometry = nvm->geometry;
    if (geometry.kind != SimFw10NvmKind::None && !fw->device->adapter->eepromValid) {
        value &= ~SIM_FW10_EEC_PRESENT;
    }
    if (geometry.kind == SimFw10NvmKind::SerialEeprom) {
        value = (value & ~(SIM_FW10_EEC_SIZE_MASK | SIM_FW10_EEC_ADDR16 | SIM_FW10_EEC_DO | SIM_FW10_EEC_GRANT |
                           kLineBits)) |
                nvm->lines | (geometry.exponent << SIM_FW10_EEC_SIZE_SHIFT) |
                (geometry.addressBits == 16 ? SIM_FW10_EEC_ADDR16 : 0u);
        if ((nvm->lines & SIM_FW10_EEC_REQUEST) != 0) {
            value |= SIM_FW10_EEC_GRANT; // no other agent uses the EEPROM lines
        }
        // The part's data line, while the host holds the lines.
        if (nvm->partMade && (value & SIM_FW10_EEC_REQUEST) != 0 && SimEepromDataOut(nvm->part, NowNanoseconds())) {
            value |= SIM_FW10_EEC_DO;
        }
    }
    if (geometry.kind == SimFw10NvmKind::ShadowRam) {
        if (BankValid(fw, geometry, 1)) {
            value |= SIM_FW10_EEC_SECTOR1_VALID;
        }
        if (nvm->commitSilent) {
            value &= ~SIM_FW10_EEC_FLASH_UPDATE_DONE;
        }
    }
    return value;
}

uint32_t SimFw10EepromControlWritten(SimFw10 *fw, uint32_t kept, uint32_t value)
{
    SimFw10Nvm *nvm = NvmOf(fw);
    if (nvm->geometry.kind == SimFw10NvmKind::SerialEeprom) {
        DriveLines(fw, value);
        nvm->lines = value & kLineBits;
        return kept & ~(kLineBits | SIM_FW10_EEC_DO); // data out is the part's, whatever the host wrote there
    }
    if (nvm->geometry.kind == SimFw10NvmKind::ShadowRam && (value & SIM_FW10_EEC_FLASH_UPDATE) != 0 &&
        !nvm->commitSilent) {
        if (Silent(fw)) {
            nvm->commitSilent = true;
        } else {
            (void)Commit(fw);
        }
    }
    return kept;
}

namespace {

// A silenced read shows back only its address field; a silenced write shows back all it was given.
constexpr uint32_t kSilentReadKeeps = 0xFFFFu;
constexpr uint32_t kSilentWriteKeeps = 0xFFFFFFFFu;

using EngineOp = uint32_t (*)(SimEeprom *part, const SimEepromEngineLayout &layout, uint32_t command);

// One access through the read or the write register. Returns false when the register is the flat
// file's to answer (no part, or no access started); a silenced part leaves the access never done,
// showing back the command with only silentMask's bits kept.
bool EngineAccess(SimFw10 *fw, uint32_t command, EngineOp op, uint32_t silentMask, uint32_t *reg)
{
    if (NvmOf(fw)->geometry.kind == SimFw10NvmKind::None || (command & SIM_FW10_EERD_START) == 0) {
        return false;
    }
    if (Silent(fw)) {
        *reg = command & ~SIM_FW10_EERD_START & silentMask; // never done; a write writes nothing
        return true;
    }
    SimEeprom *part = PartOf(fw);
    if (part == nullptr) {
        return false; // the Shadow RAM: the flat file answers
    }
    *reg = op(part, kEngineLayout, command) & ~SIM_FW10_EERD_START;
    return true;
}

// A word the write register programs counts as a write of the NVM as a
// page write does: write_fail drops it (the access is done, nothing is
// stored), power_cut_write lets it land and then takes the power.
uint32_t GatedEngineWrite(SimEeprom *part, const SimEepromEngineLayout &layout, uint32_t command)
{
    if (part->pageGate != nullptr && part->fault == SIM_EEPROM_ANSWERS &&
        part->pageGate(part->pageGateContext) == SIM_EEPROM_PAGE_DROPPED) {
        return command | (1u << layout.doneBit);
    }
    return SimEepromEngineWrite(part, layout, command);
}

} // namespace

bool SimFw10EepromRead(SimFw10 *fw, uint32_t command, uint32_t *eerd)
{
    return EngineAccess(fw, command, SimEepromEngineRead, kSilentReadKeeps, eerd);
}

bool SimFw10EepromWrite(SimFw10 *fw, uint32_t command, uint32_t *eewr)
{
    return EngineAccess(fw, command, GatedEngineWrite, kSilentWriteKeeps, eewr);
}

void SimFw10EepromRelease(SimFw10 *fw)
{
    delete fw->nvm;
    fw->nvm = nullptr;
}

bool SimFw10ShadowRamCommand(const SimFw10 *fw, uint8_t code)
{
    return J47Family(fw) &&
           (code == SIM_FW10_HI_CMD_SR_READ || code == SIM_FW10_HI_CMD_SR_WRITE || code == SIM_FW10_HI_CMD_SR_FLUSH);
}

bool SimFw10ShadowRamSilent(SimFw10 *fw, uint8_t code)
{
    return SimFw10ShadowRamCommand(fw, code) && Silent(fw);
}

uint8_t SimFw10ShadowRamAnswer(SimFw10 *fw, const uint8_t *command, uint32_t length, uint8_t *reply,
                               uint32_t *replyLength)
{
    *replyLength = 0;
    switch (command[SIM_FW10_HI_BYTE_COMMAND]) {
    case SIM_FW10_HI_CMD_SR_READ:
        return ShadowRamRead(fw, command, length, reply, replyLength);
    case SIM_FW10_HI_CMD_SR_WRITE:
        return ShadowRamWrite(fw, command, length);
    case SIM_FW10_HI_CMD_SR_FLUSH:
        return Commit(fw) ? SIM_FW10_HI_STATUS_OK : SIM_FW10_HI_STATUS_FAILED;
    default:
        return SIM_FW10_HI_STATUS_FAILED;
    }
}
