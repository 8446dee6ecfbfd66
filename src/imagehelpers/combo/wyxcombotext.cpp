// Texts of combinations: the names of a capability mask or of an
// image-type list joined with "+", and a list read back from such a text.
#include <cstring>
#include <string>

#include "qelhelper_i.h"
#include "wyxcombo.h"
#include "wyxstatus.h"

namespace {

typedef struct {
    uint32_t Mask;
    const char *Name;
} WYX_COMBO_MASK_NAME;

// In the order the names are joined.
const WYX_COMBO_MASK_NAME WyxComboMaskNames[] = {
    {0x3, "PXE"},
    {0x10, "iSCSI"},
    {0x20, "FCoE"},
    {0x2000, "OCD"},
    {0x8, "UEFI"},
    {0x400, "UEFI_AA64"},
    {0x200, "UEFI32"},
    {0x40, "CLP"},
    {0x80, "NETBOOT"},
};

typedef struct {
    uint32_t Type;
    const char *Name;
} WYX_COMBO_TYPE_NAME;

const WYX_COMBO_TYPE_NAME WyxComboTypeNames[] = {
    {WYX_IMAGE_TYPE_PXE, "PXE"},
    {WYX_IMAGE_TYPE_ISCSI, "iSCSI"},
    {WYX_IMAGE_TYPE_FCOE, "FCoE"},
    {WYX_IMAGE_TYPE_OCD, "OCD"},
    {WYX_IMAGE_TYPE_UEFIX64, "EFI"},
    {WYX_IMAGE_TYPE_UEFIAARCH64, "EFI_AA64"},
    {WYX_IMAGE_TYPE_UEFI32, "EFI32"},
    {WYX_IMAGE_TYPE_SETUP, "CLP"},
    {WYX_IMAGE_TYPE_CLP_LOADER, "CLP_LOADER"},
    {WYX_IMAGE_TYPE_NVM, "NVM"},
    {WYX_IMAGE_TYPE_UEFI_FCOE, "EFI_FCoE"},
    {WYX_IMAGE_TYPE_SIGNED_NVM_HEAD, "Signature"},
};

// Keywords of a combination text, matched without regard to letter case.
const WYX_COMBO_TYPE_NAME WyxComboKeywords[] = {
    {WYX_IMAGE_TYPE_PXE, "pxe"},
    {WYX_IMAGE_TYPE_SETUP, "clp"},
    {WYX_IMAGE_TYPE_ISCSI, "iscsi"},
    {WYX_IMAGE_TYPE_FCOE, "fcoe"},
    {WYX_IMAGE_TYPE_UEFI32, "efi32"},
    {WYX_IMAGE_TYPE_UEFIAARCH64, "efiaa64"},
    {WYX_IMAGE_TYPE_UEFIX64, "efix64"},
    {WYX_IMAGE_TYPE_CIVD, "civd"},
    {WYX_IMAGE_TYPE_COMBO_RULES, "combo"},
    {WYX_IMAGE_TYPE_CLP_LOADER, "clploader"},
    {WYX_IMAGE_TYPE_OCD, "ocd"},
    {WYX_IMAGE_TYPE_UEFI_FCOE, "efcoe"},
    {WYX_IMAGE_TYPE_40G_INTERFACE, "40G"},
    {WYX_IMAGE_TYPE_SHARED_10G, "10G"},
    {WYX_IMAGE_TYPE_SHARED_1G, "1G"},
    {WYX_IMAGE_TYPE_SIGNED_NVM_HEAD, "signature"},
    {WYX_IMAGE_TYPE_FCODE, "fcode"},
    {WYX_IMAGE_TYPE_UEFIX64, "efi"},
};

// Tokens longer than this name no type.
const size_t WyxComboTokenMax = 10;

void WyxJoin(std::string *Text, const char *Name)
{
    if (!Text->empty()) {
        *Text += "+";
    }
    *Text += Name;
}

std::string WyxMaskText(uint32_t Mask)
{
    std::string text;
    for (const WYX_COMBO_MASK_NAME &row : WyxComboMaskNames) {
        if ((Mask & row.Mask) == row.Mask) {
            WyxJoin(&text, row.Name);
        }
    }
    return text;
}

KEP_STATUS WyxCopyText(const std::string &Source, char *Text, uint32_t Size)
{
    if (Text == nullptr || Source.size() >= Size) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    memcpy(Text, Source.c_str(), Source.size() + 1);
    return KEP_SUCCESS;
}

}  // namespace

KEP_STATUS WyxGetComboMaskText(uint32_t Mask, char *Text, uint32_t Size)
{
    return WyxCopyText(WyxMaskText(Mask), Text, Size);
}

uint32_t WyxGetComboMaskTextLength(uint32_t Mask) { return (uint32_t)WyxMaskText(Mask).size(); }

KEP_STATUS WyxGetComboListText(const WYX_IMAGE_TYPE_LIST *List, char *Text, uint32_t Size)
{
    if (List == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    std::string text;
    for (uint32_t i = 0; i < WYX_IMAGE_TYPE_LIST_SLOTS && List->Types[i] != 0; i++) {
        for (const WYX_COMBO_TYPE_NAME &row : WyxComboTypeNames) {
            if (row.Type == List->Types[i]) {
                WyxJoin(&text, row.Name);
                break;
            }
        }
    }
    return WyxCopyText(text, Text, Size);
}

KEP_STATUS WyxParseComboText(const char *Text, WYX_IMAGE_TYPE_LIST *List)
{
    if (Text == nullptr || List == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    WYX_IMAGE_TYPE_LIST parsed = {};
    std::string text(Text);
    size_t start = 0;
    while (!text.empty()) {
        size_t end = text.find('+', start);
        std::string token = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        uint32_t type = 0;
        if (token.size() <= WyxComboTokenMax) {
            for (const WYX_COMBO_TYPE_NAME &row : WyxComboKeywords) {
                if (QelCompareNoCase(token.c_str(), row.Name) == 0) {
                    type = row.Type;
                    break;
                }
            }
        }
        if (type == 0) {
            return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
        }
        WyxAddImageTypeToList(type, &parsed);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    memcpy(List, &parsed, sizeof(parsed));
    return KEP_SUCCESS;
}
