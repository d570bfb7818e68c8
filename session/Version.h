#pragma once

#include <QString>

// The program's version as the build gives it, such as "2.8.4".
QString programVersion();

// The name the program goes by where the system shows one (error boxes, the process):
// "Pelmora v" with the major and minor version.
QString programName();
