// Drawing a register table: every value read again, the controls set up
// for the table's kind, the window, the PHY panel of PHY tables, the rows
// and the help line.
#include <cstdio>

#include "device_priv_i.h"
#include "kepmodule.h"
#include "kepregister.h"
#include "qelhelper_i.h"
#include "qelhotkey_i.h"
#include "qelregtable_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace {

constexpr uint32_t kPhyRight = 58;
constexpr uint32_t kRight = 79;
constexpr uint32_t kBottom = 23;
constexpr uint32_t kHelpRow = 22;
constexpr uint32_t kHelpColumn = 2;
constexpr uint32_t kPanelColumn = 33;
constexpr uint32_t kNoPhy = 0xFFFFFFFFu;
// A PHY that needs its page register cleared before its identity reads.
constexpr uint32_t kPagedIdentityPhy = 0x02A80380u;
constexpr uint32_t kPageRegister = 31;
constexpr uint32_t kFortyGigabitModule = 5;
constexpr uint32_t kPorts = 4;

struct KindHandlers {
    uint32_t Kind;
    QEL_CONTROL_HANDLER Commit;
    QEL_CONTROL_HANDLER Edit;
    const char *OffsetFormat;
};

const KindHandlers kHandlers[] = {
    {QEL_REGISTER_MAC, _QelCommitMacValue, _QelEditMacValue, "0x%05X"},
    {QEL_REGISTER_PHY, _QelCommitPhyValue, _QelEditPhyValue, "0x%04X"},
    {QEL_REGISTER_MPHY, _QelCommitMphyValue, _QelEditMphyValue, "0x%08X"},
    {QEL_REGISTER_PCI, _QelCommitPciValue, _QelEditPciValue, "0x%05X"},
    {QEL_REGISTER_ANALOG, _QelCommitAnalogValue, _QelEditAnalogValue, "0x%05X"},
    {QEL_REGISTER_AUX, _QelCommitAuxValue, _QelEditAuxValue, "0x%05X"},
    {QEL_REGISTER_EEPROM, _QelCommitEepromValue, _QelEditEepromValue, "0x%05X"},
    {QEL_REGISTER_PCI_EXPRESS, _QelCommitPciExValue, _QelEditPciExValue, "0x%05X"},
    {QEL_REGISTER_MIXED, _QelCommitMixedValue, _QelEditMixedValue, "0x%05X"},
    {QEL_REGISTER_MAC_SHORT, _QelCommitMacShortValue, _QelEditMacValue, "0x%04X"},
    {QEL_REGISTER_SIDEBAND, _QelCommitSidebandValue, _QelEditSidebandValue, "0x%08X"},
};

const KindHandlers *HandlersOf(uint32_t Kind)
{
    for (const KindHandlers &row : kHandlers) {
        if (row.Kind == Kind) {
            return &row;
        }
    }
    return nullptr;
}

bool IsShownMixedKind(uint32_t Kind)
{
    return Kind <= QEL_REGISTER_ANALOG || (Kind >= QEL_REGISTER_AUX && Kind <= QEL_REGISTER_PCI_EXPRESS) ||
           Kind == QEL_REGISTER_MAC_SHORT || Kind == QEL_REGISTER_SIDEBAND;
}

struct PhyVendor {
    uint16_t Id;
    const char *Name;
    bool Revision;  // the firmware version's third word shown as the PHY revision
};

const PhyVendor kVendors[] = {
    {0x0013, "Tarvo", false},     {0x004D, "Qeb", true},       {0x00A1, "Tamsker", true},
    {0x0141, "Marvell", false},   {0x0154, "Broadcom", false}, {0x02A8, "Broadcom", false},
    {0x0342, "Cortina", true},    {0x03A1, "Aquantia", true},  {0x67C9, "PMC-Sierra", false},
};

uint32_t AddressCount(const KEP_ADAPTER_STRUCTURE *Record) { return Record->ApiState.ExternalPhy.PhyAddressesFilled; }

void PrintPhyPanel(QEL_REGISTER_TABLE *Table)
{
    KEP_ADAPTER_HANDLE handle = Table->Handle;
    (void)QelPrintAt(2, 3, "[PHY Registers]");
    (void)QelPrintAt(2, kPanelColumn, "[PHY Details]");
    uint32_t address = KepGetPhyAddress(handle);
    if (address == kNoPhy) {
        (void)QelPrintAt(4, kPanelColumn, "No PHY Found");
    } else {
        uint32_t id = 0;
        (void)KepGetPhyId(handle, &id);
        if (id == kPagedIdentityPhy) {
            (void)KepWritePhyRegister16(handle, kPageRegister, 0);
        }
        (void)QelPrintAt(4, kPanelColumn, "PHY Address:  0x%08X", address);
        (void)QelPrintAt(5, kPanelColumn, "PHY OUI:      0x%06X", id >> 10);
        (void)QelPrintAt(6, kPanelColumn, "PHY Model:    0x%02X", (id >> 4) & 0x3Fu);
        (void)QelPrintAt(7, kPanelColumn, "PHY Revision: 0x%01X", id & 0xFu);
        uint16_t vendor = 0;
        (void)KepGetPhyVendorId(handle, &vendor);
        const PhyVendor *known = nullptr;
        for (const PhyVendor &row : kVendors) {
            known = row.Id == vendor ? &row : known;
        }
        if (known == nullptr) {
            (void)QelPrintAt(8, kPanelColumn, "PHY Vendor:   Other %04x", vendor);
        } else {
            (void)QelPrintAt(8, kPanelColumn, "PHY Vendor:   %s", known->Name);
            if (known->Revision) {
                uint16_t version[8] = {};
                if (KepGetPhyFirmwareVersion(handle, version) == KEP_SUCCESS) {
                    (void)QelPrintAt(9, kPanelColumn, "PHY Rev:      %04x", version[2]);
                }
            }
        }
        (void)QelPrintAt(10, kPanelColumn, "PHY Page:     0x%X", *QelRememberedPhyPage());
    }
    (void)QelPrintAt(21, 2, "[F7] Set PHY Page  [F8] Set Phy Address [F9] Set Offset");
    KEP_DEVICE_LOCATION location = {};
    if (KepIsAdapterHandleValid(handle)) {
        const KEP_ADAPTER_STRUCTURE *record = _KepGetAdapterStructure(handle);
        location = record->DeviceLocation;
        if (KepIsDeviceSupportedByModule(&location, kFortyGigabitModule) && AddressCount(record) != 0) {
            (void)QelPrintAt(12, kPanelColumn, "Available PHY Addresses:");
            for (uint32_t port = 0; port < kPorts; port++) {
                (void)QelPrintAt(13 + port, kPanelColumn, "Port%u:        0x%08X", port,
                                 record->ApiState.ExternalPhy.PhyAddresses[port]);
            }
        }
    }
}

// Reads every row's value into its control; 1 at a mixed row of a kind no
// table shows.
KEP_STATUS ReadValues(QEL_REGISTER_TABLE *Table)
{
    for (QEL_REGISTER_ROW_NODE *node = Table->First; node != nullptr; node = node->Next) {
        uint32_t kind = Table->Kind == QEL_REGISTER_MIXED ? node->Target.Kind : Table->Kind;
        if (Table->Kind == QEL_REGISTER_MIXED && !IsShownMixedKind(kind)) {
            return KEP_INVALID_PARAMETER;
        }
        uint32_t page = Table->Kind == QEL_REGISTER_MIXED ? node->Target.Page : _QelRememberedPageOf(kind);
        uint32_t offset = node->Offset + *QelPhyOffsetBase();
        uint64_t value = 0;
        (void)_QelReadRegister(Table->Handle, kind, offset, page, &value);
        uint32_t width = node->Value.Width;
        std::snprintf(node->Value.Text, sizeof node->Value.Text, "%0*llX", static_cast<int>(width),
                      static_cast<unsigned long long>(QelGetBitField(value, node->Target.FieldStart,
                                                                     node->Target.FieldLength)));
        node->Value.Phase = offset;
        node->Value.TextChanged = 0;
    }
    return KEP_SUCCESS;
}

// The row of the other column at the same position, or null.
QEL_REGISTER_ROW_NODE *Across(QEL_REGISTER_TABLE *Table, uint32_t Index, uint32_t Half)
{
    uint32_t other = Index < Half ? Index + Half : Index - Half;
    QEL_REGISTER_ROW_NODE *node = Table->First;
    for (uint32_t i = 0; node != nullptr && i < other; i++) {
        node = node->Next;
    }
    return node;
}

void SetupControls(QEL_REGISTER_TABLE *Table)
{
    const KindHandlers *handlers = HandlersOf(Table->Kind);
    QEL_REGISTER_ROW_NODE *last = Table->First;
    while (last != nullptr && last->Next != nullptr) {
        last = last->Next;
    }
    uint32_t half = Table->Columns == 2 ? (Table->RowCount + 1) / 2 : Table->RowCount;
    uint32_t index = 0;
    for (QEL_REGISTER_ROW_NODE *node = Table->First; node != nullptr; node = node->Next, index++) {
        QEL_CONTROL &control = node->Value;
        control.Escape = _QelPostExit;
        control.Key = _QelPostFunctionKey;
        control.NormalForeground = QelGetColorScheme()->HotLetterForeground;
        control.UserData = Table->Handle;
        control.Spare = &node->Target;
        control.Up = control.Down = control.Left = control.Right = &control;
        if (Table->KeyMode != 0 || handlers == nullptr) {
            continue;
        }
        control.Down = node->Next != nullptr ? &node->Next->Value : &Table->First->Value;
        control.Up = node->Previous != nullptr ? &node->Previous->Value : &last->Value;
        if (Table->Columns == 2) {
            QEL_REGISTER_ROW_NODE *across = Across(Table, index, half);
            if (across != nullptr) {
                control.Left = control.Right = &across->Value;
            }
        }
        control.Leave = handlers->Commit;
        control.Select = handlers->Edit;
    }
}

}  // namespace

KEP_STATUS _QelDrawRegisterTable(QEL_REGISTER_TABLE *Table)
{
    if (ReadValues(Table) != KEP_SUCCESS) {
        return KEP_INVALID_PARAMETER;
    }
    SetupControls(Table);
    (void)QelResetScreen();
    QEL_WINDOW window = {};
    window.Bottom = kBottom;
    window.Right = static_cast<uint8_t>(Table->Kind == QEL_REGISTER_PHY ? kPhyRight : kRight);
    window.UseScheme = 1;
    window.Title = Table->Title;
    (void)QelDrawWindow(&window);
    const QEL_COLOR_SCHEME *scheme = QelGetColorScheme();
    (void)QelSetForegroundColor(scheme->WindowForeground);
    (void)QelSetBackgroundColor(scheme->WindowBackground);
    if (Table->Kind == QEL_REGISTER_PHY) {
        PrintPhyPanel(Table);
    }
    const KindHandlers *handlers = HandlersOf(Table->Kind);
    const char *offsetFormat = handlers != nullptr ? handlers->OffsetFormat : "0x%05X";
    uint32_t index = 0;
    for (QEL_REGISTER_ROW_NODE *node = Table->First; node != nullptr; node = node->Next, index++) {
        char name[QEL_REGISTER_NAME_SIZE];
        _QelFormatRowName(node->Name, index, name, sizeof name);
        if (node->NameShown != 0) {
            (void)QelPrintAt(node->NameRow, node->NameColumn, "%s", name);
        }
        if (node->OffsetShown != 0) {
            uint32_t offset = Table->Kind == QEL_REGISTER_MAC_SHORT ? node->Offset & 0x7FFFFFFFu : node->Offset;
            char text[16];
            std::snprintf(text, sizeof text, offsetFormat, offset);
            (void)QelPrintAt(node->OffsetRow, node->OffsetColumn, "%s", text);
        }
        (void)_QelCallDrawHandler(&node->Value);
    }
    if (Table->Button != nullptr) {
        (void)QelPrintAt(kHelpRow, kHelpColumn, "[F3] Dump to File  [F5] Refresh Screen  %s %s [ESC] Exit",
                         Table->Button->Label, Table->Button->Description);
    } else {
        (void)QelPrintAt(kHelpRow, kHelpColumn, "%s", "[F3] Dump to File  [F5] Refresh Screen  [ESC] Exit");
    }
    if (Table->KeyMode == 0 && Table->First != nullptr) {
        QelClearScreenEvent();
        (void)Table->First->Value.Run(&Table->First->Value);
    }
    return KEP_SUCCESS;
}
