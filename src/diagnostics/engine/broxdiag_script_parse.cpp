// The register script's text form: one statement a line, "delay" and a
// count, or a command, a memory type, an offset and a value, optionally
// followed by a word that is skipped and a mask.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_script.h"
#include "kepos_debug.h"

namespace {
struct Keyword {
    const char *Word;
    uint32_t Code;
};
constexpr Keyword kCommands[] = {
    {"read", BROX_SCRIPT_OP_READ},
    {"compare", BROX_SCRIPT_OP_COMPARE},
    {"write", BROX_SCRIPT_OP_WRITE},
};
constexpr Keyword kMemoryTypes[] = {
    {"csr", BROX_SCRIPT_MEMORY_CSR},   {"phy", BROX_SCRIPT_MEMORY_PHY},     {"fifo", BROX_SCRIPT_MEMORY_FIFO},
    {"eeprom", BROX_SCRIPT_MEMORY_EEPROM}, {"flash", BROX_SCRIPT_MEMORY_FLASH}, {"pci", BROX_SCRIPT_MEMORY_PCI},
    {"msix", BROX_SCRIPT_MEMORY_MSIX},
};

template <size_t N>
bool Find(const Keyword (&Table)[N], const char *Word, uint32_t *Code)
{
    for (const Keyword &k : Table) {
        if (std::strcmp(k.Word, Word) == 0) {
            *Code = k.Code;
            return true;
        }
    }
    return false;
}

bool Skipped(char First) { return First == '\n' || First == '\r' || First == ' ' || First == '#'; }

// One statement; a status that is not 0 ends the parse.
KEP_STATUS ParseStatement(BROX_ADAPTER_NODE *Node, const char *Text, uint32_t Line)
{
    char command[9] = {};
    char memory[9] = {};
    char ignored[9] = {};
    unsigned int offset = 0;
    unsigned int value = 0;
    unsigned int mask = 0;
    const int items = std::sscanf(Text, "%8s %8s %x %x %8s %x", command, memory, &offset, &value, ignored, &mask);
    if (items < 2) {
        return BROX_STATUS_SCRIPT_SYNTAX_ERROR;
    }
    if (items == 2) {
        if (std::strcmp(command, "delay") != 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Unknown command '%s' at line %d\n", command, Line);
            return BROX_STATUS_SCRIPT_SYNTAX_ERROR;
        }
        // The count is decimal: "0x10" reads as 0.
        unsigned int count = 0;
        (void)std::sscanf(memory, "%u", &count);
        return _BroxAddRegisterScriptLine(Node, BROX_SCRIPT_OP_DELAY, BROX_SCRIPT_MEMORY_CSR, 0, count,
                                          BROX_SCRIPT_WHOLE_VALUE, Line);
    }
    if (items == 3 || items == 5) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "General syntax error at line %d: '%s'\n", Line, Text);
        return BROX_STATUS_SCRIPT_SYNTAX_ERROR;
    }
    uint32_t operation = 0;
    uint32_t kind = 0;
    if (!Find(kCommands, command, &operation)) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Unknown command '%s' at line %d\n", command, Line);
        return BROX_STATUS_SCRIPT_SYNTAX_ERROR;
    }
    if (!Find(kMemoryTypes, memory, &kind)) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Unknown memory type '%s' at line %d\n", memory, Line);
        return BROX_STATUS_SCRIPT_SYNTAX_ERROR;
    }
    return _BroxAddRegisterScriptLine(Node, operation, kind, offset, value,
                                      items == 6 ? mask : BROX_SCRIPT_WHOLE_VALUE, Line);
}
} // namespace

KEP_STATUS _BroxParseRegisterScript(BROX_ADAPTER_NODE *Node, FILE *File, uint32_t *LineNumber)
{
    if (Node == nullptr || File == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    char text[BROX_SCRIPT_LINE_LIMIT + 1];
    uint32_t line = 0;
    while (std::fgets(text, sizeof text, File) != nullptr) {
        line++;
        if (Skipped(text[0])) {
            continue;
        }
        const KEP_STATUS status = ParseStatement(Node, text, line);
        if (status != KEP_SUCCESS) {
            if (LineNumber != nullptr) {
                *LineNumber = line;
            }
            return status;
        }
    }
    return KEP_SUCCESS;
}
