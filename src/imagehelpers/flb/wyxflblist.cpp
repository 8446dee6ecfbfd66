// Image-type lists: up to 22 types in 23 slots, ended by the first 0.
#include <cstring>

#include "wyxflb.h"
#include "wyxstatus.h"

void WyxSetImageTypeList(uint32_t Type, WYX_IMAGE_TYPE_LIST *List)
{
    if (List == nullptr) {
        return;
    }
    memset(List, 0, sizeof(*List));
    List->Types[0] = Type;
}

bool WyxIsImageTypeInList(uint32_t Type, const WYX_IMAGE_TYPE_LIST *List)
{
    if (List == nullptr || Type == 0) {
        return false;
    }
    for (uint32_t i = 0; i < WYX_IMAGE_TYPE_LIST_SLOTS && List->Types[i] != 0; i++) {
        if (List->Types[i] == Type) {
            return true;
        }
    }
    return false;
}

bool WyxIsImageTypeListEmpty(const WYX_IMAGE_TYPE_LIST *List) { return List == nullptr || List->Types[0] == 0; }

uint32_t WyxAddImageTypeToList(uint32_t Type, WYX_IMAGE_TYPE_LIST *List)
{
    if (List == nullptr) {
        return 0;
    }
    uint32_t slot = 0;
    for (; slot < WYX_IMAGE_TYPE_LIST_MAX; slot++) {
        if (List->Types[slot] == Type) {
            return slot;
        }
        if (List->Types[slot] == 0) {
            List->Types[slot] = Type;
            return slot;
        }
    }
    return slot;
}

bool WyxAreImageTypeListsEqual(const WYX_IMAGE_TYPE_LIST *A, const WYX_IMAGE_TYPE_LIST *B)
{
    if (A == nullptr || B == nullptr) {
        return false;
    }
    static const uint32_t compared[] = {1, 2, 3, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 19};
    for (uint32_t type : compared) {
        if (WyxIsImageTypeInList(type, A) != WyxIsImageTypeInList(type, B)) {
            return false;
        }
    }
    return true;
}

bool WyxIsImageTypeListCovered(const WYX_IMAGE_TYPE_LIST *A, const WYX_IMAGE_TYPE_LIST *B)
{
    if (A == nullptr || B == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < WYX_IMAGE_TYPE_LIST_SLOTS && A->Types[i] != 0; i++) {
        uint32_t type = A->Types[i];
        bool covered = WyxIsImageTypeInList(type, B) ||
                       (type == WYX_IMAGE_TYPE_SETUP && WyxIsImageTypeInList(WYX_IMAGE_TYPE_CLP_LOADER, B));
        if (!covered) {
            return false;
        }
    }
    return true;
}

bool WyxIsLoaderStyleList(const WYX_IMAGE_TYPE_LIST *List)
{
    return WyxIsImageTypeInList(WYX_IMAGE_TYPE_40G_INTERFACE, List) ||
           WyxIsImageTypeInList(WYX_IMAGE_TYPE_CLP_LOADER, List) ||
           WyxIsImageTypeInList(WYX_IMAGE_TYPE_ISCSI_SETUP, List);
}

KEP_STATUS WyxGetImageTypeListMask(uint32_t *Mask, uint32_t *SecondType, const WYX_IMAGE_TYPE_LIST *List)
{
    if (Mask == nullptr || SecondType == nullptr || List == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t mask = 0;
    for (uint32_t i = 0; i < WYX_IMAGE_TYPE_LIST_SLOTS && List->Types[i] != 0; i++) {
        mask |= WyxGetImageTypeMask(List->Types[i]);
    }
    *Mask = mask;
    *SecondType = 0;
    return KEP_SUCCESS;
}
