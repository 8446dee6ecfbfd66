// Opening and closing the file of an XML report.
#include "vud_xml_report_file.h"

#include "kephost.h"
#include "kepos_file.h"
#include "vud_log.h"
#include "vud_status.h"

uint32_t _VudOpenXmlReport(const char *Path, const char *OpenError, VUD_XML_REPORT_FILE *Report)
{
    Report->Named = Path != nullptr && Path[0] != '\0';
    Report->Path = Path;
    Report->File = Report->Named ? KepOpenFile(Path, "w") : stdout;
    if (Report->File == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, OpenError, Path);
        return VUD_RESULTANT_FILE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudCloseXmlReport(VUD_XML_REPORT_FILE *Report, const char *CloseError, uint32_t Status)
{
    if (!Report->Named) {
        std::fflush(Report->File);
        return Status;
    }
    bool failed = std::ferror(Report->File) != 0;
    if (KepCloseFile(Report->File) != 0 || failed) {
        VudLogMessage(VUD_LOG_ERROR, "%s", CloseError);
        if (KepRemoveFile(Report->Path) != 0) {
            VudDebugPrint("KepRemoveFile error\n");
        }
        return VUD_RESULTANT_FILE_ERROR;
    }
    return Status;
}
