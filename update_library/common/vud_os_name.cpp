// The name of the operating system the access layer reports, which the
// option messages and the OEM flow 1 discovery report show.
#include "vud_os_name.h"

#include <cstdint>

#include "kepbringup.h"

namespace {

// OS type codes of the access layer and their names; other codes are "Unknown".
struct OsNameRow {
    uint32_t Code;
    const char *Name;
};

const OsNameRow kOsNames[] = {
    {1, "DOS"},
    {2, "EFI 32"},
    {3, "EFI 64"},
    {4, "Linux x86"},
    {5, "Win 3X"},
    {6, "Win 9X"},
    {7, "OS2"},
    {8, "Win NT4"},
    {9, "Win 2k"},
    {10, "Windows Server 2008"},
    {11, "Windows Server IA-64 Editions"},
    {12, "Windows Server x64 Editions"},
    {13, "Linux IA-64"},
    {14, "FreeBSD x86"},
    {15, "FreeBSD x86_64"},
    {16, "Linux x86_64"},
    {17, "VMware"},
    {18, "VMware"},
    {20, "EFI 64e"},
    {22, "Linux PPC"},
    {23, "Linux PPC 64"},
    {24, "Linux AArch64"},
    {26, "Solaris x86"},
    {27, "Solaris x86_64"},
    {28, "Solaris Sparc 32"},
    {29, "Solaris Sparc 64"},
};

}  // namespace

const char *VudGetOsName(void)
{
    uint32_t code = 0;
    KepGetOsType(&code);
    for (const OsNameRow &row : kOsNames) {
        if (row.Code == code) {
            return row.Name;
        }
    }
    return "Unknown";
}
