// The update library's file routines: recognising an image file's kind,
// reading an image of a requested kind from a binary file or a text EEPROM
// image, the user-settings file of EEPROM updates, saving images, removing
// a backup directory, finding a file by pattern, and the choice of the
// configuration reader by file kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "vud_image_handle.h"
#include "vud_image_cache.h"
#include "vud_list.h"
#include "wyxdeviceid.h"

struct VUD_DEVICE;
struct VUD_FUNCTION;

// Kinds of VudReadConfigFile.
#define VUD_CONFIG_KIND_TEXT 0u     // the configuration file
#define VUD_CONFIG_KIND_CUSTOM1 1u  // the OEM flow 1 inventory file

// Results of VudDetermineFileType (2 is not produced).
#define VUD_FILE_TYPE_UNKNOWN 0u
#define VUD_FILE_TYPE_EEP 1u
#define VUD_FILE_TYPE_USER_SETTINGS 2u  // the kind _VudAllocArrayBuffer accepts
#define VUD_FILE_TYPE_BIN 3u
#define VUD_FILE_TYPE_FLB 4u

// Requested image kinds of _VudReadImageFromFile.
#define VUD_IMAGE_KIND_EEPROM 1u
#define VUD_IMAGE_KIND_MODULE 3u
#define VUD_IMAGE_KIND_NVM 4u
#define VUD_IMAGE_KIND_OROM 7u
#define VUD_IMAGE_KIND_PHY_NVM 8u
#define VUD_IMAGE_KIND_PHY_UTILITY 9u

// Line buffer of the EEPROM text and user-settings readers.
#define VUD_FILE_LINE_SIZE 2000u

// One entry of a user-settings file: "[offset]: value".
typedef struct {
    uint16_t Offset;
    uint16_t Value;
} VUD_USER_SETTING;

// Reads a configuration file of the kind into the list of entries. 0; 1 for
// another kind; the reader's status otherwise.
[[nodiscard]] uint32_t VudReadConfigFile(const char *FileName, VUD_LIST *ConfigList, uint32_t Kind);

// 0 not recognised (missing, unreadable or shorter than 41 bytes), 1 EEPROM
// text image, 3 binary image, 4 FLB container.
[[nodiscard]] uint32_t VudDetermineFileType(const char *FileName);

// Without a buffer gives the image's size in *Size; with one of *Size bytes
// reads the image and sets *Size to the bytes read. 0 or 104.
[[nodiscard]] uint32_t _VudReadImageFromFile(VUD_DEVICE *Device, const char *FileName, uint32_t Kind, void *Buffer,
                               uint32_t *Size);
// The image of a kind (1 or 4 the NVM, 8 the PHY NVM of the family) for the
// device out of an FLB file. 0, 103, 104 or 107.
[[nodiscard]] uint32_t _VudReadImageFromFlb(VUD_DEVICE *Device, const char *FileName, uint32_t Kind, uint16_t PhyFamily,
                              void *Buffer, uint32_t *Size);
// The same for a device named by its four PCI IDs and revision.
[[nodiscard]] uint32_t _VudReadFlbImage(const WYX_4PART_DEVICE_ID *Identity, uint16_t Revision, const char *FileName,
                          uint32_t Kind, uint16_t PhyFamily, void *Buffer, uint32_t *Size);
// Reads an image file of the kind into a new buffer that the empty handle
// takes over. 0; 101 for a handle that already holds a buffer, no handle or
// no name; 103; or the failure of the read or of the handle set-up.
[[nodiscard]] uint32_t _VudCreateImage(VUD_DEVICE *Device, const char *FileName, uint32_t Kind, VUD_IMAGE_HANDLE *Image);
// Like _VudCreateImage, but a file the binary reader reads (an NVM or flash
// image file, not an EEPROM text or an FLB container) is not copied: the
// handle is set up over the run's shared copy of its bytes
// (vud_image_cache.h), which it only reads, and _VudFreeImageHandle gives
// that copy back. Statuses and messages those of _VudCreateImage.
[[nodiscard]] uint32_t _VudCreateSharedImage(VUD_DEVICE *Device, const char *FileName, uint32_t Kind,
                                             VUD_IMAGE_HANDLE *Image);
// The second step of _VudReadImageFromFile with a shared copy: for a file
// the binary reader reads, *Bytes receives the run's shared copy of its
// bytes with a reference (*Size their count); for a file another reader
// reads, *Bytes is null and 0 is returned without reading. Failures and
// their messages are those of _VudReadImageFromFile.
[[nodiscard]] uint32_t _VudReadSharedImageFromFile(VUD_DEVICE *Device, const char *FileName, uint32_t Kind,
                                                   const uint8_t **Bytes, uint32_t *Size);
// The run's record of an image file (vud_image_cache.h) for a reader that
// reads it whole: a file that cannot be opened is logged as "Can't open
// file <name>." and gives 104, as does one whose size cannot be read
// (unlogged); 103 without memory.
[[nodiscard]] uint32_t _VudOpenImageFileForReader(const char *FileName, const VUD_IMAGE_FILE **File);
// The EEPROM text and binary readers of an image file, over the run's
// record of it: without a buffer *Size receives the image's size, with one
// of *Size bytes the image is copied in and *Size set to the bytes given.
[[nodiscard]] uint32_t _VudReadImageFromEep(const char *FileName, void *Buffer, uint32_t *Size);
[[nodiscard]] uint32_t _VudReadImageFromBin(const char *FileName, void *Buffer, uint32_t *Size);

// The next non-empty line after dropping a ';' comment (line ends kept).
// 0; 101 without stream or buffer; 104 at the end of the input.
[[nodiscard]] uint32_t _VudReadFileLine(FILE *Stream, char *Buffer, uint32_t Size, uint32_t *LineCounter);

// A zeroed buffer of EntrySize per "[...]" line of a user-settings file
// (Kind 2), or null; *Size receives its size.
void *_VudAllocArrayBuffer(const char *FileName, uint32_t Kind, uint32_t EntrySize, uint32_t *Size);
[[nodiscard]] uint32_t _VudReadUserSettingsFromFile(const char *FileName, VUD_USER_SETTING *Entries, uint32_t Count);

// Writes an image and makes the file read-only. 0, 104 or the attribute
// status.
[[nodiscard]] uint32_t _VudSaveImage(const char *FileName, const void *Data, uint32_t Size);

// Empties and removes a directory. 0, 101 or 104.
[[nodiscard]] uint32_t VudRemoveDirectory(const char *DirectoryName);
[[nodiscard]] uint32_t _VudCopyFile(const char *Source, const char *Destination);
[[nodiscard]] uint32_t _VudAddStringToFile(const char *FileName, const char *Text);

// The PHY NVM image name of a backup: in OEM flow 1 (run flag 0x800) the
// base name without its last four characters, else "<base>/<base>_phy";
// then ".bin" for a device of fewer than two PHYs, else the PCI function
// number and ".bin".
#define VUD_PHY_NVM_NAME_SIZE 4160u
void _VudMakePhyNvmFileName(const char *Base, uint32_t PhyCount, uint32_t FunctionNumber, char *Name,
                            size_t Size);
// The same name for a function of a device: its PHY count and PCI function
// number; on a device of several PHYs also the PHY identifier when one is
// asked for. Name holds VUD_PHY_NVM_NAME_SIZE bytes. 0; 128 when the
// identifier cannot be read (it is then 0, the name is made); 101 for a
// null function, base or name.
[[nodiscard]] uint32_t _VudPreparePhyNvmFileName(VUD_FUNCTION *Function, const char *Base, uint32_t *Identifier, char *Name);

// True when the name is empty or the file opens for reading.
bool _VudIsFileReadable(const char *FileName);
// The same for an image file, through the run's record of it.
bool _VudIsImageFileReadable(const char *FileName);

// The first entry of the current directory of the pattern's length that
// equals the pattern outside its '?' characters. 0 or 104.
[[nodiscard]] uint32_t _VudFindFileByPattern(const char *Pattern, char *Name, size_t Size);
