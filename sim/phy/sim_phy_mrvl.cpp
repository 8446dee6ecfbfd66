// The external PHY whose firmware is downloaded over MDIO ("external_phy =
// mrvl"): a PHY that comes out of a reset with its download bit set in MDIO
// download mode, takes code into its RAM word by word (counting the bytes
// written in a checksum register that clears when read), starts that code on
// request, and, while the downloaded helper runs, erases its flash and writes
// RAM buffers into it through the helper's command register. Out of download
// mode it runs the firmware in its flash and answers that firmware's
// version words.
#include <vector>

#include "sim_phy.h"

namespace {

const uint32_t kDevPort = 31;
const uint32_t kDevPma = 1;
const uint32_t kDevRam = 3;

const uint32_t kRegDownloadMode = 0xF008;
const uint16_t kDownloadModeBit = 0x0020;
const uint32_t kRegReset = 0xF001;
const uint16_t kResetBit = 0x1000;
const uint32_t kRegBootStatus = 0xC050;
const uint16_t kBootDownloadMode = 0x0002; // bits 2-1 = 1
const uint16_t kBootStarted = 0x0010;
const uint16_t kBootStart = 0x0040;
const uint32_t kRegReady = 0xC001;
const uint16_t kReady = 0x0BFF;
const uint32_t kRegRamAddrLow = 0xD0F0;
const uint32_t kRegRamAddrHigh = 0xD0F1;
const uint32_t kRegRamData = 0xD0F2;
const uint32_t kRegRamChecksum = 0xD0F3;

const uint32_t kRegVersion1 = 0xC011;
const uint32_t kRegVersion2 = 0xC012;
const uint32_t kRegMaxBuffer = 0xC028;
const uint32_t kRegBufferSize = 0xC029;
const uint32_t kRegCommand = 0xC02A;
const uint32_t kRegWordsWritten = 0xC02B;
// Direction matters for this pair while the helper runs: a read gives the RAM address of the
// helper's buffer, a write sets the flash address the next buffer goes to.
const uint32_t kRegAddrLow = 0xC02C;
const uint32_t kRegAddrHigh = 0xC02D;
const uint32_t kRegWrittenChecksum = 0xC02F;
const uint32_t kRegSections = 0xC032;

const uint16_t kCmdStartWrite = 2;
const uint16_t kCmdWriteVerify = 6;
const uint16_t kCmdVerifyImage = 7;
const uint16_t kCmdErase = 10;
const uint16_t kReplyOk = 0x0100;
const uint16_t kReplyError = 0x0200;
const uint16_t kReplyVerifyFailed = 0x0400;

// Where the helper keeps the buffer it writes to the flash, and its size.
const uint32_t kHelperRamBuffer = 0x00100000;
// Both the limit reported to the host and the cap on the size it may set: 128 words, so 256 bytes
// a buffer.
const uint16_t kHelperBufferWords = 128;

// Joins two RAM bytes, low byte first: 0x34 at the address and 0x12 after it give 0x1234. Bytes
// never written since the reset read as 0.
uint16_t RamWord(const SimPhyMrvl &m, uint32_t address)
{
    auto byte = [&m](uint32_t at) -> uint16_t {
        auto found = m.ram.find(at);
        return found == m.ram.end() ? 0 : found->second;
    };
    return static_cast<uint16_t>(byte(address) | byte(address + 1) << 8);
}

// Drops RAM, helper, reply, flash target and counters together, while the flash contents stay. The
// download bit lives in the plain register file, so it outlasts the reset and has to be written
// before it.
void Reset(SimPhy *phy)
{
    SimPhyMrvl &m = phy->mrvl;
    m = SimPhyMrvl();
    m.downloadMode = (SimPhyStored(phy, kDevPort, kRegDownloadMode) & kDownloadModeBit) != 0;
}

// The running firmware's version words: those of the image in the flash.
uint16_t FirmwareVersion(SimPhy *phy, uint32_t word)
{
    if (phy->mrvl.downloadMode) {
        return 0;
    }
    // Starts out as erased, because the result of the read below is ignored.
    uint8_t bytes[2] = {0xFF, 0xFF};
    (void)SimPhyReadNvm(phy, SIM_PHY_MRVL_VERSION_OFFSET + 2 * word, bytes, sizeof bytes);
    const uint16_t value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    // An erased first word falls back to phy_firmware, an erased second word to 0.
    if (value == 0xFFFF) {
        return word == 0 ? phy->adapter->phyFirmware : 0;
    }
    return value;
}

// Copies the helper's RAM buffer to the flash target and gives the reply code. The target does not
// advance, so the host sets it again for the next buffer. The count, checksum and buffer total
// change only when the flash write succeeds.
uint16_t WriteBuffer(SimPhy *phy)
{
    SimPhyMrvl &m = phy->mrvl;
    std::vector<uint8_t> data(2u * m.bufferWords);
    uint16_t sum = 0;
    for (uint32_t i = 0; i < m.bufferWords; i++) {
        const uint16_t word = RamWord(m, kHelperRamBuffer + 2 * i);
        data[2 * i] = static_cast<uint8_t>(word);
        data[2 * i + 1] = static_cast<uint8_t>(word >> 8);
        // Sums whole words modulo 0x10000, unlike the RAM checksum, which sums bytes: 0x1234 and
        // 0xF000 give 0x0234 here, but 0x0136 there.
        sum = static_cast<uint16_t>(sum + word);
    }
    if (!SimPhyWriteNvm(phy, m.flashTarget, data.data(), static_cast<uint32_t>(data.size()))) {
        return kReplyError;
    }
    m.wordsWritten = m.bufferWords;
    m.writtenChecksum = sum;
    m.buffersWritten++;
    return kReplyOk;
}

uint16_t RunCommand(SimPhy *phy, uint16_t command)
{
    SimPhyMrvl &m = phy->mrvl;
    switch (command) {
    case kCmdErase: {
        std::vector<uint8_t> erased(SimPhyNvmSize(phy), 0xFF);
        // Cleared before the flash is written, so even a failed erase makes the image check fail
        // until a buffer is written.
        m.buffersWritten = 0;
        return SimPhyWriteNvm(phy, 0, erased.data(), static_cast<uint32_t>(erased.size())) ? kReplyOk : kReplyError;
    }
    case kCmdStartWrite:
        // Resets only the per-buffer results; the buffer size, flash target and buffer total stay.
        m.wordsWritten = 0;
        m.writtenChecksum = 0;
        return kReplyOk;
    case kCmdWriteVerify:
        return WriteBuffer(phy);
    case kCmdVerifyImage:
        // Goes by the buffer total alone: one successful write since the last erase or reset is
        // enough.
        return m.buffersWritten == 0 ? kReplyVerifyFailed : kReplyOk;
    default:
        return kReplyError;
    }
}

uint16_t HelperRead(SimPhy *phy, uint32_t reg)
{
    const SimPhyMrvl &m = phy->mrvl;
    switch (reg) {
    case kRegCommand:
        return m.reply;
    case kRegMaxBuffer:
        return kHelperBufferWords;
    case kRegAddrLow:
        return static_cast<uint16_t>(kHelperRamBuffer);
    case kRegAddrHigh:
        return static_cast<uint16_t>(kHelperRamBuffer >> 16);
    case kRegWordsWritten:
        return m.wordsWritten;
    case kRegWrittenChecksum:
        return m.writtenChecksum;
    case kRegSections:
        // Reads one less than the buffers written: three give 2, while none and one both give 0.
        return static_cast<uint16_t>(m.buffersWritten == 0 ? 0 : m.buffersWritten - 1);
    case kRegBufferSize:
        return m.bufferWords;
    default:
        return SimPhyStored(phy, kDevPma, reg);
    }
}

void HelperWrite(SimPhy *phy, uint32_t reg, uint16_t value)
{
    SimPhyMrvl &m = phy->mrvl;
    switch (reg) {
    case kRegCommand:
        // The command completes inside this write, so the next read of the same register already
        // gives its reply.
        m.reply = RunCommand(phy, value);
        break;
    case kRegBufferSize:
        // A larger request is cut rather than refused: 200 becomes 128, which the host can see by
        // reading the register back.
        m.bufferWords = value <= kHelperBufferWords ? value : kHelperBufferWords;
        break;
    case kRegAddrLow:
        // Each half keeps the other, so the two address writes may come in either order.
        m.flashTarget = (m.flashTarget & 0xFFFF0000u) | value;
        break;
    case kRegAddrHigh:
        m.flashTarget = (m.flashTarget & 0xFFFFu) | static_cast<uint32_t>(value) << 16;
        break;
    default:
        SimPhyStore(phy, kDevPma, reg, value);
        break;
    }
}

uint16_t RamRead(SimPhy *phy, uint32_t reg)
{
    SimPhyMrvl &m = phy->mrvl;
    switch (reg) {
    case kRegRamAddrLow:
        return static_cast<uint16_t>(m.ramAddress);
    case kRegRamAddrHigh:
        return static_cast<uint16_t>(m.ramAddress >> 16);
    case kRegRamData: {
        const uint16_t word = RamWord(m, m.ramAddress);
        // Reads and writes share this pointer, so the host must set the address again before
        // reading back what it wrote.
        m.ramAddress += 2;
        return word;
    }
    case kRegRamChecksum: {
        const uint16_t checksum = m.ramChecksum;
        m.ramChecksum = 0;
        return checksum;
    }
    default:
        return SimPhyStored(phy, kDevRam, reg);
    }
}

void RamWrite(SimPhy *phy, uint32_t reg, uint16_t value)
{
    SimPhyMrvl &m = phy->mrvl;
    switch (reg) {
    case kRegRamAddrLow:
        m.ramAddress = (m.ramAddress & 0xFFFF0000u) | value;
        break;
    case kRegRamAddrHigh:
        m.ramAddress = (m.ramAddress & 0xFFFFu) | static_cast<uint32_t>(value) << 16;
        break;
    case kRegRamData: {
        const uint8_t low = static_cast<uint8_t>(value);
        const uint8_t high = static_cast<uint8_t>(value >> 8);
        m.ram[m.ramAddress] = low;
        m.ram[m.ramAddress + 1] = high;
        m.ramAddress += 2;
        // Adds the two bytes separately: the word 0x1234 adds 0x46.
        m.ramChecksum = static_cast<uint16_t>(m.ramChecksum + low + high);
        m.ramWritten = true;
        break;
    }
    default:
        SimPhyStore(phy, kDevRam, reg, value);
        break;
    }
}

} // namespace

uint16_t SimPhyMrvlRead(SimPhy *phy, uint32_t device, uint32_t reg)
{
    const SimPhyMrvl &m = phy->mrvl;
    if (device == kDevRam) {
        return RamRead(phy, reg);
    }
    if (device == kDevPma) {
        if (reg == kRegBootStatus) {
            // Three states: 0x0002 waiting for a download, 0x0010 helper running, 0 running from
            // the flash.
            return static_cast<uint16_t>((m.downloadMode && !m.helperRunning ? kBootDownloadMode : 0) |
                                         (m.helperRunning ? kBootStarted : 0));
        }
        if (reg == kRegReady) {
            return m.helperRunning ? kReady : 0;
        }
        if (reg == kRegVersion1 || reg == kRegVersion2) {
            // Tested ahead of the helper's registers, so these two read 0 while it runs. Otherwise
            // 0xC011 gives word 0 and 0xC012 word 1.
            return m.helperRunning ? 0 : FirmwareVersion(phy, reg - kRegVersion1);
        }
        if (m.helperRunning) {
            return HelperRead(phy, reg);
        }
    }
    return SimPhyStored(phy, device, reg);
}

void SimPhyMrvlWrite(SimPhy *phy, uint32_t device, uint32_t reg, uint16_t value)
{
    SimPhyMrvl &m = phy->mrvl;
    if (device == kDevPort && reg == kRegReset) {
        SimPhyStore(phy, device, reg, static_cast<uint16_t>(value & ~kResetBit)); // self-clearing
        if ((value & kResetBit) != 0) {
            Reset(phy);
        }
        return;
    }
    if (device == kDevRam) {
        RamWrite(phy, reg, value);
        return;
    }
    if (device == kDevPma && reg == kRegBootStatus) {
        // Starting needs download mode and at least one RAM word written since the reset;
        // otherwise the request is dropped without an error.
        if ((value & kBootStart) != 0 && m.downloadMode && m.ramWritten) {
            m.helperRunning = true;
        }
        return;
    }
    // Until the helper runs, writes to its registers land in the plain register file below and do
    // not reach its state, so buffer size and flash address must be set after the start.
    if (device == kDevPma && m.helperRunning) {
        HelperWrite(phy, reg, value);
        return;
    }
    SimPhyStore(phy, device, reg, value);
}
