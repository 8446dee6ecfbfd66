// Sending J63 commands: one command on the registers of the tools' window
// (owning the window for it), the common send entry of every J63 command
// wrapper with its retry of a busy firmware, and the module's
// SendAdminQCmd operation.
#include <cstring>
#include <memory>
#include <new>

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_tools_aci.h"

namespace {

// The page-write and write-activate commands whose answers carry the
// reset level the firmware asks for after an update.
constexpr uint16_t kOpcodeNvmWrite = 0x0703u;
constexpr uint16_t kOpcodeNvmWriteActivate = 0x0707u;
constexpr uint32_t kParameterByte3 = 3;
constexpr uint8_t kNvmWriteLastCommandBit = 0x01u;
constexpr uint8_t kWriteActivateResetLevelBit = 0x08u;

void WriteWords(tesk_hw *hw, uint32_t Window, const uint8_t *Bytes, uint32_t Words)
{
    for (uint32_t i = 0; i < Words; ++i) {
        uint32_t value = 0;
        for (uint32_t b = 0; b < 4; ++b) {
            value |= static_cast<uint32_t>(Bytes[4 * i + b]) << (8 * b);
        }
        tesk_write_reg(hw, Window + 4 * i, value);
    }
}

void ReadWords(tesk_hw *hw, uint32_t Window, uint8_t *Bytes, uint32_t Words)
{
    for (uint32_t i = 0; i < Words; ++i) {
        const uint32_t value = tesk_read_reg(hw, Window + 4 * i);
        for (uint32_t b = 0; b < 4; ++b) {
            Bytes[4 * i + b] = static_cast<uint8_t>(value >> (8 * b));
        }
    }
}

void ReadDescriptor(tesk_hw *hw, uint32_t Window, KEP_ADMINQ_DESCRIPTOR *Desc)
{
    for (uint32_t i = 0; i < TESK_ACI_DESC_WORDS; ++i) {
        tesk_aci_set_desc_word(Desc, i, tesk_read_reg(hw, Window + 4 * i));
    }
}

uint32_t WaitForAnswer(tesk_hw *hw)
{
    uint32_t control = tesk_read_reg(hw, TESK_TOOLS_ACI_CONTROL);
    for (uint32_t reads = 1; (control & TESK_J63_HICR_C) != 0 && (control & TESK_J63_HICR_SV) == 0 &&
                             reads < TESK_ACI_SYNC_POLLS;
         ++reads) {
        KepDelayMilliseconds(1);
        control = tesk_read_reg(hw, TESK_TOOLS_ACI_CONTROL);
    }
    if ((control & (TESK_J63_HICR_C | TESK_J63_HICR_SV)) == (TESK_J63_HICR_C | TESK_J63_HICR_SV)) {
        for (uint32_t reads = 0; (control & TESK_J63_HICR_C) != 0 && (control & TESK_J63_HICR_EV) == 0 &&
                                 reads < TESK_ACI_ASYNC_POLLS;
             ++reads) {
            KepDelayMilliseconds(1);
            control = tesk_read_reg(hw, TESK_TOOLS_ACI_CONTROL);
        }
    }
    return control;
}

void LogCsrFailure(const char *What, KEP_STATUS Status)
{
    KepDebugPrint(KEP_DEBUG_FAILURE, "%s", What);
    KepDebugPrint(KEP_DEBUG_FAILURE, "Error: CSR mechanism failed with VavStatus %x\n", Status);
}

// The register protocol on the tools' window, with the window owned.
int32_t ExecuteOnToolsWindow(tesk_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size)
{
    if ((tesk_read_reg(hw, TESK_TOOLS_ACI_ENABLE) & TESK_TOOLS_ACI_ENABLE_BIT) == 0) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "CSR mechanism is not enabled\n");
        return TESK_ERR_ACI_DISABLED;
    }
    if ((tesk_read_reg(hw, TESK_TOOLS_ACI_CONTROL) & TESK_J63_HICR_C) != 0) {
        return TESK_ERR_ACI_BUSY;
    }
    if (buf_size > TESK_ACI_MAX_BUFFER_SIZE) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "BufferSize is too big\n");
        return TESK_ERR_PARAM;
    }
    const uint16_t opcode = KepAdminQGetOpcode(desc);
    std::unique_ptr<uint8_t[]> staging;
    uint16_t rounded = 0;
    if (buf != nullptr) {
        KepAdminQSetFlags(desc, KepAdminQGetFlags(desc) | TESK_ACI_FLAG_BUF);
        if (buf_size == 0) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Invalid argument Buffer or BufferSize\n");
            return TESK_ERR_PARAM;
        }
        rounded = (buf_size & 0x3u) != 0 ? static_cast<uint16_t>((buf_size & ~0x3u) + 4u) : buf_size;
        staging.reset(new (std::nothrow) uint8_t[rounded]);
        if (!staging) {
            return TESK_ERR_NO_MEMORY;
        }
        std::memset(staging.get(), 0xFF, rounded);
        std::memcpy(staging.get(), buf, buf_size);
        KepAdminQSetDataLength(desc, buf_size);
        if (rounded > TESK_ACI_LARGE_BUFFER_LIMIT) {
            KepAdminQSetFlags(desc, KepAdminQGetFlags(desc) | TESK_ACI_FLAG_LB);
        }
        if ((KepAdminQGetFlags(desc) & TESK_ACI_FLAG_RD) != 0) {
            WriteWords(hw, TESK_TOOLS_ACI_BUFFER_WINDOW, staging.get(), rounded / 4u);
        }
    } else if ((KepAdminQGetFlags(desc) & TESK_ACI_FLAG_BUF) != 0 && buf_size != 0) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Invalid argument Buffer or BufferSize\n");
        return TESK_ERR_PARAM;
    }
    tesk_aci_debug(hw, desc, staging.get(), rounded);
    // Word 3 is never written: its register holds the ownership time stamp.
    for (uint32_t i = 0; i < TESK_ACI_DESC_WORDS; ++i) {
        if (i != TESK_TOOLS_ACI_TIMESTAMP_WORD) {
            tesk_write_reg(hw, TESK_TOOLS_ACI_DESC_WINDOW + 4 * i, tesk_aci_desc_word(desc, i));
        }
    }
    uint32_t control = tesk_read_reg(hw, TESK_TOOLS_ACI_CONTROL);
    control &= ~(TESK_J63_HICR_SV | TESK_J63_HICR_EV);
    control |= TESK_J63_HICR_C;
    tesk_write_reg(hw, TESK_TOOLS_ACI_CONTROL, control);

    control = WaitForAnswer(hw);
    if ((control & TESK_J63_HICR_SV) != 0) {
        ReadDescriptor(hw, TESK_TOOLS_ACI_DESC_WINDOW, desc);
        tesk_aci_debug(hw, desc, nullptr, 0);
    }
    if ((control & TESK_J63_HICR_EV) != 0 && (control & TESK_J63_HICR_C) == 0) {
        ReadDescriptor(hw, TESK_TOOLS_ACI_ALT_WINDOW, desc);
        tesk_aci_debug(hw, desc, nullptr, 0);
    }
    if ((control & TESK_J63_HICR_C) != 0) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Admin Command 0x%X Command Timeout\n",
                      static_cast<unsigned>(opcode));
        return TESK_ERR_ACI_TIMEOUT;
    }
    if ((control & (TESK_J63_HICR_SV | TESK_J63_HICR_EV)) == 0) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Admin Command 0x%X Invalid state of HICR register\n",
                      static_cast<unsigned>(opcode));
        return TESK_ERR_ACI_ERROR;
    }
    if (KepAdminQGetOpcode(desc) != opcode) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Admin Command failed because of bad opcode was returned\n");
        return TESK_ERR_ACI_ERROR;
    }
    const uint16_t retval = KepAdminQGetReturnValue(desc);
    if (retval != 0) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Admin Command failed with error %x\n",
                      static_cast<unsigned>(retval));
        hw->aci_last_status = retval;
        return TESK_ERR_ACI_ERROR;
    }
    if (staging && (KepAdminQGetFlags(desc) & TESK_ACI_FLAG_BUF) != 0) {
        ReadWords(hw, TESK_TOOLS_ACI_BUFFER_WINDOW, staging.get(), rounded / 4u);
        std::memcpy(buf, staging.get(), buf_size);
        tesk_aci_debug(hw, desc, buf, buf_size);
    }
    return TESK_SUCCESS;
}

} // namespace

int32_t tesk_tools_aci_send_cmd(tesk_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (hw == nullptr || desc == nullptr) {
        return TESK_ERR_PARAM;
    }
    hw->aci_last_status = TESK_ACI_RC_OK;
    KEP_ADAPTER_HANDLE handle = hw->back;
    KEP_STATUS owner = _KepTeskAcquireToolsAci(handle);
    if (owner != KEP_SUCCESS) {
        LogCsrFailure("Unable to acquire Tools ACI\n", owner);
        return TESK_ERR_ACI_ERROR;
    }
    int32_t status = ExecuteOnToolsWindow(hw, desc, buf, buf_size);
    owner = _KepTeskReleaseToolsAci(handle);
    if (owner != KEP_SUCCESS) {
        LogCsrFailure("Unable to release Tools ACI\n", owner);
        status = TESK_ERR_ACI_ERROR;
    }
    return status;
}

int32_t tesk_aci_send_cmd(tesk_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buf, uint16_t buf_size)
{
    if (hw == nullptr || desc == nullptr) {
        return TESK_ERR_PARAM;
    }
    const uint16_t flags = KepAdminQGetFlags(desc);
    const uint16_t opcode = KepAdminQGetOpcode(desc);
    const uint8_t byte3 = KepAdminQGetParameter8(desc, kParameterByte3);
    const bool checkResetLevel = (opcode == kOpcodeNvmWrite && (byte3 & kNvmWriteLastCommandBit) != 0) ||
                                 (opcode == kOpcodeNvmWriteActivate && (byte3 & kWriteActivateResetLevelBit) != 0);
    int32_t status = TESK_SUCCESS;
    for (uint32_t attempt = 1; attempt <= TESK_ACI_SEND_ATTEMPTS; ++attempt) {
        status = hw->tools_aci_mode ? tesk_tools_aci_send_cmd(hw, desc, buf, buf_size)
                                    : tesk_aci_send_cmd_sc(hw, desc, buf, buf_size);
        if (status == TESK_SUCCESS) {
            if (checkResetLevel && _KepJ63CheckResetLevel(hw->back, desc) != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_FAILURE, "Cannot check required reset level\n");
            }
            return TESK_SUCCESS;
        }
        if (hw->aci_last_status != TESK_ACI_RC_EBUSY || attempt == TESK_ACI_SEND_ATTEMPTS) {
            break;
        }
        KepAdminQSetReturnValue(desc, 0);
        KepAdminQSetFlags(desc, flags);
        KepDelayMilliseconds(TESK_ACI_SEND_RETRY_DELAY_MS);
    }
    return status;
}

KEP_STATUS _KepTeskSendAdminQCmd(KEP_ADAPTER_HANDLE Handle, void *Descriptor, uint32_t DescriptorSize, void *Buffer,
                                 uint32_t BufferSize, uint8_t)
{
    if (DescriptorSize != KEP_ADMINQ_DESCRIPTOR_SIZE || Descriptor == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    std::memcpy(desc.Bytes, Descriptor, sizeof(desc.Bytes));
    // A size beyond 16 bits must not shrink into an acceptable one: it is
    // refused as too big.
    const uint16_t size = BufferSize > UINT16_MAX ? UINT16_MAX : static_cast<uint16_t>(BufferSize);
    int32_t status = TESK_SUCCESS;
    if (hw->tools_aci_mode) {
        const KEP_STATUS owner = _KepTeskAcquireToolsAci(Handle);
        if (owner != KEP_SUCCESS) {
            return owner;
        }
        if ((tesk_read_reg(hw, TESK_TOOLS_ACI_ENABLE) & TESK_TOOLS_ACI_ENABLE_BIT) == 0) {
            (void)_KepTeskReleaseToolsAci(Handle);
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
        status = tesk_aci_send_cmd(hw, &desc, Buffer, size);
        (void)_KepTeskReleaseToolsAci(Handle);
    } else {
        if ((tesk_read_reg(hw, TESK_TOOLS_ACI_ENABLE) & TESK_TOOLS_ACI_ENABLE_BIT) == 0) {
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
        status = tesk_aci_send_cmd(hw, &desc, Buffer, size);
    }
    std::memcpy(Descriptor, desc.Bytes, sizeof(desc.Bytes));
    switch (status) {
    case TESK_SUCCESS:
        return KEP_SUCCESS;
    case TESK_ERR_ACI_TIMEOUT:
        KepDebugPrint(KEP_DEBUG_INIT, "ERROR: Send Admin Command timeout\n");
        return KEP_STATUS_ADMINQ_COMMAND_TIMEOUT;
    case TESK_ERR_ACI_ERROR:
        KepDebugPrint(KEP_DEBUG_INIT, "ERROR: Admin Command failed (ACI retval: 0x%X)\n",
                      static_cast<unsigned>(KepAdminQGetReturnValue(&desc)));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    default:
        KepDebugPrint(KEP_DEBUG_INIT, "ERROR: Send Admin Command failed (HW error 0x%X)\n",
                      static_cast<unsigned>(status));
        return KEP_STATUS_ADMINQ_SEND_FAILED;
    }
}
