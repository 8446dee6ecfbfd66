// The version pass of the NVM map mode readers.
#include "vud_nvm_version_pass.h"

#include "vud_log.h"

uint32_t _VudRunNvmMapVersionPass(FILE *File, VUD_MARKUP *Top, void (*Reset)(VUD_MARKUP *Top), uint32_t Failure)
{
    _VudVersionPass(true, 1);
    _VudSetFileVersion(0, 0, 0);
    _VudClearMarkupFlags(Top);
    uint32_t status = _VudParseMarkupFile(File, Top, VUD_MARKUP_MODE_NVM_MAP);
    uint32_t major = 0;
    _VudGetFileVersion(&major, nullptr, nullptr);
    if (major == 0) {
        VudLogMessage(VUD_LOG_ERROR, "Cannot find markup 'EEPROM MAP FILE VERSION' with correct format.\n");
        status = Failure;
    }
    _VudVersionPass(true, 0);
    Reset(Top);
    if (std::fseek(File, 0, SEEK_SET) != 0) {
        return Failure;
    }
    return status;
}
