// The register-script parser driven with one input.
#include "register_script_inputs.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "broxdiag_script.h"
#include "fuzz_require.h"

void BroxExerciseRegisterScriptInput(const uint8_t *Data, size_t Size)
{
    using fuzzinput::Require;
    // An input of exactly 65536 bytes still runs; empty and longer ones are skipped.
    if (Size == 0 || Size > 65536) {
        return;
    }
    std::unique_ptr<uint8_t[]> text(new uint8_t[Size]);
    std::memcpy(text.get(), Data, Size);
    FILE *file = fmemopen(text.get(), Size, "r");
    if (file == nullptr) {
        return;
    }
    auto node = std::make_unique<BROX_ADAPTER_NODE>();
    std::memset(node.get(), 0, sizeof(BROX_ADAPTER_NODE));
    uint32_t failing = 0;
    const KEP_STATUS status = _BroxParseRegisterScript(node.get(), file, &failing);
    std::fclose(file);
    Require(status == KEP_SUCCESS || status == BROX_STATUS_SCRIPT_SYNTAX_ERROR);
    // A file has at most one line per byte.
    Require(failing <= Size && (status == KEP_SUCCESS) == (failing == 0));
    // Starting from 0 makes the first kept statement prove a line number of at least 1, as 0 in
    // failing stands for no failing line.
    uint32_t previous = 0;
    for (const BROX_REGISTER_SCRIPT_LINE *line = node->RegisterScript; line != nullptr; line = line->Next) {
        Require(line->Operation >= BROX_SCRIPT_OP_READ && line->Operation <= BROX_SCRIPT_OP_DELAY);
        Require(line->MemoryKind >= BROX_SCRIPT_MEMORY_CSR && line->MemoryKind <= BROX_SCRIPT_MEMORY_MSIX);
        Require(line->LineNumber > previous && (status == KEP_SUCCESS || line->LineNumber < failing));
        if (line->Operation == BROX_SCRIPT_OP_DELAY) {
            Require(line->Offset == 0 && line->Mask == BROX_SCRIPT_WHOLE_VALUE);
        }
        previous = line->LineNumber;
    }
    // Needed after a syntax error too, since the node may still hold the statements read before
    // it. The free must also clear the list head.
    Require(_BroxFreeRegisterScript(node.get()) == KEP_SUCCESS && node->RegisterScript == nullptr);
}
