// Enter on a value or address control: the bit editor on its text, then
// the commit of a register value or the store of an address.
#include <cstring>

#include "qelevents_i.h"
#include "qelhelper_i.h"
#include "qelpopups_i.h"
#include "qelregisters_i.h"

namespace {

// Opens the bit editor on the control's text; true when the text changed.
bool EditText(QEL_CONTROL *Control)
{
    char before[QEL_CONTROL_TEXT_SIZE];
    std::memcpy(before, Control->Text, sizeof before);
    (void)QelEditHexBitsN(Control->Text, Control->Width);
    Control->Text[QEL_CONTROL_TEXT_SIZE - 1] = '\0';
    bool changed = std::strcmp(before, Control->Text) != 0;
    if (changed) {
        Control->TextChanged = 1;
    }
    return changed;
}

uint32_t EditAndCommit(QEL_CONTROL *Control, uint32_t Kind)
{
    if (Control == nullptr) {
        return 1;
    }
    (void)EditText(Control);
    (void)_QelCallDrawHandler(Control);
    _QelCommitRegisterValue(Control, Kind);
    return Control->Run == nullptr ? 0 : Control->Run(Control);
}

}  // namespace

#define QEL_EDIT_HANDLER(Name, Kind) \
    uint32_t Name(QEL_CONTROL *Control) { return EditAndCommit(Control, (Kind)); }

QEL_EDIT_HANDLER(_QelEditMacValue, QEL_REGISTER_MAC)
QEL_EDIT_HANDLER(_QelEditPhyValue, QEL_REGISTER_PHY)
QEL_EDIT_HANDLER(_QelEditMphyValue, QEL_REGISTER_MPHY)
QEL_EDIT_HANDLER(_QelEditPciValue, QEL_REGISTER_PCI)
QEL_EDIT_HANDLER(_QelEditAnalogValue, QEL_REGISTER_ANALOG)
QEL_EDIT_HANDLER(_QelEditAuxValue, QEL_REGISTER_AUX)
QEL_EDIT_HANDLER(_QelEditEepromValue, QEL_REGISTER_EEPROM)
QEL_EDIT_HANDLER(_QelEditPciExValue, QEL_REGISTER_PCI_EXPRESS)
QEL_EDIT_HANDLER(_QelEditMixedValue, QEL_REGISTER_MIXED)
QEL_EDIT_HANDLER(_QelEditSidebandValue, QEL_REGISTER_SIDEBAND)
QEL_EDIT_HANDLER(_QelEditI2cValue, QEL_REGISTER_I2C)

uint32_t _QelEditBoundValue(QEL_CONTROL *Control)
{
    if (Control == nullptr) {
        return 1;
    }
    if (EditText(Control) && Control->Spare != nullptr) {
        uint64_t value = QelHexStringToValue(Control->Text);
        switch (Control->Width) {
        case 2: *static_cast<uint8_t *>(Control->Spare) = static_cast<uint8_t>(value); break;
        case 4: *static_cast<uint16_t *>(Control->Spare) = static_cast<uint16_t>(value); break;
        case 8: *static_cast<uint32_t *>(Control->Spare) = static_cast<uint32_t>(value); break;
        case 16: *static_cast<uint64_t *>(Control->Spare) = value; break;
        default: break;
        }
    }
    (void)_QelCallDrawHandler(Control);
    QelSetCurrentControl(Control);
    return 0;
}
