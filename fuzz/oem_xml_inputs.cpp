// Drives the OEM XML readers with one input each, from memory.
#include "oem_xml_inputs.h"

#include <cstdlib>
#include <cstring>

#include "fuzz_require.h"
#include "memory_stream.h"
#include "vud_config_file.h"
#include "vud_custom1.h"
#include "vud_inventory_xml.h"
#include "vud_status.h"

namespace {

using fuzzinput::Require;

}  // namespace

void VudExerciseOemInputXml(const uint8_t *Data, size_t Size)
{
    fuzzinput::MemoryStream stream(Data, Size);
    Require(stream.File() != nullptr);
    VUD_LIST list;
    VudListInitialize(&list);
    uint32_t status = _VudReadCustom1Stream(stream.File(), &list);
    Require(status == VUD_SUCCESS || status == VUD_RESULTANT_FILE_ERROR);
    // A refused file hands over no entry.
    Require(status == VUD_SUCCESS || VudListGetSize(&list) == 0);
    // Runs after success and refusal alike; by this point a refused file has been shown to leave
    // the list empty.
    VudFreeConfigList(&list);
}

void VudExerciseComponentXml(const uint8_t *Data, size_t Size)
{
    fuzzinput::MemoryStream stream(Data, Size);
    Require(stream.File() != nullptr);
    char text[64];
    // The fill holds no zero byte, so a terminator found below was written by the reader and is
    // not a leftover of uninitialised memory.
    std::memset(text, 'x', sizeof(text));
    uint32_t status = _VudReadComponentStream(stream.File(), text, sizeof(text));
    Require(status == VUD_SUCCESS || status == VUD_CONFIG_FILE_ERROR || status == VUD_INVALID_PARAMETER);
    // The search stops at the buffer's end. A call refused for its parameters may leave the text
    // unterminated; a file error may not.
    Require(std::memchr(text, '\0', sizeof(text)) != nullptr || status == VUD_INVALID_PARAMETER);
}
