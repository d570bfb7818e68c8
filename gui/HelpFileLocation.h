#pragma once

#include <QString>

// The help file Pelmora2Help.chm: beside the program (a build folder, the Windows
// layout), else in the installed data folder next to the program's bin folder
// (<prefix>/share/pelmora). When neither has it, the place beside the program, so that
// what F1 reports names a place the user knows.
QString helpFileFor(const QString& programDir);
