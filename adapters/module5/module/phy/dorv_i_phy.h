// The 40-gigabit module's PHY operations: PHY register access, the PHY
// identity and addresses, external PHY ownership, debug mode, PHY flash
// access and the external PHY resets.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kephandle.h"

// External PHY type codes by device.
#define DORV_EXTERNAL_PHY_CORTINA 3u
#define DORV_EXTERNAL_PHY_NONE_37D1 18u
#define DORV_EXTERNAL_PHY_COPPER 19u
#define DORV_EXTERNAL_PHY_QEB 31u
#define DORV_EXTERNAL_PHY_BROADCOM_101F 39u

// The adapter record's external-PHY facts.
inline KEP_EXTERNAL_PHY_STATE &_KepDorvExternalPhy(KEP_ADAPTER_HANDLE Handle)
{
    return static_cast<KEP_ADAPTER_STRUCTURE *>(Handle)->ApiState.ExternalPhy;
}

// ---- PHY register access --------------------------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvReadPhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register,
                                                     uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvReadPhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvWritePhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register,
                                                      uint16_t Value);
[[nodiscard]] KEP_STATUS _KepDorvWritePhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepDorvReadPhyRegisterSafe16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register,
                                                         uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvMdioReadPhyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register,
                                                     uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvMdioWritePhyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register,
                                                      uint16_t Value);
// The Cortina PHY (device 0x37D3): I2C up to firmware API 1.8, else the
// firmware's PHY-register commands; the plain forms use page 1.
[[nodiscard]] KEP_STATUS _KepDorvCortinaReadPhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Page,
                                                            uint32_t Register, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvCortinaReadPhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register,
                                                          uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvCortinaWritePhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Page,
                                                             uint32_t Register, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepDorvCortinaWritePhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register,
                                                           uint16_t Value);
[[nodiscard]] KEP_STATUS _KepDorvGetPhyId(KEP_ADAPTER_HANDLE Handle, uint32_t *Id);
uint32_t _KepDorvGetPhyAddress(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvSetPhyAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Address);

// ---- External PHY ownership and PHY flash --------------------------------------------
[[nodiscard]] KEP_STATUS _KepDorvAcquirePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvReleasePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvAqantiaAcquirePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvAqantiaReleasePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvAcquirePhyInterface(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvReleasePhyInterface(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvSetPhyDebugMode(KEP_ADAPTER_HANDLE Handle, bool Enable, bool AllLinks);
[[nodiscard]] KEP_STATUS _KepDorvGetExternalPhyAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Port, uint32_t Index,
                                                       uint32_t *Address);
[[nodiscard]] KEP_STATUS _KepDorvGetExternalPhyType(KEP_ADAPTER_HANDLE Handle, uint32_t *Type);
// (_KepDorvFillExternalPhyInfo: dorv_services.h.)
[[nodiscard]] KEP_STATUS _KepDorvWritePhyFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                                    uint8_t EraseFirst, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepDorvReadPhyFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                                                   KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepDorvErasePhyFlash(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvReadPhyFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepDorvWritePhyFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS _KepDorvGetPhyFlashInfo(KEP_ADAPTER_HANDLE Handle, void *Information);
[[nodiscard]] KEP_STATUS _KepDorvResetExternalPhys(KEP_ADAPTER_HANDLE Handle);
