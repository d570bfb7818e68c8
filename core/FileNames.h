#pragma once

#include <string>
#include <string_view>

namespace pelmora {

// The rules for names the program makes from a ticker or a looked-up company name, on
// top of what the system allows (Platform.h).

// True when name can be a file directly inside a folder: not empty, "." or "..", and
// without a path separator or a character the file system refuses.
bool isPlainFileName(std::string_view name);

// True when a file of this name would be a device here (NUL.txt on Windows), not a file.
bool namesDevice(std::string_view name);

// The file name under which name is written. Where the text before the first "." names
// a device (Windows: CON, NUL, COM1 ...), a "_" follows that text, so the ticker CON
// gets CON_.csv, a file the user can open; everywhere else the name is returned as is.
// A stem that already is a device name with "_" after it gets one more "_", so no two
// names end up in one file.
std::string deviceSafeFileName(std::string_view name);

// The ticker a file name was made from: deviceSafeFileName undone (CON_ gives CON).
std::string tickerOfFileName(std::string_view name);

} // namespace pelmora
