// The update tool's main routine and the small routines around it: the
// callback set the two OEM flows replace, the update runners, the exit
// message and exit-code conversion, the banner and version listings, the
// configuration-file choice, the NVM settings path, the custom messages and
// the behaviour word YUK_CONFIG.
#pragma once

#include <cstdint>

#include "vud_list.h"

#define ROMSMITH_PRODUCT_TITLE "Tarvo(R) Ethernet Romsmith Tool"
#define ROMSMITH_VERSION_LINE "Romsmith version 1.43.8.0"
#define ROMSMITH_NOTICE_LINE "Copyright (C) Tarvo Corporation. All rights reserved."

// Flags of the OS-layer bring-up of the process entry: quiet, driverless.
#define ROMSMITH_OS_QUIET 0x1000000u

// Bit 0 of YUK_CONFIG: no key press at the end of interactive mode.
#define YUK_CONFIG_NO_KEY_PRESS 0x1u

// Sizes of the main routine's buffers.
#define ROMSMITH_EXIT_MESSAGE_SIZE 512u
#define ROMSMITH_FILE_NAME_SIZE 256u

[[nodiscard]] uint32_t RomsmithMain(uint32_t ArgumentCount, char **Arguments);

// The flow-dependent steps of the main routine.
typedef struct {
    void (*PrintUsage)(void);
    uint32_t (*UpdateDevices)(VUD_LIST *DeviceList, const char *UpdateFile);
    uint32_t (*LogXmlInventory)(VUD_LIST *DeviceList, const char *FileName);
    uint32_t (*StatusToErrorCode)(uint32_t Status, uint32_t Fallback);
    uint32_t (*ConvertReturnCode)(VUD_LIST *DeviceList, uint32_t Code);
    void (*PrintDriverVersions)(void);
} ROMSMITH_CALLBACKS;

// Fills the callback set for the flow the options choose (and sets the run
// flag of an OEM flow).
void SetOemCallbacks(void);
const ROMSMITH_CALLBACKS *_GetRomsmithCallbacks(void);
// Back to the set before SetOemCallbacks: generic mapper, converter and
// driver-version printer, no usage printer, update runner or XML writer.
void _ResetRomsmithCallbacks(void);

[[nodiscard]] uint32_t UpdateDevicesGeneric(VUD_LIST *DeviceList, const char *UpdateFile);
[[nodiscard]] uint32_t UpdateDevicesCustom1(VUD_LIST *DeviceList, const char *UpdateFile);
[[nodiscard]] uint32_t LogXmlInventoryGeneric(VUD_LIST *DeviceList, const char *FileName);
[[nodiscard]] uint32_t LogXmlInventoryCustom3(VUD_LIST *DeviceList, const char *FileName);
[[nodiscard]] uint32_t StatusToErrorCodeCustom3(uint32_t Status, uint32_t Fallback);
[[nodiscard]] uint32_t ConvertReturnCodeGeneric(VUD_LIST *DeviceList, uint32_t Code);
[[nodiscard]] uint32_t ConvertReturnCodeCustom(VUD_LIST *DeviceList, uint32_t Code);
// The module actions that keep devices outside the requested firmware mode
// idle (-UpdateDevices, -RecoveryDevices).
void _ApplyModeActions(VUD_LIST *DeviceList);

[[nodiscard]] uint32_t GetExitMessage(VUD_LIST *DeviceList, char *Buffer, uint32_t Size);
[[nodiscard]] uint32_t ReadConfigFile(VUD_LIST *ConfigList);
// The name of the configuration file the last ReadConfigFile read (empty
// when it read none).
const char *_ConfigFileName(void);
// Refuses a log (-l) or result file (-o) that names one of the run's input
// files, before anything is written: 0, or the status of an output file that
// cannot be opened (after the lines that say so).
[[nodiscard]] uint32_t _RefuseOutputNamingAnInput(void);
// Keeps selected the device of -m: the adapter with that MAC address, or in
// a rollback run the device the backup of that MAC address was taken from.
[[nodiscard]] uint32_t _FilterDevicesByMacOption(VUD_LIST *Devices);
[[nodiscard]] uint32_t SetNvmSettingsFilePath(VUD_LIST *DeviceList);
[[nodiscard]] uint32_t LoadCustomMessages(void);
uint32_t GetConfigurationEnvVariableValue(void);
// Copies an option's file name (empty when none) into Buffer and puts the
// working directory in front of it; false when that does not fit whole.
[[nodiscard]] bool _GetOptionFileName(const char *Option, char *Buffer, uint32_t Size);

void PrintBanner(void);
void PrintVersions(void);
void PrintDriverVersions(void);
void WaitForKeyPress(void);

// Interactive mode: the update warning printed before the lock is taken, and
// the inventory table with its selection prompt.
void PrintUpdateWarning(void);
[[nodiscard]] uint32_t InteractiveMode(VUD_LIST *DeviceList);
