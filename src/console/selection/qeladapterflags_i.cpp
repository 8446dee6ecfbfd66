// The process-wide flags of the adapter selection screens.
#include "qeladapterselect_i.h"

namespace {

bool g_AlwaysList = false;
bool g_Substitution = false;
bool g_ConnectionName = false;
bool g_Refresh = false;
bool g_UserExit = false;

}  // namespace

void QelSetAlwaysListAdapters(bool Flag) { g_AlwaysList = Flag; }
void QelSetDeviceIdSubstitution(bool Flag) { g_Substitution = Flag; }
bool _QelIsAlwaysListAdapters(void) { return g_AlwaysList; }
bool _QelIsDeviceIdSubstitution(void) { return g_Substitution; }
bool _QelIsConnectionNameShown(void) { return g_ConnectionName; }
bool _QelIsAdapterListRefresh(void) { return g_Refresh; }
void _QelSetAdapterListRefresh(bool Flag) { g_Refresh = Flag; }
bool _QelIsAdapterSelectionUserExit(void) { return g_UserExit; }
void _QelSetAdapterSelectionUserExit(bool Flag) { g_UserExit = Flag; }

void _QelResetAdapterSelectionForTest(void)
{
    g_AlwaysList = g_Substitution = g_ConnectionName = g_Refresh = g_UserExit = false;
}

// Flips between the interface name and the branding name.
void _QelFlipConnectionNameShown(void) { g_ConnectionName = !g_ConnectionName; }
