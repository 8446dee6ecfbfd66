// Outside text written into the XML files: the one escaping routine every
// XML writer uses for branding names, PBA texts, interface names, paths,
// versions and VPD values, so that every file stays well-formed whatever a
// device, a file or the configuration holds.
#pragma once

#include <cstddef>
#include <string>

// The text as XML character data or attribute value: '&', '<', '>', '"' and
// '\'' become their entity references, tab, line feed and carriage return
// their character references. A text that XML 1.0 cannot carry (another
// control byte, or bytes that are not UTF-8) is refused: the result is empty
// and a debug line names the refusal. A null text gives "".
std::string _VudXmlEscape(const char *Text);
