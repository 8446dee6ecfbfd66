// The chipset lane PHY's mode menu: each item runs one mode change and
// reports how it went; the menu comes back on the same item until ESC.
#include "kepregister.h"
#include "qelbox_i.h"
#include "qelregistereditors_i.h"
#include "qelselection_i.h"

namespace {

typedef KEP_STATUS (*ModeChange)(KEP_ADAPTER_HANDLE Handle);

const QEL_MENU_ITEM kItems[] = {
    {'G', " GbE Mode                             ", " Configure mPHY in GbE Mode"},
    {'S', " SAPIS Mode                           ", " Configure mPHY in SAPIS Mode"},
    {'L', " Loopback in SAPIS Mode               ", " Configure mPHY loopback in SAPIS Mode"},
    {0, "End", nullptr},
};
const ModeChange kChanges[] = {KepSetMphyGbeMode, KepSetLanePhyAltMode, KepSetLanePhyAltLoopbackMode};

}  // namespace

KEP_STATUS QelConfigureMphyMode(KEP_ADAPTER_HANDLE Handle)
{
    uint8_t current = 0;
    for (;;) {
        QEL_SELECTION_SCREEN screen;
        uint8_t choice = QEL_MENU_ESCAPED;
        QelCreateMenuScreenAt(&screen, "[mPHY Configuration Menu]", kItems, current, &choice, true);
        if (choice >= sizeof kChanges / sizeof kChanges[0]) {
            return KEP_SUCCESS;
        }
        current = choice;
        if (kChanges[choice](Handle) == KEP_SUCCESS) {
            QelInfoMessage("Mode configured successfully");
        } else {
            QelInfoMessage("Mode configuration failed!");
        }
    }
}
