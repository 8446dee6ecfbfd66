// Fuses and root-of-trust keys of a W27 adapter: the revocation of the
// signing and OEM root-of-trust keys, fuse bits read and programmed by
// address, and the end-of-manufacturing step. The firmware owns the contents
// of the revocation structures; they pass through unchanged.
#include "kepos_debug.h"
#include "sivo_i.h"
#include "sivo_nvm.h"
#include "sivo_sendpolicy.h"
#include "sivo_service_cmds.h"
#include "sivo_srev.h"
#include "sivo_svc_i.h"

namespace {

// The 38 bytes the OEM apply command sends sit at this offset of the structure.
constexpr uint32_t kOemApplyOffset = 3436;
// Fuse address answering the end-of-manufacturing status.
constexpr uint32_t kFuseEomStatusAddress = 0x1001;
constexpr uint32_t kFuseEomProgramAddress = 0;
constexpr uint32_t kMaxFuseBits = 512;
constexpr uint32_t kEomTimeoutFactor = 10;

// Runs Work under the tools queue, with the operation's entry line and the
// acquire failure text.
template <typename Step>
KEP_STATUS UnderToolsQueue(KEP_ADAPTER_HANDLE Handle, const char *Name, Step Work)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", Name);
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to acquire Tools AQ\n");
        return status;
    }
    status = Work(hw);
    KepDebugPrint(kSivoModuleLog, "Releasing Tools Q\n");
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return status;
}

KEP_STATUS Failed(const char *Text)
{
    KepDebugPrint(kSivoModuleLog, "%s", Text);
    return KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

} // namespace

KEP_STATUS _KepSivoRevokeSigRotKeys(KEP_ADAPTER_HANDLE Handle)
{
    return UnderToolsQueue(Handle, "_KepSivoRevokeSigRotKeys", [](sivo_hw *hw) {
        uint8_t structure[SIVO_AQC_ROT_REVOCATION_SIZE] = {};
        if (sivo_aq_rot_revocation_cmd(hw, SIVO_ROT_READ_REVOCATION, structure, sizeof(structure)) != SIVO_SUCCESS) {
            return Failed("ERROR: Failed to read current revocation struct from NVM\n");
        }
        if (sivo_aq_rot_revocation_cmd(hw, SIVO_ROT_REVOKE_SIG_FUSE, structure, sizeof(structure)) != SIVO_SUCCESS) {
            return Failed("ERROR: Failed to revoke SigROT revocation fuse\n");
        }
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoRevokeOemRotKeys(KEP_ADAPTER_HANDLE Handle, void *Structure, uint16_t Size)
{
    if (_KepSivoGetHw(Handle) != nullptr && (Structure == nullptr || Size != SIVO_AQC_OEM_ROT_REVOCATION_SIZE)) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameters\n");
        return KEP_INVALID_PARAMETER;
    }
    return UnderToolsQueue(Handle, "_KepSivoRevokeOemRotKeys", [&](sivo_hw *hw) {
        if (sivo_aq_update_oem_rot_revocation(hw, Structure, Size) != SIVO_SUCCESS) {
            return Failed("ERROR: Failed to update OEMROT revocation structure\n");
        }
        // Taking the NVM for writing waits until the firmware has stored the structure.
        if (sivo_acquire_nvm(hw, SIVO_RES_WRITE) != SIVO_SUCCESS) {
            return Failed("ERROR: Failed to acquire NVM semaphore after updating OEM RoT Key Revocation strucure\n");
        }
        sivo_release_nvm(hw);
        uint8_t apply[SIVO_AQC_ROT_REVOCATION_SIZE];
        const uint8_t *source = static_cast<const uint8_t *>(Structure) + kOemApplyOffset;
        for (uint32_t i = 0; i < sizeof(apply); i++) {
            apply[i] = source[i];
        }
        if (sivo_aq_rot_revocation_cmd(hw, SIVO_ROT_APPLY_OEM_REVOCATION, apply, sizeof(apply)) != SIVO_SUCCESS) {
            return Failed("ERROR: Failed to apply OEMROT revocation structure\n");
        }
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoReadFuseBits(KEP_ADAPTER_HANDLE Handle, uint32_t Address, void *Value, void *Buffer, uint16_t Size)
{
    if (_KepSivoGetHw(Handle) != nullptr && (Buffer == nullptr || Size == 0 || Value == nullptr)) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    return UnderToolsQueue(Handle, "_KepSivoReadFuseBits", [&](sivo_hw *hw) {
        bool status0 = false;
        bool status1 = false;
        uint16_t value = 0;
        if (sivo_aq_read_fuse_bits(hw, Address, Buffer, Size, &status0, &status1, &value) != SIVO_SUCCESS) {
            return Failed("ERROR: Failed to read fuse bits\n");
        }
        *static_cast<uint32_t *>(Value) = value;
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoProgramFuseBits(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t BitCount, void *Data,
                                   uint16_t ByteCount)
{
    if (_KepSivoGetHw(Handle) != nullptr &&
        (BitCount == 0 || BitCount > kMaxFuseBits || Data == nullptr || ByteCount != (BitCount + 7) / 8)) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    return UnderToolsQueue(Handle, "_KepSivoProgramFuseBits", [&](sivo_hw *hw) {
        if (sivo_aq_program_fuse_bits(hw, Address, false, Data, ByteCount) != SIVO_SUCCESS) {
            return Failed("ERROR: Failed to program fuse bits\n");
        }
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoIsFuseEomDone(KEP_ADAPTER_HANDLE Handle, bool *Done)
{
    if (_KepSivoGetHw(Handle) != nullptr && Done == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    return UnderToolsQueue(Handle, "_KepSivoIsFuseEomDone", [&](sivo_hw *hw) {
        uint8_t byte = 0;
        bool status0 = true;
        bool status1 = false;
        uint16_t value = 0;
        if (sivo_aq_read_fuse_bits(hw, kFuseEomStatusAddress, &byte, sizeof(byte), &status0, &status1, &value) !=
            SIVO_SUCCESS) {
            return Failed("ERROR: Failed to read fuse EOM status\n");
        }
        *Done = status0;
        return KEP_SUCCESS;
    });
}

KEP_STATUS _KepSivoPerformFuseEom(KEP_ADAPTER_HANDLE Handle)
{
    return UnderToolsQueue(Handle, "_KepSivoPerformFuseEom", [](sivo_hw *hw) {
        // Burning the fuses takes longer than a plain command.
        const uint32_t timeout = hw->adminq.sq_cmd_timeout;
        if (hw->tools_q_in_csr == 0) {
            hw->adminq.sq_cmd_timeout = timeout * kEomTimeoutFactor;
        }
        uint8_t zero = 0;
        sivo_status sc = sivo_aq_program_fuse_bits(hw, kFuseEomProgramAddress, true, &zero, sizeof(zero));
        hw->adminq.sq_cmd_timeout = timeout;
        if (sc != SIVO_SUCCESS) {
            return Failed("ERROR: Failed to perform fuse EOM\n");
        }
        return KEP_SUCCESS;
    });
}
