// The 40-gigabit firmware's side of the NVM structure transition: the flat
// layout (the NVM bank holds the Shadow RAM at the flash start, its second
// copy serves as the staging area of a bank write, the option ROM has an
// area of its own at word 0x44), the transition firmware and its progress
// answer (0x0706), and the rearrangement of the flash between the two
// layouts (0x0703 without a buffer).
//
// On a structured NVM the transition firmware runs while the EMP image
// carries its mark ("TFW" at byte 972, then the kind of rearrangement it
// performs); on a flat NVM the bank's firmware runs, and it is a transition
// firmware when the Shadow RAM asks for a bank switch (word 0x10 bit 15:
// the firmware that moves the flash to the structured layout). A flat NVM
// keeps its immediate fields in its Shadow RAM area of word 0x4E, and its
// firmware's Shadow RAM copy carries a checksum word that fits its words.
#include <cstring>
#include <vector>

#include "kepbytes.h"
#include "sim_fw40_i.h"

namespace {
constexpr uint16_t kControlFlat = 0x1000;
constexpr uint32_t kBankSwitchWord = 0x10;
constexpr uint16_t kBankSwitchWanted = 0x8000;
constexpr uint8_t kEmpPointer = 0x0B;
constexpr uint8_t kOptionRomPointer = 0x05;
constexpr uint8_t kNvmBankPointer = 0x42;
constexpr uint8_t kFlatOptionRomPointer = 0x44;
constexpr uint8_t kImmediateFieldsPointer = 0x4E;
constexpr uint16_t kPointerNotSet = 0x7FFF;
constexpr uint16_t kPointerIn4kUnits = 0x8000;
constexpr uint32_t kChecksumWord = 0x3F;
constexpr uint16_t kRearrangeEvent = 0x0703;
constexpr uint8_t kProgressDone = 100;

// Reads and writes of one Shadow RAM word in both banks (the rearrangement
// rewrites the layout in both copies and seals them again).
void PutBoth(SimFw40 *fw, uint32_t word, uint16_t value)
{
    uint8_t bytes[2];
    KepPutLe16(bytes, value);
    (void)SimFw40FlashWrite(fw, 2 * word, bytes, 2);
    (void)SimFw40FlashWrite(fw, SIM_FW40_SR_BANK_SIZE + 2 * word, bytes, 2);
}

void SealBoth(SimFw40 *fw)
{
    std::vector<uint8_t> bank(SIM_FW40_SR_BANK_SIZE);
    if (!SimFw40FlashRead(fw, SimFw40ShadowBank(fw), bank.data(), SIM_FW40_SR_BANK_SIZE)) {
        return;
    }
    KepPutLe16(bank.data() + 2 * kChecksumWord, SimFw40Checksum(bank.data()));
    (void)SimFw40FlashWrite(fw, 0, bank.data(), SIM_FW40_SR_BANK_SIZE);
    (void)SimFw40FlashWrite(fw, SIM_FW40_SR_BANK_SIZE, bank.data(), SIM_FW40_SR_BANK_SIZE);
}

bool EmpMarkOffset(SimFw40 *fw, uint32_t *offset)
{
    uint32_t emp = 0;
    if (!SimFw40ModuleOffset(fw, kEmpPointer, &emp)) {
        return false;
    }
    *offset = emp + SIM_FW40_TFW_MARK_BYTE;
    return true;
}

bool EmpMarked(SimFw40 *fw)
{
    uint32_t offset = 0;
    uint8_t mark[SIM_FW40_TFW_MARK_SIZE] = {};
    return EmpMarkOffset(fw, &offset) && SimFw40FlashRead(fw, offset, mark, sizeof mark) &&
           std::memcmp(mark, SIM_FW40_TFW_MARK, 3) == 0;
}

void SetEmpMark(SimFw40 *fw, uint8_t kind)
{
    uint32_t offset = 0;
    if (!EmpMarkOffset(fw, &offset)) {
        return;
    }
    uint8_t mark[SIM_FW40_TFW_MARK_SIZE] = {};
    if (kind != 0) {
        std::memcpy(mark, SIM_FW40_TFW_MARK, 3);
        mark[3] = kind;
    }
    (void)SimFw40FlashWrite(fw, offset, mark, sizeof mark);
}

// Moves Size bytes of a module (option ROM, EMP image) between its places
// in the two layouts.
void MoveModule(SimFw40 *fw, uint32_t from, uint32_t to, uint32_t size)
{
    std::vector<uint8_t> bytes(size);
    if (SimFw40FlashRead(fw, from, bytes.data(), size)) {
        (void)SimFw40FlashWrite(fw, to, bytes.data(), size);
    }
}

void RearrangeToFlat(SimFw40 *fw)
{
    // The EMP image first: the option ROM's flat place lies in its
    // structured one.
    uint32_t emp = 0;
    if (SimFw40ModuleOffset(fw, kEmpPointer, &emp)) {
        MoveModule(fw, emp, SIM_FW40_FLAT_TFW_OFFSET, SIM_FW40_EMP_SIZE);
    }
    uint32_t rom = 0;
    if (SimFw40ModuleOffset(fw, kOptionRomPointer, &rom)) {
        MoveModule(fw, rom, SIM_FW40_FLAT_OPTION_ROM, SIM_FW40_FLAT_OPTION_ROM_SIZE);
    }
    for (const SimFw40WordValue &word : SimFw40FlatPointerWords()) {
        PutBoth(fw, word.index, word.value);
    }
    PutBoth(fw, 0, static_cast<uint16_t>(SimFw40ShadowWord(fw, 0) | kControlFlat));
    SealBoth(fw);
}

void RearrangeToStructured(SimFw40 *fw)
{
    uint32_t rom = 0;
    const bool hadRom = SimFw40ModuleOffset(fw, kFlatOptionRomPointer, &rom);
    uint32_t emp = 0;
    const bool hadEmp = SimFw40ModuleOffset(fw, kEmpPointer, &emp);
    for (const SimFw40WordValue &word : SimFw40LayoutPointerWords(fw->macType)) {
        PutBoth(fw, word.index, word.value);
    }
    PutBoth(fw, 0, static_cast<uint16_t>(SimFw40ShadowWord(fw, 0) & ~kControlFlat));
    PutBoth(fw, kBankSwitchWord, static_cast<uint16_t>(SimFw40ShadowWord(fw, kBankSwitchWord) & ~kBankSwitchWanted));
    SealBoth(fw);
    uint32_t structuredRom = 0;
    if (hadRom && SimFw40ModuleOffset(fw, kOptionRomPointer, &structuredRom)) {
        MoveModule(fw, rom, structuredRom, SIM_FW40_FLAT_OPTION_ROM_SIZE);
    }
    uint32_t structuredEmp = 0;
    if (hadEmp && SimFw40ModuleOffset(fw, kEmpPointer, &structuredEmp)) {
        MoveModule(fw, emp, structuredEmp, SIM_FW40_EMP_SIZE);
    }
    // The transition firmware moves into the EMP image's place and runs on
    // until the structured image brings its own EMP image.
    SetEmpMark(fw, SIM_FW40_REARRANGE_TO_STRUCTURED);
}
} // namespace

std::vector<SimFw40WordValue> SimFw40FlatPointerWords(void)
{
    const auto pointer = [](uint32_t offset) { return static_cast<uint16_t>(0x8000u | offset / SIM_FW40_SECTOR); };
    return {{kEmpPointer, pointer(SIM_FW40_FLAT_TFW_OFFSET)},
            {kNvmBankPointer, pointer(0)},
            {kNvmBankPointer + 1, SIM_FW40_FLAT_BANK_SIZE / SIM_FW40_SECTOR},
            {kFlatOptionRomPointer, pointer(SIM_FW40_FLAT_OPTION_ROM)},
            {kFlatOptionRomPointer + 1, SIM_FW40_FLAT_OPTION_ROM_SIZE / SIM_FW40_SECTOR}};
}

bool SimFw40FlatNvm(SimFw40 *fw) { return (SimFw40ShadowWord(fw, 0) & kControlFlat) != 0; }

bool SimFw40TransitionFirmwareRuns(SimFw40 *fw)
{
    if (SimFw40FlatNvm(fw)) {
        return (SimFw40ShadowWord(fw, kBankSwitchWord) & kBankSwitchWanted) != 0;
    }
    return EmpMarked(fw);
}

uint16_t SimFw40NvmProgress(SimFw40 *fw, SimFw40Call *call)
{
    if (!SimFw40TransitionFirmwareRuns(fw)) {
        return SIM_FW_RC_NOT_SUPPORTED; // the ordinary firmware has no progress to tell
    }
    call->descriptor[16] = kProgressDone; // a rearrangement finishes within its command
    return SIM_FW_RC_OK;
}

uint16_t SimFw40Rearrange(SimFw40 *fw, SimFw40Call *call)
{
    const uint8_t kind = call->descriptor[16];
    if (!SimFw40TransitionFirmwareRuns(fw)) {
        return SIM_FW_RC_NOT_SUPPORTED;
    }
    if (!SimFw40HoldsWriteLock(fw)) {
        return SIM_FW_RC_EPERM;
    }
    const bool flat = SimFw40FlatNvm(fw);
    if (kind == SIM_FW40_REARRANGE_TO_FLAT && !flat) {
        RearrangeToFlat(fw);
    } else if (kind == SIM_FW40_REARRANGE_TO_STRUCTURED && flat) {
        RearrangeToStructured(fw);
    } else {
        return SIM_FW_RC_EINVAL;
    }
    SimFw40Event event;
    SimFwDescSetOpcode(event.descriptor, kRearrangeEvent);
    event.descriptor[16] = kind;
    call->events.push_back(event);
    return SIM_FW_RC_OK;
}

bool SimFw40FlatBankStage(SimFw40 *fw, uint8_t pointer, uint32_t *offset, uint32_t *size)
{
    if (pointer != kNvmBankPointer || !SimFw40FlatNvm(fw)) {
        return false;
    }
    uint32_t bank = 0;
    if (!SimFw40ModuleOffset(fw, kNvmBankPointer, &bank)) {
        return false;
    }
    *size = SimFw40ShadowWord(fw, kNvmBankPointer + 1u) * SIM_FW40_SECTOR;
    *offset = bank + *size;
    return *size != 0;
}

bool SimFw40FlatRegion(SimFw40 *fw, uint8_t pointer, SimFw40Region *region)
{
    if (pointer != kFlatOptionRomPointer || !SimFw40FlatNvm(fw)) {
        return false;
    }
    uint32_t offset = 0;
    if (!SimFw40ModuleOffset(fw, pointer, &offset)) {
        return false;
    }
    *region = {pointer, pointer, offset, SimFw40ShadowWord(fw, pointer + 1u) * SIM_FW40_SECTOR};
    return region->size != 0;
}

void SimFw40FlatShadowRamView(SimFw40 *fw, uint32_t offset, uint8_t *data, uint32_t length)
{
    // A flat NVM's bank comes from an image the tool may have changed (its
    // own fields carried into it): the flash keeps the checksum word as
    // written, the firmware's copy has the one that fits.
    constexpr uint32_t kChecksumByte = 2 * kChecksumWord;
    if (!SimFw40FlatNvm(fw) || offset > kChecksumByte || offset + length < kChecksumByte + 2) {
        return;
    }
    std::vector<uint8_t> bank(SIM_FW40_SR_BANK_SIZE);
    if (SimFw40FlashRead(fw, SimFw40ShadowBank(fw), bank.data(), SIM_FW40_SR_BANK_SIZE)) {
        KepPutLe16(data + (kChecksumByte - offset), SimFw40Checksum(bank.data()));
    }
}

bool SimFw40FlatImmediateField(SimFw40 *fw, uint16_t id, uint16_t *value, bool write)
{
    const uint16_t area = SimFw40ShadowWord(fw, kImmediateFieldsPointer);
    if ((area & kPointerNotSet) == kPointerNotSet || (area & kPointerIn4kUnits) != 0) {
        return false;
    }
    const uint32_t length = SimFw40ShadowWord(fw, area);
    for (uint32_t pair = area + 1u; pair + 1u <= area + length && pair + 1u < SIM_FW40_SR_WORDS; pair += 2) {
        if (SimFw40ShadowWord(fw, pair) != id) {
            continue;
        }
        if (!write) {
            *value = SimFw40ShadowWord(fw, pair + 1u);
            return true;
        }
        uint8_t bytes[2];
        KepPutLe16(bytes, *value);
        return SimFw40FlashWrite(fw, SimFw40ShadowBank(fw) + 2u * (pair + 1u), bytes, sizeof bytes);
    }
    return false;
}
