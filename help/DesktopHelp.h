#pragma once

namespace pelmora::help {

// Whether the desktop names a program that opens compiled help files (.chm). Without
// one, opening the help file through the desktop would show nothing, or the wrong
// program; the program's own help window is shown instead.
bool desktopOpensChm();

} // namespace pelmora::help
