// The flash of the simulated 100-gigabit firmware: the adapter's NVM file,
// read and written in place range by range (so that what other roads write
// to the file is seen at once); the two shadow RAM copies in it; the
// running shadow RAM (loaded on first use and kept in a state file while it
// differs from the flash, since the firmware keeps running between runs of
// the tools); and the banks of the modules.
#include <bit>
#include <cstdio>
#include <cstring>

#include "sim_device.h"
#include "sim_fw100_i.h"
#include "sim_fw100_layout.h"

namespace {
const char kShadowRamFile[] = "shadow_ram.bin";

uint16_t FlashWord(const SimFw100 *firmware, uint32_t offset)
{
    uint8_t bytes[2] = {0xFF, 0xFF};
    (void)SimFw100FlashRead(firmware, offset, bytes, 2);
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// Whether the words already hold what the little-endian bytes say.
bool SameWords(const std::vector<uint16_t> &words, const std::vector<uint8_t> &bytes)
{
    if (words.size() * 2 != bytes.size()) {
        return false;
    }
    if constexpr (std::endian::native == std::endian::little) {
        return std::memcmp(words.data(), bytes.data(), bytes.size()) == 0;
    }
    for (size_t word = 0; word < words.size(); word++) {
        if (words[word] != static_cast<uint16_t>(bytes[2 * word] | bytes[2 * word + 1] << 8)) {
            return false;
        }
    }
    return true;
}

// The running shadow RAM: its saved copy while it differs from the flash,
// else the flash's valid copy, else all ones. Another process may have
// changed either since the last load, so the saved copy is read again each
// time and the flash's copies unless the flash is unchanged since they were
// read (its stamp); the words are rebuilt only when they differ from what
// was read.
void LoadShadowRam(SimFw100 *firmware)
{
    std::vector<uint8_t> &bytes = firmware->shadowRamBytes;
    const bool found = SimFwReadStateBytes(firmware->device, kShadowRamFile, &bytes);
    const bool saved = found && bytes.size() == SIM_FW100_SR_WORDS * 2;
    firmware->shadowRamDirty = saved;
    if (found) {
        firmware->shadowRamFromFlash = false; // the bytes read are the saved file's
    }
    if (!saved && firmware->shadowRamFromFlash &&
        SimDeviceNvmUnchanged(firmware->device, firmware->shadowRamFlashStamp)) {
        if (!SameWords(firmware->shadowRam, bytes)) {
            firmware->shadowRam = SimFw100WordsOf(bytes);
        }
        return;
    }
    firmware->shadowRamFromFlash = false;
    if (!saved) {
        SimDeviceStampNvm(firmware->device, &firmware->shadowRamFlashStamp);
    }
    int copy = SimFw100ValidSrCopy(firmware);
    if (!saved && copy < 0) {
        firmware->shadowRam.assign(SIM_FW100_SR_WORDS, 0xFFFF);
        bytes.assign(SIM_FW100_SR_WORDS * 2, 0xFF);
        firmware->shadowRamFromFlash = true;
        return;
    }
    if (!saved) {
        firmware->shadowRamFromFlash = true;
        // Read straight over what the vector held; only a read that fails
        // leaves ones where it did not get to.
        const uint32_t at = static_cast<uint32_t>(copy) * SIM_FW100_SR_COPY_SIZE;
        bytes.resize(SIM_FW100_SR_WORDS * 2);
        if (!SimFw100FlashRead(firmware, at, bytes.data(), SIM_FW100_SR_WORDS * 2)) {
            bytes.assign(SIM_FW100_SR_WORDS * 2, 0xFF);
            (void)SimFw100FlashRead(firmware, at, bytes.data(), SIM_FW100_SR_WORDS * 2);
        }
    }
    if (!SameWords(firmware->shadowRam, bytes)) {
        firmware->shadowRam = SimFw100WordsOf(bytes);
    }
}
} // namespace

std::vector<uint16_t> SimFw100WordsOf(const std::vector<uint8_t> &bytes)
{
    std::vector<uint16_t> words(bytes.size() / 2);
    for (size_t word = 0; word < words.size(); word++) {
        words[word] = static_cast<uint16_t>(bytes[2 * word] | bytes[2 * word + 1] << 8);
    }
    return words;
}

std::vector<uint8_t> SimFw100BytesOf(const std::vector<uint16_t> &words)
{
    std::vector<uint8_t> bytes(words.size() * 2);
    for (size_t word = 0; word < words.size(); word++) {
        bytes[2 * word] = static_cast<uint8_t>(words[word]);
        bytes[2 * word + 1] = static_cast<uint8_t>(words[word] >> 8);
    }
    return bytes;
}

bool SimFw100LoadFlash(SimFw100 *firmware)
{
    if (firmware->flashLoaded) {
        return true;
    }
    if (SimFw100FlashSize(firmware) < 2 * SIM_FW100_SR_COPY_SIZE) {
        return false;
    }
    firmware->flashLoaded = true;
    LoadShadowRam(firmware);
    return true;
}

uint32_t SimFw100FlashSize(const SimFw100 *firmware) { return firmware->device->adapter->nvmSize; }

bool SimFw100FlashRead(const SimFw100 *firmware, uint32_t offset, uint8_t *data, uint32_t length)
{
    return SimDeviceReadNvm(firmware->device, offset, data, length);
}

bool SimFw100FlashWrite(SimFw100 *firmware, uint32_t offset, const uint8_t *data, uint32_t length)
{
    return SimDeviceWriteNvm(firmware->device, offset, data, length);
}

int SimFw100ValidSrCopy(const SimFw100 *firmware)
{
    int valid = -1;
    for (int copy = 0; copy < 2; copy++) {
        if ((FlashWord(firmware, copy * SIM_FW100_SR_COPY_SIZE) & SIM_FW100_SR_VALID_MASK) == SIM_FW100_SR_VALID) {
            if (valid >= 0) {
                return -1; // two valid copies: the firmware trusts neither
            }
            valid = copy;
        }
    }
    return valid;
}

uint16_t SimFw100SrWord(SimFw100 *firmware, uint32_t word)
{
    return SimFw100LoadFlash(firmware) && word < firmware->shadowRam.size() ? firmware->shadowRam[word] : 0xFFFF;
}

bool SimFw100SaveShadowRam(SimFw100 *firmware)
{
    firmware->shadowRamDirty = true;
    return SimFwWriteStateBytes(firmware->device, kShadowRamFile, SimFw100BytesOf(firmware->shadowRam));
}

bool SimFw100CommitShadowRam(SimFw100 *firmware)
{
    int copy = SimFw100ValidSrCopy(firmware);
    uint32_t target = copy < 0 ? 0 : static_cast<uint32_t>(copy) * SIM_FW100_SR_COPY_SIZE;
    std::vector<uint8_t> bytes = SimFw100BytesOf(firmware->shadowRam);
    bytes.resize(SIM_FW100_SR_COPY_SIZE, 0xFF);
    std::remove(SimFwStatePath(firmware->device, kShadowRamFile).c_str());
    firmware->shadowRamDirty = false;
    return SimFw100FlashWrite(firmware, target, bytes.data(), SIM_FW100_SR_COPY_SIZE);
}

void SimFw100ReloadShadowRam(SimFw100 *firmware)
{
    std::remove(SimFwStatePath(firmware->device, kShadowRamFile).c_str());
    LoadShadowRam(firmware);
}

uint32_t SimFw100PointerBytes(uint16_t pointer)
{
    return (pointer & 0x8000u) != 0 ? (pointer & 0x7FFFu) * 0x1000u : pointer * 2u;
}

bool SimFw100FindModule(SimFw100 *firmware, uint16_t module, SimFw100Module *found)
{
    const struct {
        uint16_t module;
        uint16_t bankBit;
    } modules[] = {{SIM_FW100_SR_NVM_MODULE, SIM_FW100_BANK_NVM},
                   {SIM_FW100_SR_OROM_MODULE, SIM_FW100_BANK_OROM},
                   {SIM_FW100_SR_NETLIST_MODULE, SIM_FW100_BANK_NETLIST}};
    for (uint32_t i = 0; i < 3; i++) {
        if (modules[i].module != module) {
            continue;
        }
        uint16_t pointer = SimFw100SrWord(firmware, module);
        found->index = i;
        found->bankBit = modules[i].bankBit;
        found->size = SimFw100SrWord(firmware, module + 1u) * 0x1000u;
        uint32_t first = SimFw100PointerBytes(pointer);
        bool second = (SimFw100SrWord(firmware, SIM_FW100_SR_CONTROL) & modules[i].bankBit) != 0;
        found->active = second ? first + found->size : first;
        found->inactive = second ? first : first + found->size;
        return pointer != 0 && pointer != 0xFFFF && found->size > 0 &&
               static_cast<uint64_t>(first) + 2ull * found->size <= SimFw100FlashSize(firmware);
    }
    return false;
}

bool SimFw100FindTlv(SimFw100 *firmware, uint16_t type, uint32_t *word, uint32_t *length)
{
    uint32_t pfa = SimFw100SrWord(firmware, SIM_FW100_SR_PFA_POINTER);
    uint32_t end = pfa + SimFw100SrWord(firmware, pfa);
    for (uint32_t at = pfa + 1; at + 1 < end && at + 1 < SIM_FW100_SR_WORDS;) {
        uint32_t size = SimFw100SrWord(firmware, at + 1);
        if (SimFw100SrWord(firmware, at) == type) {
            *word = at;
            *length = size;
            return true;
        }
        at += size + 2;
    }
    return false;
}
