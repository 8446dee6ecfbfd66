// Drives the text-file readers with one input each, from memory.
#include "text_file_inputs.h"

#include <cstdlib>
#include <vector>

#include "fuzz_require.h"
#include "kepflashparts.h"
#include "memory_stream.h"
#include "vud_config_file.h"
#include "vud_eepmap_file.h"
#include "vud_messages.h"
#include "vud_messages_file.h"
#include "vud_settings_file.h"
#include "vud_status.h"

namespace {

using fuzzinput::Require;

}  // namespace

// The list is initialized before the read and freed after it whatever the status, so a refused
// file takes the same way out as a good one.
void VudExerciseConfigInput(const uint8_t *Data, size_t Size)
{
    fuzzinput::MemoryStream stream(Data, Size);
    Require(stream.File() != nullptr);
    VUD_LIST list;
    VudListInitialize(&list);
    uint32_t status = _VudReadConfigStream(stream.File(), &list);
    Require(status == VUD_SUCCESS || status == VUD_CONFIG_FILE_ERROR);
    // A refused file hands over no entry.
    Require(status == VUD_SUCCESS || VudListGetSize(&list) == 0);
    VudFreeConfigList(&list);
}

void VudExerciseEepmapInput(const uint8_t *Data, size_t Size)
{
    fuzzinput::MemoryStream stream(Data, Size);
    Require(stream.File() != nullptr);
    VUD_LIST list;
    VudListInitialize(&list);
    uint32_t status = _VudReadNvmMapStream(stream.File(), &list);
    // Running out of memory is an accepted answer here, unlike for the configuration file above.
    Require(status == VUD_SUCCESS || status == VUD_NVMMAP_FILE_ERROR || status == VUD_OUT_OF_MEMORY);
    _VudFreeNvmMapList(&list);
}

void VudExerciseSettingsInput(const uint8_t *Data, size_t Size)
{
    fuzzinput::MemoryStream stream(Data, Size);
    Require(stream.File() != nullptr);
    // The reader hands back the list through this pointer. It starts as null so that the free
    // below never gets an indeterminate value if the reader returns without setting it.
    VUD_LIST *list = nullptr;
    uint32_t status = _VudReadNvmSettingsStream(stream.File(), &list);
    // Both arguments are valid, so this status would be wrong for any input; the other statuses
    // are left open.
    Require(status != VUD_INVALID_PARAMETER);
    _VudFreeNvmSettingsList(list);
}

void VudExerciseMessagesInput(const uint8_t *Data, size_t Size)
{
    fuzzinput::MemoryStream stream(Data, Size);
    Require(stream.File() != nullptr);
    // Both tables stay owned by this function. They must outlive the merge and the loops below,
    // which take the message IDs from them, and they are deleted whether or not the file was
    // accepted.
    auto *statuses = new VUD_CUSTOM_STATUS_MESSAGES;
    auto *errors = new VUD_CUSTOM_ERROR_MESSAGES;
    uint32_t status = _VudReadMessagesStream(stream.File(), statuses, errors);
    Require(status == VUD_SUCCESS || status == VUD_CUSTOM_MESSAGES_ERROR);
    if (status == VUD_SUCCESS) {
        // What was read merges over the built-in tables, and every row still
        // answers a text.
        (void)_VudMergeMessages(statuses, errors);
        for (uint32_t i = 0; i < VUD_CUSTOM_ERROR_COUNT; i++) {
            Require(VudGetMessage(VUD_MESSAGE_KIND_ERROR, errors->Entries[i].Id) != nullptr);
        }
        for (uint32_t i = 0; i < VUD_CUSTOM_STATUS_COUNT; i++) {
            Require(VudGetMessage(VUD_MESSAGE_KIND_STATUS, statuses->Entries[i].Id) != nullptr);
        }
        // VudGetMessage takes no table, so the merged messages live outside this function. They
        // are released here, before the tables are deleted and before the next input of the same
        // process.
        VudFreeCustomMessages();
    }
    delete errors;
    delete statuses;
}

void KepExerciseFlashPartsInput(const uint8_t *Data, size_t Size)
{
    // The loader's two passes: count the good lines, then fill that many.
    fuzzinput::MemoryStream stream(Data, Size);
    Require(stream.File() != nullptr);
    uint32_t count = 0;
    KEP_STATUS status = _KepReadExternalFlashTable(stream.File(), nullptr, &count);
    // A file that the counting pass refuses has no table to fill, so its status is not judged
    // further.
    if (status != KEP_SUCCESS) {
        return;
    }
    // The first pass has moved the stream forward; without the rewind the second would miss the
    // lines already read and the counts would differ.
    std::rewind(stream.File());
    // A null table asks for the counting pass, and an empty vector may give null from data(). The
    // extra element keeps the pointer valid when count is 0.
    std::vector<KEP_EXTERNAL_FLASH_PART> entries(count + 1);
    // Goes in as the room in the table and comes back as the number of rows written: with three
    // good lines it is 3 before the call and must be 3 after it.
    uint32_t filled = count;
    status = _KepReadExternalFlashTable(stream.File(), entries.data(), &filled);
    Require(status == KEP_SUCCESS && filled == count);
    for (uint32_t i = 0; i < filled; i++) {
        Require(entries[i].WriteStrategy <= KEP_FLASH_STRATEGY_NOT_PROGRAMMABLE && entries[i].Unprotect <= 1);
        // A name that fills the whole field must still end in a terminator, so the last byte is
        // tested and not just the text.
        Require(entries[i].PartName[sizeof entries[i].PartName - 1] == '\0');
    }
}
