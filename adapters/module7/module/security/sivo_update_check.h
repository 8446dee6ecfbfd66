// Security revisions, module signatures and update validation of the
// 100-gigabit module: the signing header (CSS) of signed modules, the
// minimum-security-revision TLVs of the shadow RAM, the checks that decide
// whether a module or a whole image may be written, and the opt-in raise of
// the minimum security revision.
#pragma once

#include <cstdint>

#include "kepadapter.h"

// Flash modules of this family.
#define SIVO_MODULE_OROM 7u
#define SIVO_MODULE_NETLIST 13u
#define SIVO_MODULE_NVM 14u
#define SIVO_MODULE_LAST 27u

// Validation flags.
#define SIVO_VALIDATE_SREV 0x1u
#define SIVO_VALIDATE_LAD_MODULE_ID 0x4u
#define SIVO_VALIDATE_MODULE_SIZE 0x8u
#define SIVO_VALIDATE_DEVICE_ID 0x10u
#define SIVO_VALIDATE_RSA_KEY 0x20u
#define SIVO_VALIDATE_WITH_OROM 0x40u

// Module flags of the minimum-security-revision raise.
#define SIVO_MINSREV_NVM 0x4000u
#define SIVO_MINSREV_NETLIST 0x2000u
#define SIVO_MINSREV_OROM 0x80u

// Shadow-RAM TLVs of the minimum security revisions.
#define SIVO_TLV_MINSREV 0x130u
#define SIVO_TLV_NETLIST_MINSREV 0x146u
#define SIVO_TLV_MINSREV_WORDS 5u
#define SIVO_TLV_NETLIST_MINSREV_WORDS 3u

// Geometry of the signing header of an adapter's MAC type.
struct SIVO_CSS_LAYOUT {
    uint32_t HeaderSize;
    uint32_t RsaKeyLength; // 0: the header carries no key
    uint32_t HashOffset;
    uint32_t HashLength;
    uint32_t DeviceIdOffset;
};
#define SIVO_CSS_MODULE_SIZE 24u
#define SIVO_CSS_SREV 40u
#define SIVO_CSS_LAD_MODULE_ID 60u
#define SIVO_CSS_RSA_KEY 128u
#define SIVO_CSS_NETLIST_LAD_ID 8u

SIVO_CSS_LAYOUT _KepSivoCssLayout(uint32_t SharedMacType);

bool _KepSivoIsOptInSupported(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoUpdateMinimalSecurityRevision(KEP_ADAPTER_HANDLE Handle, void *Modules);
bool _KepSivoIsFlashModuleSigned(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
[[nodiscard]] KEP_STATUS _KepSivoValidateModuleForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Flags,
                                                         void *Image, uint32_t Length);
[[nodiscard]] KEP_STATUS _KepSivoValidateImageForUpdate(KEP_ADAPTER_HANDLE Handle, uint32_t Flags, void *Image,
                                                        uint32_t Size);
[[nodiscard]] KEP_STATUS _KepSivoIsSecurityCheckDisabled(KEP_ADAPTER_HANDLE Handle, bool *Disabled);
[[nodiscard]] KEP_STATUS _KepSivoSanitizeOperate(KEP_ADAPTER_HANDLE Handle, uint8_t Unused);

// Image null: the device's netlist.
[[nodiscard]] KEP_STATUS _KepSivoIsNetlistSigned(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Length,
                                                 bool *Signed);
// Words null: *Size receives the TLV's size in words.
[[nodiscard]] KEP_STATUS _KepSivoGetTlvMinSecRev(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size,
                                                 uint16_t *Words);
[[nodiscard]] KEP_STATUS _KepSivoGetFactoryNetlistMinSecRev(KEP_ADAPTER_HANDLE Handle, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepSivoCheckSecurityRevision(KEP_ADAPTER_HANDLE Handle, uint32_t Module,
                                                       const uint8_t *Image, uint32_t Length);
