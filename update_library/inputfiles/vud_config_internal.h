// Pieces the configuration file's keyword tables, handlers and reader share:
// the staging records the tables store into and the handlers.
#pragma once

#include <string>
#include <vector>

#include "vud_config_file.h"
#include "vud_markup.h"

// The section being parsed, the PHY and ID EEPROM sections being parsed,
// the CURRENT FAMILY in force, and the entries the END DEVICE handler
// collected so far.
extern VUD_CONFIG_DEVICE g_configStaging;
extern VUD_CONFIG_PHY g_configPhyStaging;
extern VUD_CONFIG_PHY g_configIdEepromStaging;
extern uint8_t g_configCurrentFamily[4];
extern VUD_LIST g_configCollected;
// Set when the open section carries EEPID.
extern uint8_t g_configEepidSet;

// The top keyword table of the configuration file.
extern VUD_MARKUP g_configTopTable[];

// The file version as one number (major x 1,000,000 + minor x 1,000 + build).
uint32_t _VudConfigFileVersionNumber(void);

// The value text of a handler call ("" for none) and its blank-separated words.
const char *_VudConfigValueText(char **Value);
std::vector<std::string> _VudConfigWords(const char *Text);

// Frees the PHY lists left in the staging entry and empties it.
void _VudDropConfigStaging(void);

// Keyword handlers: (reference to the value text, count, destination).
[[nodiscard]] uint32_t _GetConfigVersion(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetCurrentVersion(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetCurrentFamily(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _HandleOpenSection(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _HandleCloseSection(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetVendorId(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetDeviceId(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetSubVendorId(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetSubDeviceId(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetReplaces(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetEepid(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetGfid(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _CheckImage(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetPhyImage(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetPhyVersion(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetCivd(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetOromVersion(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetNetlistVersion(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetNetlistType(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetPba(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetMode(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetResetType(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetFeatures(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetEepLayout(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetPreservation(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetVersionCompare(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _HandleOpenPhySection(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _HandleClosePhySection(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetPhySectionVersion(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _HandleOpenIdeepromSection(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _HandleCloseIdeepromSection(char **Value, uint32_t Count, void *Destination);
[[nodiscard]] uint32_t _GetIdeepromVersion(char **Value, uint32_t Count, void *Destination);
