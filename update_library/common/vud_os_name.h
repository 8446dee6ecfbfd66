// The name of the operating system the access layer reports.
#pragma once

// "Unknown" for a code without a name. Never null.
const char *VudGetOsName(void);
