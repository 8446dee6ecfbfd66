// The algebra on combinations: the two shapes of a combination (ordinary
// and around a CLP loader), completing a requested combination with the
// components it implies, the multi-component tests and arrays of
// combinations.
#include <cstring>
#include <initializer_list>

#include "wyxcombo.h"

namespace {

bool WyxHas(const WYX_IMAGE_TYPE_LIST *List, uint32_t Type) { return WyxIsImageTypeInList(Type, List); }

WYX_IMAGE_TYPE_LIST WyxMakeList(std::initializer_list<uint32_t> Types)
{
    WYX_IMAGE_TYPE_LIST list = {};
    for (uint32_t type : Types) {
        WyxAddImageTypeToList(type, &list);
    }
    return list;
}

// The combinations that count as one component (a setup image with what it
// carries counts as one).
const WYX_IMAGE_TYPE_LIST WyxSingleComponentCombos[] = {
    WyxMakeList({}),
    WyxMakeList({WYX_IMAGE_TYPE_NVM}),
    WyxMakeList({WYX_IMAGE_TYPE_PXE}),
    WyxMakeList({WYX_IMAGE_TYPE_SETUP}),
    WyxMakeList({WYX_IMAGE_TYPE_CLP_LOADER}),
    WyxMakeList({WYX_IMAGE_TYPE_ISCSI}),
    WyxMakeList({WYX_IMAGE_TYPE_UEFI_FCOE}),
    WyxMakeList({WYX_IMAGE_TYPE_FCOE}),
    WyxMakeList({WYX_IMAGE_TYPE_UEFI32}),
    WyxMakeList({WYX_IMAGE_TYPE_UEFIX64}),
    WyxMakeList({WYX_IMAGE_TYPE_UEFIAARCH64}),
    WyxMakeList({WYX_IMAGE_TYPE_OCD}),
    WyxMakeList({WYX_IMAGE_TYPE_SETUP, WYX_IMAGE_TYPE_ISCSI}),
    WyxMakeList({WYX_IMAGE_TYPE_ISCSI, WYX_IMAGE_TYPE_CLP_LOADER}),
    WyxMakeList({WYX_IMAGE_TYPE_ISCSI, WYX_IMAGE_TYPE_ISCSI_SETUP, WYX_IMAGE_TYPE_40G_INTERFACE}),
    WyxMakeList({WYX_IMAGE_TYPE_SETUP, WYX_IMAGE_TYPE_CLP_LOADER}),
};

// The further single-component combinations of the second test: the ones
// above paired with UEFIx64.
const WYX_IMAGE_TYPE_LIST WyxSingleComponentCombosWithUefi[] = {
    WyxMakeList({WYX_IMAGE_TYPE_PXE, WYX_IMAGE_TYPE_UEFIX64}),
    WyxMakeList({WYX_IMAGE_TYPE_SETUP, WYX_IMAGE_TYPE_ISCSI, WYX_IMAGE_TYPE_UEFIX64}),
    WyxMakeList({WYX_IMAGE_TYPE_ISCSI, WYX_IMAGE_TYPE_UEFIX64, WYX_IMAGE_TYPE_CLP_LOADER}),
    WyxMakeList({WYX_IMAGE_TYPE_ISCSI, WYX_IMAGE_TYPE_UEFIX64}),
    WyxMakeList({WYX_IMAGE_TYPE_ISCSI, WYX_IMAGE_TYPE_UEFIX64, WYX_IMAGE_TYPE_40G_INTERFACE}),
    WyxMakeList({WYX_IMAGE_TYPE_SETUP, WYX_IMAGE_TYPE_ISCSI, WYX_IMAGE_TYPE_UEFIX64, WYX_IMAGE_TYPE_40G_INTERFACE}),
    WyxMakeList({WYX_IMAGE_TYPE_ISCSI, WYX_IMAGE_TYPE_UEFIX64, WYX_IMAGE_TYPE_CLP_LOADER,
                 WYX_IMAGE_TYPE_40G_INTERFACE}),
    WyxMakeList({WYX_IMAGE_TYPE_ISCSI, WYX_IMAGE_TYPE_CLP_LOADER, WYX_IMAGE_TYPE_40G_INTERFACE}),
};

template <size_t N>
bool WyxIsOneOf(const WYX_IMAGE_TYPE_LIST *List, const WYX_IMAGE_TYPE_LIST (&Combos)[N])
{
    for (const WYX_IMAGE_TYPE_LIST &combo : Combos) {
        if (WyxAreImageTypeListsEqual(List, &combo)) {
            return true;
        }
    }
    return false;
}

// Rewrites the list in place, each type replaced by the types Map adds.
template <typename Mapper>
void WyxRewriteList(WYX_IMAGE_TYPE_LIST *List, Mapper Map)
{
    if (List == nullptr) {
        return;
    }
    WYX_IMAGE_TYPE_LIST fresh = {};
    for (uint32_t i = 0; i < WYX_IMAGE_TYPE_LIST_SLOTS && List->Types[i] != 0; i++) {
        Map(List->Types[i], &fresh);
    }
    memcpy(List, &fresh, sizeof(fresh));
}

}  // namespace

void WyxNormaliseComboList(uint32_t LoaderStyle, WYX_IMAGE_TYPE_LIST *List)
{
    if (LoaderStyle == 1) {
        WyxExpandLoaderCombo(List);
    } else if (LoaderStyle == 0) {
        WyxCollapseLoaderCombo(List);
    }
}

void WyxExpandLoaderCombo(WYX_IMAGE_TYPE_LIST *List)
{
    WyxRewriteList(List, [](uint32_t Type, WYX_IMAGE_TYPE_LIST *Fresh) {
        if (Type == WYX_IMAGE_TYPE_SETUP) {
            WyxAddImageTypeToList(WYX_IMAGE_TYPE_CLP_LOADER, Fresh);
            WyxAddImageTypeToList(WYX_IMAGE_TYPE_40G_INTERFACE, Fresh);
        } else if (Type == WYX_IMAGE_TYPE_ISCSI) {
            WyxAddImageTypeToList(WYX_IMAGE_TYPE_ISCSI, Fresh);
            WyxAddImageTypeToList(WYX_IMAGE_TYPE_ISCSI_SETUP, Fresh);
            WyxAddImageTypeToList(WYX_IMAGE_TYPE_40G_INTERFACE, Fresh);
        } else {
            WyxAddImageTypeToList(Type, Fresh);
        }
    });
}

void WyxCollapseLoaderCombo(WYX_IMAGE_TYPE_LIST *List)
{
    WyxRewriteList(List, [](uint32_t Type, WYX_IMAGE_TYPE_LIST *Fresh) {
        if (Type == WYX_IMAGE_TYPE_CLP_LOADER) {
            WyxAddImageTypeToList(WYX_IMAGE_TYPE_SETUP, Fresh);
        } else if (Type != WYX_IMAGE_TYPE_ISCSI_SETUP && Type != WYX_IMAGE_TYPE_40G_INTERFACE) {
            WyxAddImageTypeToList(Type, Fresh);
        }
    });
}

void WyxCompleteComboList(WYX_IMAGE_TYPE_LIST *List)
{
    if (List == nullptr || WyxHas(List, WYX_IMAGE_TYPE_SETUP)) {
        return;
    }
    if (WyxHas(List, WYX_IMAGE_TYPE_ISCSI) || (WyxHas(List, WYX_IMAGE_TYPE_FCOE) && WyxHas(List, WYX_IMAGE_TYPE_PXE))) {
        WyxAddImageTypeToList(WYX_IMAGE_TYPE_SETUP, List);
    }
}

void WyxCompleteComboListEx(WYX_IMAGE_TYPE_LIST *List)
{
    if (List == nullptr || WyxHas(List, WYX_IMAGE_TYPE_SETUP)) {
        return;
    }
    if (WyxHas(List, WYX_IMAGE_TYPE_UEFI_FCOE)) {
        WyxAddImageTypeToList(WYX_IMAGE_TYPE_UEFIX64, List);
    }
    uint32_t boot = 0;
    for (uint32_t type : {WYX_IMAGE_TYPE_PXE, WYX_IMAGE_TYPE_FCOE, WYX_IMAGE_TYPE_ISCSI}) {
        boot += WyxHas(List, type) ? 1 : 0;
    }
    if (boot >= 2 || WyxHas(List, WYX_IMAGE_TYPE_OCD)) {
        WyxAddImageTypeToList(WYX_IMAGE_TYPE_SETUP, List);
    }
}

bool WyxIsMultiComponentCombo(const WYX_IMAGE_TYPE_LIST *List)
{
    return List != nullptr && !WyxIsOneOf(List, WyxSingleComponentCombos);
}

bool WyxIsMultiComponentComboEx(const WYX_IMAGE_TYPE_LIST *List)
{
    return WyxIsMultiComponentCombo(List) && !WyxIsOneOf(List, WyxSingleComponentCombosWithUefi);
}

bool WyxIsComboInArray(const WYX_IMAGE_TYPE_LIST *Array, uint16_t Count, const WYX_IMAGE_TYPE_LIST *List)
{
    if (Array == nullptr || List == nullptr) {
        return false;
    }
    for (uint16_t i = 0; i < Count; i++) {
        if (WyxAreImageTypeListsEqual(&Array[i], List)) {
            return true;
        }
    }
    return false;
}

void WyxAddComboToArray(WYX_IMAGE_TYPE_LIST *Array, uint32_t *Count, const WYX_IMAGE_TYPE_LIST *List,
                        const WYX_IMAGE_TYPE_LIST *SecondArray, uint32_t SecondCount)
{
    if (Array == nullptr || Count == nullptr || List == nullptr) {
        return;
    }
    if (WyxIsComboInArray(SecondArray, (uint16_t)SecondCount, List) ||
        WyxIsComboInArray(Array, (uint16_t)*Count, List)) {
        return;
    }
    memcpy(&Array[*Count], List, sizeof(*List));
    *Count += 1;
}
