// The reader of "fparts.txt": one flash part a line, 13 comma-separated
// fields, ';' comment lines, blank lines ignored. A line that does not scan
// or holds an out-of-range value ends the pass with its line number; a
// number too large for 32 bits counts as a line that does not scan.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "kepdebugcategories.h"
#include "kepflashparts.h"
#include "kepos_debug.h"
#include "kepos_file.h"
#include "kepos_string.h"

#define KEP_FLASH_ERROR_DEBUG (KEP_DEBUG_FLASH | KEP_DEBUG_FAILURE)
#define KEP_FLASH_PART_FIELDS 13

namespace {
const char kFlashPartFile[] = "fparts.txt";

// Reads one line without its newline; false at end of file.
bool ReadLine(FILE *stream, std::string *line)
{
    line->clear();
    int c = std::fgetc(stream);
    if (c == EOF) {
        return false;
    }
    while (c != EOF && c != '\n') {
        line->push_back(static_cast<char>(c));
        c = std::fgetc(stream);
    }
    return true;
}

struct ScannedPart {
    unsigned id = 0, size = 0, smallSector = 0, largeSector = 0;
    char name[KEP_EXTERNAL_FLASH_PART_NAME_SIZE] = {};
    unsigned strategy = 0, chipErase = 0, smallErase = 0, largeErase = 0, read = 0, program = 0;
    unsigned writeEnable = 0, unprotect = 0;
};

void StoreEntry(const ScannedPart &part, KEP_EXTERNAL_FLASH_PART *entry)
{
    std::memset(entry, 0, sizeof *entry);
    entry->FlashId = static_cast<uint16_t>(part.id);
    entry->FlashSize = part.size;
    entry->SmallSectorSize = part.smallSector;
    entry->LargeSectorSize = part.largeSector;
    KepStringCopySafe(entry->PartName, sizeof entry->PartName, part.name, sizeof entry->PartName);
    entry->WriteStrategy = part.strategy;
    entry->ChipEraseOpcode = static_cast<uint8_t>(part.chipErase);
    entry->SmallSectorEraseOpcode = static_cast<uint8_t>(part.smallErase);
    entry->LargeSectorEraseOpcode = static_cast<uint8_t>(part.largeErase);
    entry->ReadOpcode = static_cast<uint8_t>(part.read);
    entry->ProgramOpcode = static_cast<uint8_t>(part.program);
    entry->WriteEnableOpcodes = static_cast<uint16_t>(part.writeEnable);
    entry->Unprotect = part.unprotect != 0 ? 1 : 0;
}

// Reads one unsigned number the way a %x or %u conversion does (leading
// blanks, an optional sign, for hexadecimal an optional 0x), but refuses a
// value that does not fit 32 bits instead of letting it overflow.
bool ReadBoundedNumber(const char **Text, unsigned Base, unsigned *Value)
{
    const char *p = *Text;
    bool negative = (*p == '-');
    if (*p == '+' || *p == '-') {
        p++;
    }
    if (Base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) {
        p += 2;
    }
    uint64_t value = 0;
    const char *digits = p;
    for (;; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        unsigned digit = 0;
        if (std::isdigit(c)) {
            digit = c - '0';
        } else if (Base == 16 && std::isxdigit(c)) {
            digit = static_cast<unsigned>(std::tolower(c) - 'a' + 10);
        } else {
            break;
        }
        value = value * Base + digit;
        if (value > UINT32_MAX) {
            return false;
        }
    }
    if (p == digits) {
        return false;
    }
    uint32_t magnitude = static_cast<uint32_t>(value);
    *Value = negative ? 0u - magnitude : magnitude;
    *Text = p;
    return true;
}

// Scans a part line with the loader's format ("%x", "%u", "%<width>[^,]",
// literal characters, blanks matching any run of blanks) into the numbers in
// order and the name. The number of conversions made, as a scan reports
// them: -1 when the text ends before the first; a number that does not fit
// 32 bits ends the scan like any other mismatch.
int ScanPartFields(const char *Text, const char *Format, unsigned *const *Numbers, size_t NumberCount, char *Name,
                   size_t NameSize)
{
    int converted = 0;
    size_t number = 0;
    const char *t = Text;
    for (const char *f = Format; *f != '\0'; f++) {
        if (std::isspace(static_cast<unsigned char>(*f))) {
            while (std::isspace(static_cast<unsigned char>(*t))) {
                t++;
            }
            continue;
        }
        if (*f != '%') {
            if (*t != *f) {
                return (*t == '\0' && converted == 0) ? -1 : converted;
            }
            t++;
            continue;
        }
        f++;
        size_t width = 0;
        while (std::isdigit(static_cast<unsigned char>(*f))) {
            width = width * 10 + static_cast<size_t>(*f - '0');
            f++;
        }
        if (*f == '[') {
            // Only the "[^,]" set of the loader's format.
            const char *close = std::strchr(f, ']');
            if (close == nullptr || width == 0 || width >= NameSize) {
                return converted;
            }
            size_t length = 0;
            while (t[length] != '\0' && t[length] != ',' && length < width) {
                length++;
            }
            if (length == 0) {
                return (*t == '\0' && converted == 0) ? -1 : converted;
            }
            std::memcpy(Name, t, length);
            Name[length] = '\0';
            t += length;
            f = close;
            converted++;
            continue;
        }
        while (std::isspace(static_cast<unsigned char>(*t))) {
            t++;
        }
        if (*t == '\0') {
            return converted == 0 ? -1 : converted;
        }
        if ((*f != 'x' && *f != 'u') || number >= NumberCount ||
            !ReadBoundedNumber(&t, *f == 'x' ? 16u : 10u, Numbers[number])) {
            return converted;
        }
        number++;
        converted++;
    }
    return converted;
}

// Scans and checks one part line; KEP_SUCCESS or the pass's failure status.
KEP_STATUS ScanLine(const char *text, const char *format, uint32_t lineNumber, ScannedPart *part)
{
    unsigned *const numbers[] = {&part->id,        &part->size,       &part->smallSector, &part->largeSector,
                                 &part->strategy,  &part->chipErase,  &part->smallErase,  &part->largeErase,
                                 &part->read,      &part->program,    &part->writeEnable, &part->unprotect};
    int converted = ScanPartFields(text, format, numbers, sizeof numbers / sizeof numbers[0], part->name,
                                   sizeof part->name);
    if (converted != KEP_FLASH_PART_FIELDS) {
        KepDebugPrint(KEP_FLASH_ERROR_DEBUG,
                      "Error: In line %d of the txt file has been incorrectly read.\nThere are %d parameters have "
                      "been read and should be read %d\n",
                      static_cast<int>(lineNumber), converted < 0 ? 0 : converted, KEP_FLASH_PART_FIELDS);
        return KEP_STATUS_FLASH_DEVICES_FILE_INCORRECT;
    }
    if (part->strategy > KEP_FLASH_STRATEGY_NOT_PROGRAMMABLE) {
        KepDebugPrint(KEP_FLASH_ERROR_DEBUG,
                      "Error: In line %u in the file the External Flash Table: Strategy.\n%X Aborting table load\n",
                      lineNumber, part->strategy);
        return KEP_INVALID_PARAMETER;
    }
    if (part->unprotect > 1) {
        KepDebugPrint(KEP_FLASH_ERROR_DEBUG,
                      "Error: In line %d in txt file the External Flash Table:Unprotect is out of bounds.\n%X Aborting "
                      "table load\n",
                      static_cast<int>(lineNumber), part->unprotect);
        return KEP_INVALID_PARAMETER;
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepReadExternalFlashTable(FILE *stream, KEP_EXTERNAL_FLASH_PART *Entries, uint32_t *Count)
{
    if (stream == nullptr || Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t capacity = *Count;
    char format[100] = {};
    if (KepPrintStringFormattedSafe(format, sizeof format, "%s%d%s", "%x, %u, %u, %u, %",
                                    static_cast<int>(KEP_EXTERNAL_FLASH_PART_NAME_SIZE - 1),
                                    "[^,], %u, %x, %x, %x, %x, %x, %x, %u") < 0) {
        KepDebugPrint(KEP_FLASH_ERROR_DEBUG, "Error: Incorrect status of the KepPrintStringFormatted function\n,");
        *Count = 0;
        return KEP_STATUS_FLASH_DEVICES_FILE_INCORRECT;
    }
    uint32_t goodLines = 0;
    uint32_t lineNumber = 0;
    KEP_STATUS status = KEP_SUCCESS;
    std::string line;
    while (status == KEP_SUCCESS && ReadLine(stream, &line)) {
        lineNumber++;
        const char *text = line.c_str() + std::strspn(line.c_str(), " \t");
        if (*text == ';' || *text == '\0') {
            continue;
        }
        ScannedPart part;
        status = ScanLine(text, format, lineNumber, &part);
        if (status != KEP_SUCCESS) {
            break;
        }
        if (Entries != nullptr) {
            if (goodLines >= capacity) {
                KepDebugPrint(KEP_FLASH_ERROR_DEBUG,
                              "Error: The second function call has a larger number (%u) of good lines than current "
                              "(%u)\n",
                              goodLines, capacity);
                status = KEP_STATUS_FLASH_DEVICES_FILE_INCORRECT;
                break;
            }
            StoreEntry(part, &Entries[goodLines]);
        }
        goodLines++;
    }
    *Count = goodLines;
    return status;
}

KEP_STATUS _KepLoadExternalFlashTable(KEP_EXTERNAL_FLASH_PART *Entries, uint32_t *Count)
{
    if (Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    FILE *stream = KepOpenFile(kFlashPartFile, "rt");
    if (stream == nullptr) {
        KepDebugPrint(KEP_FLASH_ERROR_DEBUG, "The file can not be open\n");
        *Count = 0;
        return KEP_STATUS_FILE_DOES_NOT_EXIST;
    }
    KEP_STATUS status = _KepReadExternalFlashTable(stream, Entries, Count);
    KepCloseFile(stream);
    return status;
}
