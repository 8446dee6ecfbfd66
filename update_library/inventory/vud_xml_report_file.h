// The file an XML report goes to: a named file, or standard output for an
// empty or missing name.
#pragma once

#include <cstdint>
#include <cstdio>

typedef struct {
    FILE *File;
    bool Named;  // a file of its own, closed at the end
    const char *Path;  // the named file's path, removed when it could not be written whole
} VUD_XML_REPORT_FILE;

// Opens the report; 4 after the error line OpenError (a format with the
// path) when the named file cannot be opened.
[[nodiscard]] uint32_t _VudOpenXmlReport(const char *Path, const char *OpenError, VUD_XML_REPORT_FILE *Report);
// Closes a named report (standard output is only flushed); 4 after the
// error line CloseError when a write or the close failed (a full disk), and
// the incomplete file is removed, so no truncated report is left behind;
// else Status.
[[nodiscard]] uint32_t _VudCloseXmlReport(VUD_XML_REPORT_FILE *Report, const char *CloseError, uint32_t Status);
