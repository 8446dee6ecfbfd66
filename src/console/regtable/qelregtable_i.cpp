// The register table screen's loop and its entry points.
#include <cstdio>
#include <cstring>

#include "kepmodule.h"
#include "kepoffload.h"
#include "kepos_memory.h"
#include "qelbox_i.h"
#include "qelhelper_i.h"
#include "qelregtable_i.h"
#include "qelscreen_i.h"

namespace {

constexpr uint32_t kNoTable = 3;
constexpr uint32_t kNoModule = 0xFFFFFFFFu;
constexpr uint32_t kOneGigabitModule = 0;
constexpr uint32_t kTenGigabitModule = 3;
constexpr uint32_t kFortyGigabitModule = 5;
constexpr uint32_t kMphyRows = 6;

struct KeyEvent {
    uint8_t Code;
    uint16_t Event;
};

const KeyEvent kKeyEvents[] = {
    {QEL_KEY_F1 + 2, QEL_TABLE_EVENT_F3}, {QEL_KEY_F1 + 4, QEL_TABLE_EVENT_F5}, {QEL_KEY_F1 + 6, QEL_TABLE_EVENT_F7},
    {QEL_KEY_F1 + 7, QEL_TABLE_EVENT_F8}, {QEL_KEY_F1 + 8, QEL_TABLE_EVENT_F9},
};

// Key mode: the event of the next key that has one.
void ReadKeyEvent(const QEL_REGISTER_TABLE *Table)
{
    for (;;) {
        QEL_KEY key = {0, 0};
        if (QelGetKey(&key) != KEP_SUCCESS) {
            continue;
        }
        if (key.Plain == 0 && key.Code == QEL_KEY_ESCAPE) {
            QelSetScreenEvent(QEL_EVENT_EXIT_EDITOR);
            return;
        }
        if (key.Plain == 0) {
            for (const KeyEvent &entry : kKeyEvents) {
                if (entry.Code == key.Code) {
                    QelSetScreenEvent(entry.Event);
                    return;
                }
            }
        } else if (Table->Button != nullptr && QelToUpper(static_cast<char>(key.Code)) ==
                                                   QelToUpper(static_cast<char>(Table->Button->FirstWord))) {
            QelSetScreenEvent(static_cast<uint16_t>(Table->Button->SecondWord));
            return;
        }
    }
}

uint32_t AskHex(const char *Prompt, uint32_t Current)
{
    char current[16];
    std::snprintf(current, sizeof current, "%X", Current);
    const char *answer = QelInputBox(Prompt, current, true, QEL_BOX_STYLE_SCHEME);
    return answer == nullptr || answer[0] == '\0' ? 0 : static_cast<uint32_t>(QelHexStringToValue(answer));
}

// Acts on a PHY table's own keys; true when the event was one of them.
bool PhyKey(QEL_REGISTER_TABLE *Table, uint16_t Event)
{
    if (Table->Kind != QEL_REGISTER_PHY) {
        return false;
    }
    if (Event == QEL_TABLE_EVENT_F7) {
        *QelRememberedPhyPage() = _QelAskPhyPage(*QelRememberedPhyPage());
        return true;
    }
    if (Event == QEL_TABLE_EVENT_F8) {
        uint32_t module = Table->ModuleId;
        if (module != kOneGigabitModule && module != kTenGigabitModule && module != kFortyGigabitModule) {
            QelInfoMessage("Not Supported by this adapter");
            return true;
        }
        *QelRememberedPhyAddress() = _QelAskPhyAddress(*QelRememberedPhyAddress());
        (void)KepSetPhyAddress(Table->Handle, *QelRememberedPhyAddress());
        return true;
    }
    if (Event == QEL_TABLE_EVENT_F9) {
        if (Table->ModuleId != kFortyGigabitModule) {
            QelInfoMessage("Not Supported by this adapter");
            return true;
        }
        *QelPhyOffsetBase() = _QelAskPhyOffset(*QelPhyOffsetBase());
        return true;
    }
    return false;
}

KEP_STATUS WithKind(KEP_ADAPTER_HANDLE Handle, QEL_REGISTER_ROW *Rows, uint32_t Count, const char *Title,
                    uint32_t Kind, bool KeyMode)
{
    if (Rows == nullptr || Title == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    for (uint32_t i = 0; i < Count; i++) {
        Rows[i].Kind = Kind;
        Rows[i].Page = Kind == QEL_REGISTER_MAC ? 0 : Rows[i].Page;
    }
    return QelShowRegisterTable(Handle, Rows, Count, Title, Kind, nullptr, KeyMode);
}

KEP_STATUS PhyList(KEP_ADAPTER_HANDLE Handle, const uint32_t *Offsets, uint32_t Count, const char *Title, bool KeyMode)
{
    if (Offsets == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *rows = static_cast<QEL_REGISTER_ROW *>(KEP_ALLOCATE(sizeof(QEL_REGISTER_ROW) * (Count == 0 ? 1 : Count)));
    if (rows == nullptr) {
        return QEL_STATUS_ALLOCATION_FAILED;
    }
    for (uint32_t i = 0; i < Count; i++) {
        rows[i].Offset = Offsets[i];
        rows[i].Kind = QEL_REGISTER_PHY;
    }
    *QelRememberedPhyPage() = KepGetAdapterModuleId(Handle) == kTenGigabitModule ? 1 : 0;
    KEP_STATUS status = QelShowRegisterTable(Handle, rows, Count, Title, QEL_REGISTER_PHY, nullptr, KeyMode);
    KEP_FREE(rows);
    return status;
}

}  // namespace

uint32_t _QelAskPhyPage(uint32_t Current) { return AskHex("Enter PHY Page in Hexadecimal", Current); }
uint32_t _QelAskPhyAddress(uint32_t Current) { return AskHex("Enter PHY Address in Hexadecimal", Current); }
uint32_t _QelAskPhyOffset(uint32_t Current) { return AskHex("Enter PHY Register Offset in Hexadecimal", Current); }

KEP_STATUS QelShowRegisterTable(KEP_ADAPTER_HANDLE Handle, QEL_REGISTER_ROW *Rows, uint32_t Count, const char *Title,
                                uint32_t Kind, QEL_USER_BUTTON *Button, bool KeyMode)
{
    QelClearScreenEvent();
    KEP_DEVICE_LOCATION location = {};
    uint32_t module = KepGetAdapterLocation(Handle, &location) == KEP_SUCCESS
                          ? KepGetModuleIdFromDeviceLocation(&location)
                          : kNoModule;
    QEL_REGISTER_TABLE *table = _QelCreateRegisterTable(Handle, Kind, Title);
    if (table == nullptr) {
        return kNoTable;
    }
    table->ModuleId = module;
    table->Button = Button;
    table->KeyMode = KeyMode ? 1 : 0;
    for (uint32_t i = 0; i < Count; i++) {
        if (_QelAddRegisterRow(table, &Rows[i]) != KEP_SUCCESS) {
            (void)QelFreeRegisterTable(table);
            return kNoTable;
        }
    }
    KEP_STATUS status = _QelLayoutRegisterTable(table, 0);
    while (status == KEP_SUCCESS) {
        if (_QelDrawRegisterTable(table) != KEP_SUCCESS) {
            status = KEP_INVALID_PARAMETER;
            break;
        }
        if (table->KeyMode != 0) {
            ReadKeyEvent(table);
        }
        uint16_t event = QelGetScreenEvent();
        QelClearScreenEvent();
        if (event == QEL_EVENT_EXIT_EDITOR) {
            break;
        }
        if (event == QEL_TABLE_EVENT_F3) {
            _QelDumpRegisterTable(table);
        } else if (Button != nullptr && event == Button->SecondWord) {
            if (Button->Handler != nullptr) {
                Button->Handler(Button);
            }
            if (Button->Done != 0) {
                break;
            }
        } else {
            (void)PhyKey(table, event);
        }
    }
    (void)QelFreeRegisterTable(table);
    return status;
}

KEP_STATUS QelShowMixedRegisterTable(KEP_ADAPTER_HANDLE Handle, QEL_REGISTER_ROW *Rows, uint32_t Count,
                                     QEL_USER_BUTTON *Button, const char *Title)
{
    return QelShowRegisterTable(Handle, Rows, Count, Title, QEL_REGISTER_MIXED, Button, false);
}
KEP_STATUS QelShowMacRegisterTable(KEP_ADAPTER_HANDLE Handle, QEL_REGISTER_ROW *Rows, uint32_t Count, const char *Title)
{
    return WithKind(Handle, Rows, Count, Title, QEL_REGISTER_MAC, false);
}
KEP_STATUS QelShowMacRegisterTableShort(KEP_ADAPTER_HANDLE Handle, QEL_REGISTER_ROW *Rows, uint32_t Count,
                                        const char *Title)
{
    return WithKind(Handle, Rows, Count, Title, QEL_REGISTER_MAC_SHORT, false);
}
KEP_STATUS QelShowAuxRegisterTable(KEP_ADAPTER_HANDLE Handle, QEL_REGISTER_ROW *Rows, uint32_t Count, const char *Title)
{
    return WithKind(Handle, Rows, Count, Title == nullptr ? "" : Title, QEL_REGISTER_AUX, false);
}
KEP_STATUS QelShowMacRegisterTableKeys(KEP_ADAPTER_HANDLE Handle, QEL_REGISTER_ROW *Rows, uint32_t Count,
                                       const char *Title)
{
    return WithKind(Handle, Rows, Count, Title == nullptr ? "" : Title, QEL_REGISTER_MAC, true);
}
KEP_STATUS QelShowAuxRegisterTableKeys(KEP_ADAPTER_HANDLE Handle, QEL_REGISTER_ROW *Rows, uint32_t Count,
                                       const char *Title)
{
    return WithKind(Handle, Rows, Count, Title == nullptr ? "" : Title, QEL_REGISTER_AUX, true);
}
KEP_STATUS QelShowPhyRegisterList(KEP_ADAPTER_HANDLE Handle, const uint32_t *Offsets, uint32_t Count, const char *Title)
{
    return PhyList(Handle, Offsets, Count, Title, false);
}
KEP_STATUS QelShowPhyRegisterListKeys(KEP_ADAPTER_HANDLE Handle, const uint32_t *Offsets, uint32_t Count,
                                      const char *Title)
{
    return PhyList(Handle, Offsets, Count, Title, true);
}

KEP_STATUS QelShowMphyControlBits(KEP_ADAPTER_HANDLE Handle, void *, uint32_t Count, const char *Title)
{
    if (Count != kMphyRows) {
        return KEP_INVALID_PARAMETER;
    }
    QEL_REGISTER_ROW rows[kMphyRows] = {
        {0x24, 0, 28, 1, {}, QEL_REGISTER_MAC, "GBE_MPHY_ADDR_CTRL.set_pll_enable"},
        {0xE0C, 0, 0, 1, {}, QEL_REGISTER_MAC, "GBE_MPHY_STAT.pll_locked"},
        {0x24, 0, 18, 2, {}, QEL_REGISTER_MAC, "GBE_MPHY_ADDR_CTLR.resp_stat"},
        {0x24, 0, 16, 1, {}, QEL_REGISTER_MAC, "GBE_MPHY_ADDR_CTLR.busy"},
        {0x24, 0, 0, 16, {}, QEL_REGISTER_MAC, "GBE_MPHY_ADDR_CTLR.addr"},
        {0xE10, 0, 0, 32, {}, QEL_REGISTER_MAC, "GBE_MPHY_DATA"},
    };
    return QelShowRegisterTable(Handle, rows, Count, Title == nullptr ? "" : Title, QEL_REGISTER_MAC, nullptr, false);
}
