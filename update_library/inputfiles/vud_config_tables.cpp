// Keyword tables of the configuration file: the top level, the DEVICE
// section, and the PHY and ID EEPROM sections with their header attributes.
// Each row gives the keyword, how its value is stored, the file versions in
// which it is valid and required, and the keywords it needs beside it.
#include "vud_config_internal.h"
#include "vud_markup_rows.h"

VUD_CONFIG_DEVICE g_configStaging;
VUD_CONFIG_PHY g_configPhyStaging;
VUD_CONFIG_PHY g_configIdEepromStaging;

namespace {

using namespace vudrows;

constexpr uint32_t kText = VUD_MARKUP_TYPE_HANDLER_TEXT;
constexpr uint32_t kBool = VUD_MARKUP_TYPE_BOOL;
constexpr uint32_t kPath = VUD_MARKUP_TYPE_TEXT;
constexpr uint32_t kPathSize = VUD_CONFIG_PATH_SIZE;
constexpr const char *kNeedsImage = "EEP IMAGE;NVM IMAGE";
constexpr const char *kNeedsOrom = "OROM IMAGE";

VUD_CONFIG_DEVICE &D = g_configStaging;
VUD_CONFIG_PHY &P = g_configPhyStaging;
VUD_CONFIG_PHY &I = g_configIdEepromStaging;

// Attributes of the BEGIN PHY line; the header ends at the line end.
VUD_MARKUP g_phyHeaderTable[] = {
    K("ID", VUD_MARKUP_TYPE_HEX32, &P.Id, sizeof(P.Id), nullptr, V(1, 12, 0)),
    K("FAMILY", VUD_MARKUP_TYPE_HEX16, &P.Family, sizeof(P.Family), nullptr, V(1, 12, 0)),
    SectionEnd("\n", nullptr, V(1, 12, 0)),
    End(),
};

VUD_MARKUP g_phyTable[] = {
    Header(g_phyHeaderTable, V(1, 12, 0)),
    Required("IMAGE", kPath, P.ImagePath, kPathSize, _CheckImage, V(1, 12, 0)),
    K("UTILITY IMAGE", kPath, P.UtilityImagePath, kPathSize, _CheckImage, V(1, 26, 0)),
    K("DOWNGRADE", kBool, &P.Downgrade, 1, nullptr, V(1, 12, 0)),
    K("VERSION", kText, P.Version, sizeof(P.Version), _GetPhySectionVersion, V(1, 12, 0)),
    SectionEnd("END PHY", _HandleClosePhySection, V(1, 12, 0)),
    End(),
};

// Attribute of the BEGIN IDEEPROM line.
VUD_MARKUP g_idEepromHeaderTable[] = {
    K("ID", VUD_MARKUP_TYPE_HEX32, &I.Id, sizeof(I.Id), nullptr, V(1, 21, 0)),
    SectionEnd("\n", nullptr, V(1, 21, 0)),
    End(),
};

VUD_MARKUP g_idEepromTable[] = {
    Header(g_idEepromHeaderTable, V(1, 21, 0)),
    Required("IMAGE", kPath, I.ImagePath, kPathSize, _CheckImage, V(1, 21, 0)),
    K("DOWNGRADE", kBool, &I.Downgrade, 1, nullptr, V(1, 21, 0)),
    K("VERSION", kText, I.Version, sizeof(I.Version), _GetIdeepromVersion, V(1, 21, 0)),
    SectionEnd("END IDEEPROM", _HandleCloseIdeepromSection, V(1, 21, 0)),
    End(),
};

VUD_MARKUP g_deviceTable[] = {
    // Identification and matching.
    K("DEVICENAME", kPath, D.Name, sizeof(D.Name), nullptr, V(1, 0, 0)),
    Required("VENDOR", kText, D.VendorIds, 0, _GetVendorId, V(1, 0, 0)),
    Required("DEVICE", kText, D.DeviceIds, 0, _GetDeviceId, V(1, 0, 0)),
    Required("SUBVENDOR", kText, D.SubVendorIds, 0, _GetSubVendorId, V(1, 0, 0), V(1, 4, 0)),
    Required("SUBDEVICE", kText, D.SubDeviceIds, 0, _GetSubDeviceId, V(1, 0, 0), V(1, 4, 0)),
    K("REVISION", VUD_MARKUP_TYPE_HEX8, &D.Revision, 1, nullptr, V(1, 0, 0)),
    K("REPLACES", kText, D.Replaces, 0, _GetReplaces, V(1, 0, 0), kAny, "EEP IMAGE;NVM IMAGE;OROM IMAGE"),
    K("EEPID", kText, &D.ETrackId, 0, _GetEepid, V(1, 0, 0), kAny, kNeedsImage),
    K("CURRENT GFID", kText, &D.CurrentGfid, 0, _GetGfid, V(1, 20, 0), kAny, "NVM IMAGE"),
    K("ORIGINAL GFID", kText, &D.OriginalGfid, 0, _GetGfid, V(1, 20, 0), kAny, "NVM IMAGE"),
    K("GFID EXACT", kBool, &D.GfidExact, 1, nullptr, V(1, 23, 0)),
    // Images and versions.
    K("NVM IMAGE", kPath, D.NvmImagePath, kPathSize, _CheckImage, V(1, 0, 0)),
    K("EEP IMAGE", kPath, D.EepImagePath, kPathSize, _CheckImage, V(1, 0, 0)),
    K("OROM IMAGE", kPath, D.OromImagePath, kPathSize, _CheckImage, V(1, 0, 0)),
    K("NETLIST IMAGE", kPath, D.NetlistImagePath, kPathSize, _CheckImage, V(1, 16, 0)),
    K("RO IMAGE", kPath, D.RoImagePath, kPathSize, _CheckImage, V(1, 13, 0)),
    K("EEPROM MAP", kPath, D.EepromMapPath, kPathSize, _CheckImage, V(1, 2, 0), kAny, kNeedsImage),
    K("EEP SETTINGS", kPath, D.EepSettingsPath, kPathSize, nullptr, V(1, 0, 0), V(1, 0, 0), kNeedsImage),
    K("PHY IMAGE", kText, &D.PhyList, 0, _GetPhyImage, V(1, 7, 0)),
    K("PHY VERSION", kText, &D.PhyList, 0, _GetPhyVersion, V(1, 11, 0), kAny, "PHY IMAGE"),
    K("CIVD", kText, &D.Civd, 0, _GetCivd, V(1, 0, 0), kAny, kNeedsOrom),
    K("PXE", kText, D.OromVersions[VUD_CONFIG_OROM_PXE], 4, _GetOromVersion, V(1, 0, 0), kAny, kNeedsOrom, kNever, kNever, 0),
    K("EFI", kText, D.OromVersions[VUD_CONFIG_OROM_EFI], 4, _GetOromVersion, V(1, 0, 0), kAny, kNeedsOrom, kNever, kNever, 0),
    K("EFI_AARCH64", kText, D.OromVersions[VUD_CONFIG_OROM_EFI_AARCH64], 4, _GetOromVersion, V(1, 0, 0), kAny, kNeedsOrom, kNever, kNever, 0),
    K("ISCSI", kText, D.OromVersions[VUD_CONFIG_OROM_ISCSI], 4, _GetOromVersion, V(1, 0, 0), kAny, kNeedsOrom, kNever, kNever, 0),
    K("FCOE", kText, D.OromVersions[VUD_CONFIG_OROM_FCOE], 4, _GetOromVersion, V(1, 0, 0), kAny, kNeedsOrom, kNever, kNever, 0),
    K("SMCLP", kText, D.OromVersions[VUD_CONFIG_OROM_SMCLP], 4, _GetOromVersion, V(1, 0, 0), kAny, kNeedsOrom, kNever, kNever, 0),
    K("OCD", kText, D.OromVersions[VUD_CONFIG_OROM_OCD], 4, _GetOromVersion, V(1, 0, 0), kAny, kNeedsOrom, kNever, kNever, 0),
    K("EFI_FCOE", kText, D.OromVersions[VUD_CONFIG_OROM_EFI_FCOE], 4, _GetOromVersion, V(1, 3, 0), kAny, kNeedsOrom, kNever, kNever, 0),
    K("FCODE", kText, D.OromVersions[VUD_CONFIG_OROM_FCODE], 4, _GetOromVersion, V(1, 4, 0), kAny, kNeedsOrom, kNever, kNever, 0),
    K("RO VERSION", VUD_MARKUP_TYPE_HEX16, &D.RoVersion, 2, nullptr, V(1, 13, 0), kAny, "RO IMAGE"),
    K("NETLIST VERSION", kText, &D.NetlistVersionMajor, 0, _GetNetlistVersion, V(1, 16, 0), kAny, "NETLIST IMAGE"),
    K("NETLIST TYPE", kText, &D.NetlistType, 0, _GetNetlistType, V(1, 0, 0), kAny, "NETLIST IMAGE"),
    Section("BEGIN PHY", g_phyTable, _HandleOpenPhySection, V(1, 12, 0)),
    Section("BEGIN IDEEPROM", g_idEepromTable, _HandleOpenIdeepromSection, V(1, 21, 0)),
    // Options.
    K("IMAGE DOWNGRADE", kBool, &D.ImageDowngrade, 1, nullptr, V(1, 6, 0), kAny, kNeedsImage),
    K("OROM DOWNGRADE", kBool, &D.OromDowngrade, 1, nullptr, V(1, 0, 0), kAny, kNeedsOrom),
    K("NETLIST DOWNGRADE", kBool, &D.NetlistDowngrade, 1, nullptr, V(1, 16, 0)),
    K("PHY DOWNGRADE", kBool, &D.PhyDowngrade, 1, nullptr, V(1, 11, 0), kAny, "PHY IMAGE;NVM IMAGE"),
    K("SKIP OROM", kBool, &D.SkipOrom, 1, nullptr, V(1, 5, 0)),
    K("SKIP NETLIST", kBool, &D.SkipNetlist, 1, nullptr, V(1, 16, 0)),
    K("SKIP PHY", kBool, &D.SkipPhy, 1, nullptr, V(1, 22, 0)),
    K("MINSREV", kBool, &D.MinSrevOptIn, 1, nullptr, V(1, 18, 0)),
    K("FORCE UPDATE", kBool, &D.ForceUpdate, 1, nullptr, V(1, 17, 0)),
    K("SEE OEM FOR NVM UPDATE", kBool, &D.SeeOem, 1, nullptr, V(1, 15, 0)),
    K("FUSES_REVOKE_SIGROT", kBool, &D.RevokeSigRot, 1, nullptr, V(1, 25, 0)),
    K("MODE", kText, &D.Mode, 0, _GetMode, V(1, 14, 0)),
    K("PBA", kText, D.Pba, 0, _GetPba, V(1, 14, 0)),
    K("RESET TYPE", kText, &D.ResetType, 0, _GetResetType, V(1, 0, 0)),
    K("FEATURES", kText, &D.Features, 0, _GetFeatures, V(1, 8, 0)),
    K("EEPLAYOUT", kText, &D.EepromLayout, 0, _GetEepLayout, V(1, 0, 0), V(1, 5, 0), nullptr, V(1, 0, 0), V(1, 5, 0)),
    K("PRESERVATION", kText, &D.Preservation, 0, _GetPreservation, V(1, 19, 0)),
    K("VERSION COMPARE", kText, &D.VersionCompare, 0, _GetVersionCompare, V(1, 24, 0)),
    SectionEnd("END DEVICE", _HandleCloseSection, V(1, 0, 0)),
    End(),
};

}  // namespace

VUD_MARKUP g_configTopTable[] = {
    K("CURRENT FAMILY", kText, g_configCurrentFamily, 0, _GetCurrentFamily, V(1, 0, 0)),
    K("CONFIG VERSION", kText, nullptr, 0, _GetConfigVersion, V(1, 2, 0)),
    K("CURRENT VERSION", kText, nullptr, 0, _GetCurrentVersion, V(1, 0, 0), V(1, 0, 0), nullptr, V(1, 0, 0),
      V(1, 0, 0)),
    Section("BEGIN DEVICE", g_deviceTable, _HandleOpenSection, V(1, 0, 0), V(1, 0, 0), kAny),
    End(),
};
