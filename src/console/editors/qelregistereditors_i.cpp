// The five single-register editors as rows of data.
#include "device_priv_i.h"
#include "kepphynvm.h"
#include "qelregistereditor_i.h"
#include "qelregistereditors_i.h"
#include "qelregisters_i.h"

namespace {

constexpr uint32_t kTenGigabitModule = 3;
constexpr uint32_t kSidebandPortMask = 0xFFFFu;

void StartPhy(KEP_ADAPTER_HANDLE Handle)
{
    *QelRememberedPhyPage() = KepGetAdapterModuleId(Handle) == kTenGigabitModule ? 1 : 0;
}

void StartSideband(KEP_ADAPTER_HANDLE) { *QelRememberedSidebandPort() = 0; }

void StartI2c(KEP_ADAPTER_HANDLE Handle)
{
    KEP_PHY_EEPROM_INFO information = {};
    (void)KepGetPhyEepromInfo(Handle, &information);
    if (KepIsAdapterHandleValid(Handle)) {
        *QelRememberedI2cAddress() = _KepGetAdapterStructure(Handle)->ApiState.PhyIdNvm.DeviceAddress;
    }
}

const QEL_REGISTER_EDITOR kPhyEditor = {
    "[PHY Register]", 7, 28, 16, 51, QEL_REGISTER_PHY, _QelEditPhyValue, _QelCommitPhyValue, StartPhy,
    3,
    {{9, 46, 4, QEL_FIELD_REMEMBERED, QelRememberedPhyPage, 0},
     {11, 46, 4, QEL_FIELD_OFFSET, nullptr, 0},
     {13, 46, 4, QEL_FIELD_VALUE, nullptr, 0}},
    4,
    {{9, 31, "      PHY Page"}, {11, 31, "        Offset"}, {13, 31, "Register Value"}, {15, 31, "[ESC] to Exit"}},
};

const QEL_REGISTER_EDITOR kSidebandEditor = {
    "[KWBX SB Register]", 0, 0, 9, 27, QEL_REGISTER_SIDEBAND, _QelEditSidebandValue, _QelCommitSidebandValue,
    StartSideband,
    3,
    {{2, 18, 8, QEL_FIELD_REMEMBERED, QelRememberedSidebandPort, kSidebandPortMask},
     {4, 18, 8, QEL_FIELD_OFFSET, nullptr, 0},
     {6, 18, 8, QEL_FIELD_VALUE, nullptr, 0}},
    4,
    {{2, 3, "  KWBX Address"}, {4, 3, "        Offset"}, {6, 3, "Register Value"}, {8, 3, "[ESC] to Exit"}},
};

const QEL_REGISTER_EDITOR kMphyEditor = {
    "[mPHY Register]", 2, 0, 9, 28, QEL_REGISTER_MPHY, _QelEditMphyValue, _QelCommitMphyValue, nullptr,
    2,
    {{4, 18, 4, QEL_FIELD_OFFSET, nullptr, 0}, {6, 18, 8, QEL_FIELD_VALUE, nullptr, 0}},
    3,
    {{4, 3, "        Offset"}, {6, 3, "Register Value"}, {8, 3, "[ESC] to Exit"}},
};

// The page field is the remembered PHY page, so that reads and commits use
// the page on screen.
const QEL_REGISTER_EDITOR kAnalogEditor = {
    "[Analog Register]", 0, 0, 9, 23, QEL_REGISTER_ANALOG, _QelEditAnalogValue, _QelCommitAnalogValue, nullptr,
    3,
    {{2, 18, 2, QEL_FIELD_REMEMBERED, QelRememberedPhyPage, 0},
     {4, 18, 2, QEL_FIELD_OFFSET, nullptr, 0},
     {6, 18, 2, QEL_FIELD_VALUE, nullptr, 0}},
    4,
    {{2, 3, "          Page"}, {4, 3, "        Offset"}, {6, 3, "Register Value"}, {8, 3, "[ESC] to Exit"}},
};

const QEL_REGISTER_EDITOR kI2cEditor = {
    "[I2C Combined Register]", 0, 0, 9, 27, QEL_REGISTER_I2C, _QelEditI2cValue, _QelCommitI2cValue, StartI2c,
    3,
    {{2, 18, 4, QEL_FIELD_OFFSET, nullptr, 0},
     {4, 18, 4, QEL_FIELD_VALUE, nullptr, 0},
     {6, 18, 2, QEL_FIELD_REMEMBERED, QelRememberedI2cAddress, 0}},
    4,
    {{2, 3, "        Offset"}, {4, 3, "Register Value"}, {6, 3, "   I2C Address"}, {8, 3, "[ESC] to Exit"}},
};

}  // namespace

KEP_STATUS QelEditPhyRegister(KEP_ADAPTER_HANDLE Handle) { return _QelRunRegisterEditor(Handle, &kPhyEditor); }
KEP_STATUS QelEditSidebandRegister(KEP_ADAPTER_HANDLE Handle)
{
    return _QelRunRegisterEditor(Handle, &kSidebandEditor);
}
KEP_STATUS QelEditMphyRegister(KEP_ADAPTER_HANDLE Handle) { return _QelRunRegisterEditor(Handle, &kMphyEditor); }
KEP_STATUS QelEditAnalogRegister(KEP_ADAPTER_HANDLE Handle) { return _QelRunRegisterEditor(Handle, &kAnalogEditor); }
KEP_STATUS QelEditI2cRegister(KEP_ADAPTER_HANDLE Handle) { return _QelRunRegisterEditor(Handle, &kI2cEditor); }
