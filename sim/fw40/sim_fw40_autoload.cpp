// The NVM autoload of the 40-gigabit device: as the firmware starts (power-up
// and every EMP, global or core reset) the device loads the registers that
// the autoload modules of the Shadow RAM name, the global reset's module
// (pointer word 0x3B) then the core reset's (0x3C). A module's first word is
// its length in words after it; each structure is an address low word (its
// type in bits 3-0), an address high word and an attribute word; the
// register is the 32-bit address shifted right by 4. Type 1 loads one
// register with the attribute word as its low half and the next word as its
// high half; type 2 loads attribute / 32 registers, two words each, spaced
// by the element size (4, 32, 128 or 0 bytes) of attribute bits 4-3; type 3
// and the types with bit 2 or 3 set load nothing and take attribute / 32 x
// 2 x the element size of attribute bits 1-0 words (type 4 two more per
// element). With autoload_fail the autoload does not run: the registers it
// would load keep their reset value 0. A loaded value stays in the emulator's
// record until the register is written (the host's register state is left
// as it was, so a run that only reads changes no file).
#include "kepbytes.h"
#include "sim_fw40_i.h"

namespace {
constexpr uint32_t kGlobalPointerWord = 0x3B;
constexpr uint32_t kCorePointerWord = 0x3C;
constexpr uint16_t kNoModule = 0x7FFF;
constexpr uint16_t kFlashPointer = 0x8000; // a pointer in 4 KiB flash units, not a Shadow RAM word
constexpr uint32_t kHeader = 3;
constexpr uint16_t kOneRegister = 1;
constexpr uint16_t kRegisterRun = 2;
constexpr uint16_t kLoadsNothing = 3;
constexpr uint16_t kExtraWordsType = 4;
constexpr uint16_t kOtherTypes = 0xC;
const uint32_t kSizes[] = {4, 32, 128, 0};

// The factory modules: where they lie in the Shadow RAM, and what they load.
constexpr uint32_t kGlobalModule = 0x0D00;
constexpr uint32_t kCoreModule = 0x0D80;
struct Run {
    uint32_t first;    // register
    uint32_t count;    // registers
    uint16_t spacing;  // attribute bits 4-3
    uint32_t seed;
};
struct FactoryModule {
    uint32_t at;
    Run run;
    uint16_t skippedType;  // a structure that loads nothing, one element of 4
    uint32_t single;       // the type 1 register
    uint32_t singleValue;
};
const FactoryModule kFactory[] = {
    {kGlobalModule, {0xB4000, 32, 0, 0xA5000000u}, kLoadsNothing, 0xB4400, 0x13572468u},
    {kCoreModule, {0xB4800, 26, 1, 0x5A000000u}, kExtraWordsType, 0xB4C00, 0x2468ACE0u},
};

uint32_t RunValue(const Run &run, uint32_t i) { return run.seed | i << 16 | (0x0F0Fu ^ i); }

void Put(uint8_t *bank, uint32_t word, uint16_t value) { KepPutLe16(bank + 2 * word, value); }

// The header of a structure at word At: type and address, attribute.
uint32_t PutHeader(uint8_t *bank, uint32_t at, uint16_t type, uint32_t address, uint16_t attribute)
{
    const uint32_t field = address << 4 | type;
    Put(bank, at, static_cast<uint16_t>(field));
    Put(bank, at + 1, static_cast<uint16_t>(field >> 16));
    Put(bank, at + 2, attribute);
    return at + kHeader;
}

uint32_t StructureSize(uint16_t type, uint16_t attribute)
{
    const uint32_t count = attribute >> 5;
    if (type == kOneRegister) {
        return 1;
    }
    if (type == kRegisterRun) {
        return 2 * count;
    }
    if (type == kLoadsNothing || (type & kOtherTypes) != 0) {
        return count * 2 * kSizes[attribute & 3] + (type == kExtraWordsType ? 2 * count : 0);
    }
    return 0;
}

void Load(SimFw40 *fw, uint32_t reg, uint32_t value, bool skipped) { fw->autoloaded[reg] = skipped ? 0u : value; }

uint32_t Value(SimFw40 *fw, uint32_t word)
{
    return SimFw40ShadowWord(fw, word) | static_cast<uint32_t>(SimFw40ShadowWord(fw, word + 1)) << 16;
}

void RunModule(SimFw40 *fw, uint32_t pointerWord, bool skipped)
{
    const uint16_t pointer = SimFw40ShadowWord(fw, pointerWord);
    if (pointer == 0 || pointer == kNoModule || (pointer & kFlashPointer) != 0) {
        return;
    }
    const uint32_t end = pointer + 1u + SimFw40ShadowWord(fw, pointer);
    uint32_t at = pointer + 1u;
    while (at + kHeader <= end && end <= SIM_FW40_SR_WORDS) {
        const uint16_t low = SimFw40ShadowWord(fw, at);
        const uint16_t attribute = SimFw40ShadowWord(fw, at + 2);
        const uint16_t type = low & 0xF;
        const uint32_t reg = (low | static_cast<uint32_t>(SimFw40ShadowWord(fw, at + 1)) << 16) >> 4;
        if (type == kOneRegister) {
            Load(fw, reg, attribute | static_cast<uint32_t>(SimFw40ShadowWord(fw, at + 3)) << 16, skipped);
        } else if (type == kRegisterRun) {
            const uint32_t spacing = kSizes[(attribute >> 3) & 3];
            for (uint32_t i = 0; i < (attribute >> 5u); i++) {
                Load(fw, reg + i * spacing, Value(fw, at + kHeader + 2 * i), skipped);
            }
        }
        at += kHeader + StructureSize(type, attribute);
    }
}
} // namespace

void SimFw40PutAutoloadModules(uint8_t *bank)
{
    for (const FactoryModule &module : kFactory) {
        uint32_t at = module.at + 1;
        const Run &run = module.run;
        at = PutHeader(bank, at, kRegisterRun, run.first, static_cast<uint16_t>(run.count << 5 | run.spacing << 3));
        for (uint32_t i = 0; i < run.count; i++) {
            Put(bank, at++, static_cast<uint16_t>(RunValue(run, i)));
            Put(bank, at++, static_cast<uint16_t>(RunValue(run, i) >> 16));
        }
        const uint16_t oneElement = 1 << 5;
        at = PutHeader(bank, at, module.skippedType, module.single + 0x100, oneElement);
        for (uint32_t i = 0; i < StructureSize(module.skippedType, oneElement); i++) {
            Put(bank, at++, static_cast<uint16_t>(0xEE00 + i)); // loads nothing
        }
        at = PutHeader(bank, at, kOneRegister, module.single, static_cast<uint16_t>(module.singleValue));
        Put(bank, at++, static_cast<uint16_t>(module.singleValue >> 16));
        Put(bank, module.at, static_cast<uint16_t>(at - module.at - 1));
    }
    Put(bank, kGlobalPointerWord, kGlobalModule);
    Put(bank, kCorePointerWord, kCoreModule);
}

void SimFw40RunAutoload(SimFw40 *fw)
{
    fw->autoloaded.clear();
    const bool skipped = SimFwFaultSet(fw->device, "autoload_fail");
    RunModule(fw, kGlobalPointerWord, skipped);
    RunModule(fw, kCorePointerWord, skipped);
}

bool SimFw40AutoloadRead(SimFw40 *fw, uint32_t offset, uint32_t *value)
{
    if (fw->autoloaded.empty()) {
        return false;
    }
    const auto found = fw->autoloaded.find(offset);
    if (found == fw->autoloaded.end()) {
        return false;
    }
    *value = found->second;
    return true;
}

bool SimFw40AutoloadWrite(SimFw40 *fw, uint32_t offset)
{
    (void)fw->autoloaded.erase(offset);
    return false;
}
