// The text inventory block of one function, its short texts and the names
// of the NVM module types.
#include "vud_inventory_text.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "vud_log.h"

namespace {

// Names by NVM module id; ids past the end are "Invalid".
const char *const kModuleTypeNames[] = {
    "Shadow RAM",               // 0
    "PCIe Analog",              // 1
    "PHY Analog",               // 2
    "EMP Global",               // 3
    "EMP Core",                 // 4
    "Manageability",            // 5
    "EMP Settings",             // 6
    "Option ROM",               // 7
    "PE Image",                 // 8
    "PHY Firmware",             // 9
    "PE Settings",              // 10
    "PHY Activity List",        // 11
    "Configuration Metadata",   // 12
    "Netlist",                  // 13
    "Flat NVM",                 // 14
    "(no name)",                // 15
    "PHY 0 PLL Configuration",  // 16
    "PHY 0 Configuration",      // 17
    "PHY 1 PLL Configuration",  // 18
    "PHY 1 Configuration",      // 19
    "(no name)",                // 20
    "EMP Image",                // 21
    "PHY Config",               // 22
    "Base Configuration",       // 23
    "Serial Numbers",           // 24
    "(no name)",                // 25
    "Bank B",                   // 26
    "Bank A",                   // 27
    "Invalid",                  // 28
    "Bank A/B",                 // 29
    "1ST FREE AREA",            // 30
    "2ND FREE AREA",            // 31
    "3RD FREE AREA",            // 32
    "4TH FREE AREA",            // 33
    "(no name)",                // 34
    "(no name)",                // 35
    "PF Allocations",           // 36
    "(no name)",                // 37
    "Invalid",                  // 38
    "Invalid",                  // 39
    "Generic Flash Image",      // 40
};

constexpr uint32_t kModuleTypeNameCount = sizeof(kModuleTypeNames) / sizeof(kModuleTypeNames[0]);
constexpr uint32_t kModuleNameWidth = 12;

void Info(const char *Format, uint32_t A, uint32_t B, uint32_t C) { VudLogMessage(VUD_LOG_INFO, Format, A, B, C); }

bool IsOneOf(uint32_t Value, std::initializer_list<uint32_t> Values)
{
    for (uint32_t v : Values) {
        if (v == Value) {
            return true;
        }
    }
    return false;
}

void LogMac(const char *Format, const uint8_t *Mac)
{
    VudLogMessage(VUD_LOG_INFO, Format, Mac[0], Mac[1], Mac[2], Mac[3], Mac[4], Mac[5]);
}

void LogCivd(const char *Format, uint32_t Civd) { Info(Format, Civd >> 24, (Civd >> 8) & 0xFFFF, Civd & 0xFF); }

void LogIdEepromVersion(const char *Format, const uint32_t *V)
{
    VudLogMessage(VUD_LOG_INFO, Format, V[0], V[1], V[2], V[3], V[4]);
}

void LogIdentity(const VUD_TEXT_INVENTORY_BLOCK *B)
{
    VudLogMessage(VUD_LOG_INFO, "[%02d:%03d:%02d:%02d]: %s\n", B->Segment, B->Bus, B->DeviceNumber,
                  B->FunctionNumber, B->BrandingName != nullptr ? B->BrandingName : "");
    if (B->RecoveryMode) {
        VudLogMessage(VUD_LOG_INFO, "DEVICE IS IN RECOVERY MODE!\n");
    }
    VudLogMessage(VUD_LOG_INFO, "\tVendor                 : %04X\n", B->VendorId);
    VudLogMessage(VUD_LOG_INFO, "\tDevice                 : %04X\n", B->DeviceId);
    VudLogMessage(VUD_LOG_INFO, "\tSubvendor              : %04X\n", B->SubVendorId);
    VudLogMessage(VUD_LOG_INFO, "\tSubdevice              : %04X\n", B->SubDeviceId);
    VudLogMessage(VUD_LOG_INFO, "\tRevision               : %X\n", B->Revision);
    LogMac("\tLAN MAC                : %02X%02X%02X%02X%02X%02X\n", B->LanMac);
    LogMac("\tAlt MAC                : %02X%02X%02X%02X%02X%02X\n", B->AltMac);
    LogMac("\tSAN MAC                : %02X%02X%02X%02X%02X%02X\n", B->SanMac);
    VudLogMessage(VUD_LOG_INFO, "\tETrackId               : %08X\n", B->ETrackId);
    VudLogMessage(VUD_LOG_INFO, "\tSerialNumber           : %s\n", B->SerialNumber != nullptr ? B->SerialNumber : "");
}

void LogVersionsAndVpd(const VUD_TEXT_INVENTORY_BLOCK *B)
{
    char decimal[16] = "N/A";
    char hex[16] = "N/A";
    if (B->NvmVersionMajor != 0 || B->NvmVersionMinor != 0) {
        std::snprintf(decimal, sizeof(decimal), "%d.%02d", static_cast<int>(B->NvmVersionMajor),
                      static_cast<int>(B->NvmVersionMinor));
        std::snprintf(hex, sizeof(hex), "%X.%02X", B->NvmVersionMajor, B->NvmVersionMinor);
    }
    VudLogMessage(VUD_LOG_INFO,
                  B->PhysicalEeprom ? "\tEEPROM Version         : %s(%s)\n" : "\tNVM Version            : %s(%s)\n",
                  decimal, hex);
    const char *pba = (B->Pba != nullptr && B->Pba[0] != '\0') ? B->Pba : "N/A";
    VudLogMessage(VUD_LOG_INFO, "\tPBA                    : %s\n", pba);
    VudLogMessage(VUD_LOG_INFO, "\tVPD status             : %s\n", _VudGetVpdStatusText(B->VpdStatus));
    VudLogMessage(VUD_LOG_INFO, "\tVPD size               : %d\n", B->VpdSize);
}

void LogModuleStates(const VUD_TEXT_INVENTORY_BLOCK *B)
{
    VudLogMessage(VUD_LOG_INFO,
                  B->PhysicalEeprom ? "\tEEPROM update          : %s\n" : "\tNVM update             : %s\n",
                  B->NvmUpdateText);
    VudLogMessage(VUD_LOG_INFO, "\t  checksum             : %s\n", _VudGetChecksumStatusText(B->ChecksumState));
    if (B->PhyNvmSupported) {
        VudLogMessage(VUD_LOG_INFO, "\tPHY NVM update         : %s\n", B->PhyUpdateText);
        VudLogMessage(VUD_LOG_INFO, "\t  version              : %s\n", B->PhyVersionText);
    }
    if (B->OromSupported) {
        VudLogMessage(VUD_LOG_INFO, "\tOROM update            : %s\n", B->OromUpdateText);
        LogCivd("\t  CIVD                 : %d.%d.%d", B->DeviceCivd);
        VudLogMessage(VUD_LOG_INFO, "\n");
        for (uint32_t i = 0; i < B->OromComponentCount && i < VUD_TEXT_MAX_OROM_COMPONENTS; i++) {
            const VUD_TEXT_OROM_COMPONENT &c = B->OromComponents[i];
            if ((c.Presence & 0x1) != 0) {
                VudLogMessage(VUD_LOG_INFO, "\t  %-21s: %d.%d.%d, checksum %s\n", c.Name, c.DeviceVersion[0],
                              c.DeviceVersion[1], c.DeviceVersion[2], _VudGetChecksumStatusText(c.ChecksumState));
            }
        }
    }
    if (B->NetlistSupported) {
        VudLogMessage(VUD_LOG_INFO, "\tNetlist update         : %s\n", B->NetlistUpdateText);
        Info("\t  Netlist version      : %i.%i.%X\n", B->NetlistMajor, B->NetlistMinor, B->NetlistBuild);
        VudLogMessage(VUD_LOG_INFO, "\t  Customer version     : %X\n", B->NetlistCustomer);
    }
    if (B->IdEepromSupported) {
        VudLogMessage(VUD_LOG_INFO, "\tID EEPROM update       : %s\n", B->IdEepromUpdateText);
        LogIdEepromVersion("\t  ID EEPROM version    : %i.%i.%i.%i.%i\n", B->IdEepromVersion);
    }
    if (B->PendingUpdate && !B->RecoveryMode) {
        VudLogMessage(VUD_LOG_INFO, "\tPending update (reboot):\n");
        VudLogMessage(VUD_LOG_INFO, "\t  ETrackId             : %08X\n", B->PendingETrackId);
    }
}

void LogSecurityRevisions(const VUD_TEXT_INVENTORY_BLOCK *B)
{
    if (!B->MinSrevSupported) {
        return;
    }
    VudLogMessage(VUD_LOG_INFO, "\tMinSREV update         : %s\n", B->MinSrevUpdateText);
    for (uint32_t i = 0; i < B->SecurityModuleCount && i < VUD_TEXT_SECURITY_MODULES; i++) {
        if (B->SecurityMask[i] == 0) {
            continue;
        }
        VudLogMessage(VUD_LOG_INFO, "\t  %s\n", VudGetModuleTypeName(i));
        if (B->MinSrevValid[i]) {
            VudLogMessage(VUD_LOG_INFO, "\t      MinSREV          : 0x%X\n", B->MinSrev[i]);
        } else {
            VudLogMessage(VUD_LOG_INFO, "\t      MinSREV          : %s\n", "N/A");
        }
        VudLogMessage(VUD_LOG_INFO, "\t      SREV             : 0x%X\n", B->Srev[i]);
    }
}

void LogUpdateInformation(const VUD_TEXT_INVENTORY_BLOCK *B)
{
    if (!(B->OromUpdate || B->NvmUpdate || B->NetlistUpdate || B->PhyUpdate || B->RoUpdate || B->MinSrevUpdate)) {
        return;
    }
    VudLogMessage(VUD_LOG_INFO, "\tUpdate information\n");
    if (B->NvmUpdate) {
        VudLogMessage(VUD_LOG_INFO, "\t  ETrackID             : %08X\n", B->ImageETrackId);
    }
    if (B->PhyUpdate) {
        VudLogMessage(VUD_LOG_INFO, "\t  PHY NVM              : %s\n",
                      B->ImagePhyVersionText != nullptr ? B->ImagePhyVersionText : "");
    }
    if (B->OromUpdate) {
        LogCivd("\t  CIVD                 : %d.%d.%d\n", B->ImageCivd);
        for (uint32_t i = 0; i < B->OromComponentCount && i < VUD_TEXT_MAX_OROM_COMPONENTS; i++) {
            const VUD_TEXT_OROM_COMPONENT &c = B->OromComponents[i];
            if ((c.Presence & 0x2) != 0) {
                VudLogMessage(VUD_LOG_INFO, "\t  %-21s: %d.%d.%d\n", c.Name, c.ImageVersion[0], c.ImageVersion[1],
                              c.ImageVersion[2]);
            }
        }
    }
    if (B->NetlistUpdate) {
        Info("\t  Netlist Version      : %i.%i.%X\n", B->ImageNetlistMajor, B->ImageNetlistMinor,
             B->ImageNetlistBuild);
        VudLogMessage(VUD_LOG_INFO, "\t    Customer Version   : %X\n", B->ImageNetlistCustomer);
    }
    if (B->IdEepromUpdate) {
        LogIdEepromVersion("\t  ID EEPROM Version    : %i.%i.%i.%i.%i\n", B->ImageIdEepromVersion);
    }
    if (B->RoUpdate) {
        VudLogMessage(VUD_LOG_INFO, "\t  RO Module            : %X\n", B->RoValue);
    }
    if (B->MinSrevUpdate) {
        for (uint32_t i = 0; i < B->SecurityModuleCount && i < VUD_TEXT_SECURITY_MODULES; i++) {
            if (B->SecurityMask[i] != 0 && B->Srev[i] != B->MinSrev[i]) {
                VudLogMessage(VUD_LOG_INFO, "\t  %s MinSREV", VudGetModuleTypeName(i));
                _VudLogModuleNamePadding(i);
                VudLogMessage(VUD_LOG_INFO, " : 0x%X\n", B->Srev[i]);
            }
        }
    }
}

}  // namespace

const char *VudGetModuleTypeName(uint32_t ModuleId)
{
    return ModuleId < kModuleTypeNameCount ? kModuleTypeNames[ModuleId] : "Invalid";
}

void _VudLogModuleNamePadding(uint32_t ModuleId)
{
    size_t length = std::strlen(VudGetModuleTypeName(ModuleId));
    if (length < kModuleNameWidth) {
        VudLogMessage(VUD_LOG_INFO, "%*s", static_cast<int>(kModuleNameWidth - length), "");
    }
}

const char *_VudGetModuleUpdateText(uint32_t ModuleKind, uint32_t Action, bool ImageNamed)
{
    if (ModuleKind > VUD_TEXT_MODULE_MINSREV) {
        return "Unrecognized module";
    }
    if (ModuleKind != VUD_TEXT_MODULE_MINSREV && !ImageNamed) {
        return "No config file entry";
    }
    return Action == 2 ? "Update Required" : "Update Not Available";
}

const char *_VudGetChecksumStatusText(uint32_t State)
{
    switch (State) {
    case VUD_CHECKSUM_VALID:
        return "Valid";
    case VUD_CHECKSUM_INVALID:
        return "Invalid";
    case VUD_CHECKSUM_NOT_RELEVANT:
        return "Not Relevant";
    case VUD_CHECKSUM_NONE:
        return "None";
    default:
        return "N/A";
    }
}

const char *_VudGetVpdStatusText(uint32_t State)
{
    if (State == 0) {
        return "Not set";
    }
    return State == 1 ? "Valid" : "Corrupted";
}

void _VudApplyOromChecksumRules(VUD_TEXT_INVENTORY_BLOCK *Block)
{
    if (Block == nullptr) {
        return;
    }
    uint32_t count = Block->OromComponentCount < VUD_TEXT_MAX_OROM_COMPONENTS ? Block->OromComponentCount
                                                                              : VUD_TEXT_MAX_OROM_COMPONENTS;
    bool clpSetup = false;
    bool clpLoader = false;
    for (uint32_t i = 0; i < count; i++) {
        clpSetup = clpSetup || Block->OromComponents[i].Type == 2;
        clpLoader = clpLoader || Block->OromComponents[i].Type == 13;
    }
    for (uint32_t i = 0; i < count; i++) {
        VUD_TEXT_OROM_COMPONENT &c = Block->OromComponents[i];
        if (IsOneOf(c.Type, {6, 7, 8, 17, 19})) {
            c.ChecksumState = VUD_CHECKSUM_NONE;
        } else if (IsOneOf(c.Type, {1, 3, 4, 5, 14, 15, 16}) && (clpSetup || clpLoader)) {
            c.ChecksumState = VUD_CHECKSUM_NOT_RELEVANT;
        }
    }
}

void _VudLogInventoryBlock(const VUD_TEXT_INVENTORY_BLOCK *Block)
{
    if (Block == nullptr) {
        return;
    }
    LogIdentity(Block);
    LogVersionsAndVpd(Block);
    LogModuleStates(Block);
    LogSecurityRevisions(Block);
    LogUpdateInformation(Block);
}
