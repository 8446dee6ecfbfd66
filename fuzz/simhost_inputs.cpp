// Drives the simulated host's description and register-file readers.
#include "simhost_inputs.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "fuzz_require.h"
#include "sim_device.h"
#include "sim_host.h"
#include "sim_ini.h"

namespace {

using fuzzinput::Require;

// Some section [Kind Name] of the text holds Key = Value.
bool HoldsValue(const SimIni &Ini, const std::string &Kind, const std::string &Name, const std::string &Key,
                const std::string &Value)
{
    // Several sections may share a kind and name, so the search goes on when one of them lacks the
    // key or holds another value.
    for (const SimIniSection &section : Ini.sections) {
        if (section.kind == Kind && section.name == Name) {
            const std::string *found = SimIniGet(section, Key);
            if (found != nullptr && *found == Value) {
                return true;
            }
        }
    }
    return false;
}

// Sets a key in a section, then removes it again; both texts still read.
void EditAndReadBack(const std::string &Text, const std::string &Kind, const std::string &Name)
{
    const std::string key = "fuzz_switch";
    const std::string value = "on";
    // A pointer to a value sets the key; the null pointer further down removes it.
    std::string edited = SimIniEdit(Text, Kind, Name, key, &value);
    SimIni ini;
    std::string error;
    Require(SimIniParse(edited, &ini, &error));
    Require(HoldsValue(ini, Kind, Name, key, value));
    std::string removed = SimIniEdit(edited, Kind, Name, key, nullptr);
    // The removal is checked for a text that still parses, not for the key being gone or the first
    // text coming back.
    Require(SimIniParse(removed, &ini, &error));
}

}  // namespace

void SimExerciseHostDescriptionInput(const uint8_t *Data, size_t Size)
{
    // Built with an explicit length, so zero bytes inside the input stay part of the text.
    const std::string text(reinterpret_cast<const char *>(Data), Size);
    SimHost host;
    std::string error;
    if (SimHostParseDescription(text, &host, &error)) {
        for (const SimAdapter &adapter : host.adapters) {
            SimAdapterLocationText(adapter);
        }
    } else {
        // error starts out empty, so a refusal has to fill it in.
        Require(!error.empty());
    }
    SimIni ini;
    if (!SimIniParse(text, &ini, &error)) {
        return;
    }
    // Done whether or not the text has such a section; since the value must be found afterwards,
    // the edit has to cope with a missing one.
    EditAndReadBack(text, "faults", "");
    // front and back need at least one section. With a single section both edits hit the same one.
    if (!ini.sections.empty()) {
        EditAndReadBack(text, ini.sections.front().kind, ini.sections.front().name);
        EditAndReadBack(text, ini.sections.back().kind, ini.sections.back().name);
    }
}

void SimExerciseRegistersInput(const uint8_t *Data, size_t Size)
{
    const std::string text(reinterpret_cast<const char *>(Data), Size);
    std::map<uint32_t, uint32_t> registers;
    SimParseRegisters(text, &registers);
    // The file as the device saves it reads back the same.
    std::string saved;
    for (const auto &[offset, value] : registers) {
        char line[40];
        // The longest line is 24 characters and a terminator, which fits in 40. Offset 0x10 with
        // value 5 becomes 0x00000010 = 0x00000005.
        std::snprintf(line, sizeof line, "0x%08x = 0x%08x\n", offset, value);
        saved += line;
    }
    std::map<uint32_t, uint32_t> again;
    SimParseRegisters(saved, &again);
    Require(again == registers);
}
