#pragma once

#include "FetchLoop.h"

#include <QStringList>

#include <cstdio>

// Whether the program's arguments ask for the command line rather than the window.
bool wantsCommandLine(int argc, char** argv);

// Runs the command line: a download without a window, or --help or --version. Returns
// the exit status: 0 when every ticker was saved, 1 when some were and some were not,
// 2 for bad usage or a run that could not start, 3 when nothing was saved.
int runCommandLine(const QStringList& arguments, const pelmora::ClientFactory& makeClient, std::FILE* out,
                   std::FILE* err);
