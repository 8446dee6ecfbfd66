// Backups of a device's NVM: the EEPROM words as text, or the whole flash
// (a Shadow RAM in flash) as binary.
#include <cstdio>
#include <cstring>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_memory.h"
#include "vud_backup.h"
#include "vud_log.h"

namespace {

// Reads the EEPROM words, all at once or, when that fails, word by word.
bool ReadEepromWords(KEP_ADAPTER_HANDLE Handle, uint16_t *Words, uint32_t Count)
{
    if (KepReadEepromBuffer16(Handle, 0, Count, Words) == KEP_SUCCESS) {
        return true;
    }
    VudDebugPrint("Reading EEPOM buffer did not succeed, trying read by word\n");
    for (uint32_t i = 0; i < Count; i++) {
        KEP_STATUS status = KepReadEeprom16(Handle, i, &Words[i]);
        if (status != KEP_SUCCESS) {
            VUD_LOG_CALL_ERROR("KepReadEeprom16", status);
            return false;
        }
    }
    return true;
}

// Writes the words as lines of eight "%-4.4X " words; words past the last
// full line are not written.
bool WriteEepromText(FILE *File, const uint16_t *Words, uint32_t Count)
{
    uint32_t lines = Count / VUD_BACKUP_EEPROM_WORDS_PER_LINE;
    for (uint32_t line = 0; line < lines; line++) {
        for (uint32_t i = 0; i < VUD_BACKUP_EEPROM_WORDS_PER_LINE; i++) {
            if (std::fprintf(File, "%-4.4X ", Words[line * VUD_BACKUP_EEPROM_WORDS_PER_LINE + i]) < 0) {
                return false;
            }
        }
        if (std::fputc('\n', File) == EOF) {
            return false;
        }
    }
    return true;
}

// Reads the whole flash into a buffer of the flash size; false after the
// debug lines when the image cannot be read whole.
bool ReadFlashImage(KEP_ADAPTER_HANDLE Handle, uint8_t **Buffer, uint32_t *Size)
{
    uint32_t length = *Size;
    KEP_STATUS status = KepReadFlashImage(Handle, *Buffer, &length, nullptr);
    if (status == KEP_STATUS_NOT_ENOUGH_SPACE && length > *Size) {
        KEP_FREE(*Buffer);
        *Buffer = static_cast<uint8_t *>(KEP_ALLOCATE(length));
        if (*Buffer == nullptr) {
            return false;
        }
        *Size = length;
        status = KepReadFlashImage(Handle, *Buffer, &length, nullptr);
    }
    if (status == KEP_STATUS_NOT_IMPLEMENTED && *Size != 0) {
        for (uint32_t i = 0; i < *Size; i++) {
            if (KepReadFlash8(Handle, i, &(*Buffer)[i]) != KEP_SUCCESS) {
                VudDebugPrint("KepReadFlash8 error\n");
                VudDebugPrint("NVM read error\n");
                return false;
            }
        }
        return true;
    }
    if (status != KEP_SUCCESS) {
        VudDebugPrint("NVM read error\n");
        return false;
    }
    return true;
}

}  // namespace

uint32_t _VudBackupEeprom(KEP_ADAPTER_HANDLE Handle, const char *Path)
{
    FILE *file = _VudCreateBackupFile(Path, "w");
    if (file == nullptr) {
        return VUD_BACKUP_COPY_FAILED;
    }
    uint32_t size = 0;
    KEP_STATUS status = KepGetEepromSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepGetEepromSize", status);
        return _VudFinishBackupFile(file, Path, false);
    }
    uint16_t *words = size == 0 ? nullptr : static_cast<uint16_t *>(KEP_ALLOCATE(size * sizeof(uint16_t)));
    bool whole = size == 0 || (words != nullptr && ReadEepromWords(Handle, words, size));
    if (whole && words != nullptr) {
        whole = WriteEepromText(file, words, size);
    }
    KEP_FREE(words);
    return _VudFinishBackupFile(file, Path, whole);
}

uint32_t _VudBackupFlash(KEP_ADAPTER_HANDLE Handle, const char *Path)
{
    uint32_t size = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepGetFlashSize", status);
        return VUD_DEVICE_ERROR;
    }
    FILE *file = _VudCreateBackupFile(Path, "wb");
    if (file == nullptr) {
        return VUD_BACKUP_COPY_FAILED;
    }
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(size));
    bool whole = buffer != nullptr && size != 0 && ReadFlashImage(Handle, &buffer, &size);
    if (whole && std::fwrite(buffer, 1, size, file) != size) {
        VudDebugPrint("fwrite error\n");
        whole = false;
    }
    KEP_FREE(buffer);
    return _VudFinishBackupFile(file, Path, whole);
}
