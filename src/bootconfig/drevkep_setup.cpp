// Setup words (the boot protocol of each function), the preboot capability
// word and the word-0x48 check.
#include "drevkep.h"
#include "drevkep_i.h"
#include "kepmactypefacts.h"
#include "wyxaccess_i.h"

namespace {

#define DREV_PROTOCOL_BITS 0x0007u
#define DREV_SETUP_PXE 0u
#define DREV_SETUP_NONE 1u
#define DREV_SETUP_ISCSI_PRIMARY 2u
#define DREV_SETUP_ISCSI_SECONDARY 3u
#define DREV_SETUP_FCOE 4u
#define DREV_FLAGS_REGISTER 0xBE000u

// Writes bits 0-2 of the adapter's setup word and updates the checksum.
uint32_t DrevWriteSetupProtocol(const DREV_ADAPTER *Adapter, uint16_t Value)
{
    uint32_t offset = 0;
    if (DrevGetSetupWordOffset(Adapter, &offset) != DREV_SUCCESS) {
        return DREV_ACCESS_FAILED;
    }
    uint16_t word = 0;
    if (DrevReadWord(Adapter, offset, &word) != DREV_SUCCESS ||
        DrevWriteWord(Adapter, offset, (uint16_t)((word & ~DREV_PROTOCOL_BITS) | Value)) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    return DrevUpdateChecksum(Adapter);
}

}  // namespace

uint32_t DrevGetSetupWordOffset(const DREV_ADAPTER *Adapter, uint32_t *Word)
{
    if (Adapter == nullptr || Word == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    uint32_t offset = 0;
    bool x550 = KepMacTypeHasTraits(_WyxAccess()->GetMacType(Adapter->Handle), KEP_MAC_TRAIT_SETUP_WORD_POINTED);
    if (x550 || Adapter->FamilyKind == DREV_KIND_40G || Adapter->FamilyKind == DREV_KIND_100G) {
        uint16_t base = 0;
        if (DrevReadWord(Adapter, DREV_WORD_SETUP_BASE, &base) != DREV_SUCCESS) {
            return DREV_NVM_ACCESS_FAILED;
        }
        offset = (uint32_t)base + Adapter->FunctionNumber;
        if (!x550 && Adapter->FamilyKind == DREV_KIND_40G) {
            offset++;
        }
    } else if (Adapter->FamilyKind == DREV_KIND_1G || Adapter->FamilyKind == DREV_KIND_10G) {
        static const uint16_t fixed[] = {0x30, 0x34, 0x38, 0x3A};
        if (Adapter->FunctionNumber >= sizeof(fixed) / sizeof(fixed[0])) {
            return DREV_NVM_ACCESS_FAILED;
        }
        offset = fixed[Adapter->FunctionNumber];
    } else {
        return DREV_NVM_ACCESS_FAILED;
    }
    // A base word of garbage must not send the setup word past the NVM.
    if (_DrevCheckRun(Adapter, offset, 1) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    *Word = offset;
    return DREV_SUCCESS;
}

uint32_t DrevGetCapabilities(const DREV_ADAPTER *Adapter, bool *Pxe, bool *Iscsi, bool *Fcoe)
{
    if (Pxe == nullptr || Iscsi == nullptr || Fcoe == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    uint16_t word = 0;
    if (DrevReadWord(Adapter, DREV_WORD_CAPABILITIES, &word) != DREV_SUCCESS) {
        word = 0;
    }
    *Pxe = _DrevHasBits(word, DREV_CAPABILITY_VALID | DREV_CAPABILITY_PXE);
    *Iscsi = _DrevHasBits(word, DREV_CAPABILITY_VALID | DREV_CAPABILITY_ISCSI);
    *Fcoe = _DrevHasBits(word, DREV_CAPABILITY_VALID | DREV_CAPABILITY_FCOE);
    return DREV_SUCCESS;
}

uint32_t DrevGetBootProtocol(const DREV_ADAPTER *Adapter, uint32_t *Protocol)
{
    if (Adapter == nullptr || Protocol == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    uint32_t offset = 0;
    if (DrevGetSetupWordOffset(Adapter, &offset) != DREV_SUCCESS) {
        return DREV_ACCESS_FAILED;
    }
    uint16_t word = 0;
    if (DrevReadWord(Adapter, offset, &word) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    bool pxe = false, iscsi = false, fcoe = false;
    // Fails only on a missing record; the capabilities then stay false.
    (void)DrevGetCapabilities(Adapter, &pxe, &iscsi, &fcoe);
    switch (word & DREV_PROTOCOL_BITS) {
    case DREV_SETUP_PXE:
        *Protocol = pxe ? DREV_PROTOCOL_PXE : DREV_PROTOCOL_NONE;
        break;
    case DREV_SETUP_ISCSI_PRIMARY:
        *Protocol = iscsi ? DREV_PROTOCOL_ISCSI_PRIMARY : DREV_PROTOCOL_NONE;
        break;
    case DREV_SETUP_ISCSI_SECONDARY:
        *Protocol = iscsi ? DREV_PROTOCOL_ISCSI_SECONDARY : DREV_PROTOCOL_NONE;
        break;
    case DREV_SETUP_FCOE:
        *Protocol = fcoe ? DREV_PROTOCOL_FCOE : DREV_PROTOCOL_NONE;
        break;
    default:
        *Protocol = DREV_PROTOCOL_NONE;
        break;
    }
    return DREV_SUCCESS;
}

uint32_t DrevSetBootProtocol(const DREV_ADAPTER *Adapter, uint32_t Protocol)
{
    if (Adapter == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    bool pxe = false, iscsi = false, fcoe = false;
    // Fails only on a missing record; the capabilities then stay false.
    (void)DrevGetCapabilities(Adapter, &pxe, &iscsi, &fcoe);
    uint16_t value = DREV_SETUP_NONE;
    if (Protocol == DREV_PROTOCOL_PXE) {
        if (!pxe) {
            return DREV_INVALID_ARGUMENT;
        }
        value = DREV_SETUP_PXE;
    } else if (Protocol == DREV_PROTOCOL_FCOE) {
        if (!fcoe) {
            return DREV_INVALID_ARGUMENT;
        }
        value = DREV_SETUP_FCOE;
    }
    return DrevWriteSetupProtocol(Adapter, value);
}

uint32_t DrevDisableBootProtocol(uint32_t Protocol, uint32_t Count, const DREV_ADAPTER *Adapters)
{
    if ((Protocol != DREV_PROTOCOL_ISCSI_PRIMARY && Protocol != DREV_PROTOCOL_ISCSI_SECONDARY) ||
        (Count != 0 && Adapters == nullptr)) {
        return DREV_INVALID_ARGUMENT;
    }
    for (uint32_t i = 0; i < Count; i++) {
        uint32_t current = 0;
        uint32_t code = DrevGetBootProtocol(&Adapters[i], &current);
        if (code == DREV_SUCCESS && current == Protocol) {
            code = DrevWriteSetupProtocol(&Adapters[i], DREV_SETUP_NONE);
        }
        if (code != DREV_SUCCESS) {
            return code;
        }
    }
    return DREV_SUCCESS;
}

bool DrevIsWord48Usable(const DREV_ADAPTER *Adapter)
{
    uint16_t pointer = 0;
    if (Adapter == nullptr || DrevReadWord(Adapter, DREV_WORD_FLAGS_POINTER, &pointer) != DREV_SUCCESS ||
        pointer == 0 || (pointer & 0x7FFFu) == 0x7FFFu) {
        return true;
    }
    uint16_t flags = 0;
    if (DrevReadWord(Adapter, pointer + 3u, &flags) != DREV_SUCCESS || (flags & 0x0005u) == 0) {
        return true;
    }
    uint32_t value = 0;
    if (_WyxAccess()->ReadMacRegister32(Adapter->Handle, DREV_FLAGS_REGISTER, &value) != KEP_SUCCESS) {
        return true;
    }
    return (value & 0x8u) == 0;
}
