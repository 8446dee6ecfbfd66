// Writing an edited value back to the register its control stands for,
// and the leave handlers of the register kinds that do it.
#include <cstring>

#include "device_priv_i.h"
#include "kepeeprom.h"
#include "qelbox_i.h"
#include "qelhelper_i.h"
#include "qelregisters_i.h"

namespace {

// The PHY page that a write of the page-select register selects, when the
// adapter's family can tell which register that is.
bool PageSelected(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    if (!KepIsAdapterHandleValid(Handle) ||
        _KepGetAdapterStructure(Handle)->FunctionTable.IsPhyPageSelectRegister == nullptr) {
        return false;
    }
    return KepIsPhyPageSelectRegister(Handle, Offset, Value) != 0;
}

bool IsValidValueText(const QEL_CONTROL *Control)
{
    size_t length = strnlen(Control->Text, QEL_CONTROL_TEXT_SIZE);
    if (length != Control->Width) {
        return false;
    }
    for (size_t i = 0; i < length; i++) {
        if (!QelIsHexDigit(Control->Text[i])) {
            return false;
        }
    }
    return true;
}

// The register, page and field the control's text goes to.
QEL_REGISTER_TARGET TargetOf(const QEL_CONTROL *Control, uint32_t Kind)
{
    QEL_REGISTER_TARGET target = {Kind, _QelRememberedPageOf(Kind), 0, 0};
    const QEL_REGISTER_TARGET *row = static_cast<const QEL_REGISTER_TARGET *>(Control->Spare);
    if (row != nullptr) {
        target.FieldStart = row->FieldStart;
        target.FieldLength = row->FieldLength;
        if (Kind == QEL_REGISTER_MIXED) {
            target.Kind = row->Kind;
            target.Page = row->Page;
        }
    }
    return target;
}

// Writes the value; false (after its message) when the control is to keep
// its typed text and changed flag.
bool WriteValue(QEL_CONTROL *Control, uint32_t Kind)
{
    KEP_ADAPTER_HANDLE handle = Control->UserData;
    uint32_t offset = Control->Phase;
    QEL_REGISTER_TARGET target = TargetOf(Control, Kind);
    if (_QelIsConfigSpaceKind(target.Kind) && !KepIsAdapterHandleValid(handle)) {
        QelErrorMessage("Wrong adapter handle");
        return false;
    }
    uint64_t old = 0;
    if (_QelReadRegister(handle, target.Kind, offset, target.Page, &old) != KEP_SUCCESS) {
        QelErrorMessage("Issue reading register %08X", offset);
        return false;
    }
    uint64_t typed = QelHexStringToValue(Control->Text);
    uint64_t value = QelSetBitField(old, typed, target.FieldStart, target.FieldLength);
    if (_QelWriteRegister(handle, target.Kind, offset, target.Page, value) != KEP_SUCCESS) {
        QelErrorMessage("Issue writing register %08X", offset);
        return false;
    }
    if (target.Kind == QEL_REGISTER_EEPROM) {
        KEP_STATUS status = KepUpdateManageabilityCrcs(handle, nullptr, 0);
        if (status == KEP_SUCCESS) {
            status = KepUpdateEepromChecksum(handle);
        }
        if (status != KEP_SUCCESS) {
            QelErrorMessage("KepUpdateManageabilityCrcs returned %08X", status);
            return false;
        }
    }
    if (target.Kind == QEL_REGISTER_PHY) {
        uint16_t page = static_cast<uint16_t>(value);
        if (PageSelected(handle, offset, &page)) {
            *QelRememberedPhyPage() = page;
        }
    }
    return true;
}

}  // namespace

void _QelCommitRegisterValue(QEL_CONTROL *Control, uint32_t Kind)
{
    if (Control == nullptr) {
        QelErrorMessage("Wrong Control.");
        return;
    }
    if (Control->Text[0] == '\0') {
        QelErrorMessage("Wrong Control string.");
        return;
    }
    if (!IsValidValueText(Control)) {
        QelErrorMessage("The value '%s' is invalid.\n You must enter characters with values 0-9, A-F\n"
                        "Please correct this now.",
                        Control->Text);
    } else if (Control->TextChanged != 0 && !WriteValue(Control, Kind)) {
        return;
    }
    if (Control->Type == QEL_CONTROL_BUTTON) {
        (void)_QelLeaveButton(Control);
    } else {
        (void)_QelLeaveEditField(Control);
    }
    Control->TextChanged = 0;
}

#define QEL_COMMIT_HANDLER(Name, Kind)                \
    uint32_t Name(QEL_CONTROL *Control)               \
    {                                                 \
        _QelCommitRegisterValue(Control, (Kind));     \
        return 0;                                     \
    }

QEL_COMMIT_HANDLER(_QelCommitMacValue, QEL_REGISTER_MAC)
QEL_COMMIT_HANDLER(_QelCommitPhyValue, QEL_REGISTER_PHY)
QEL_COMMIT_HANDLER(_QelCommitMphyValue, QEL_REGISTER_MPHY)
QEL_COMMIT_HANDLER(_QelCommitPciValue, QEL_REGISTER_PCI)
QEL_COMMIT_HANDLER(_QelCommitAnalogValue, QEL_REGISTER_ANALOG)
QEL_COMMIT_HANDLER(_QelCommitAuxValue, QEL_REGISTER_AUX)
QEL_COMMIT_HANDLER(_QelCommitEepromValue, QEL_REGISTER_EEPROM)
QEL_COMMIT_HANDLER(_QelCommitPciExValue, QEL_REGISTER_PCI_EXPRESS)
QEL_COMMIT_HANDLER(_QelCommitMixedValue, QEL_REGISTER_MIXED)
QEL_COMMIT_HANDLER(_QelCommitMacShortValue, QEL_REGISTER_MAC_SHORT)
QEL_COMMIT_HANDLER(_QelCommitSidebandValue, QEL_REGISTER_SIDEBAND)
QEL_COMMIT_HANDLER(_QelCommitI2cValue, QEL_REGISTER_I2C)
