// The test reset of the whole update library.
#include "vud_layer_reset.h"

#include "vud_backup.h"
#include "vud_config_file.h"
#include "vud_device_list.h"
#include "vud_device_runflags.h"
#include "vud_device_update.h"
#include "vud_image_cache.h"
#include "vud_log.h"
#include "vud_markup.h"
#include "vud_path.h"
#include "vud_phy_nvm.h"
#include "vud_scanner.h"

// Runs the modules' own resets one after another, with no status returned, so that one test's
// settings do not carry into the next.
void VudResetLayerStateForTest(void)
{
    _VudResetRunFlagsStateForTest();
    _VudResetLogStateForTest();
    _VudResetScanner();
    _VudSetCommentMarker(nullptr);
    _VudResetMarkupStateForTest();
    _VudResetArchivePathStateForTest();
    _VudResetConfigFileStateForTest();
    _VudResetDeviceListStateForTest();
    _VudResetUpdateStateForTest();
    _VudResetPhyNvmStateForTest();
    _VudResetBackupSetStateForTest();
    // Drops only file bytes nobody holds, so an image handle still open at this point can keep its
    // bytes in the cache.
    VudReleaseImageFileCache();
}
