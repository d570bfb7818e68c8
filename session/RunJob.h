#pragma once

#include "RunDriver.h"
#include "ServiceAddresses.h"
#include "SourceTable.h"

// Everything a run takes with it, fixed where it is started, so that nothing it reads
// changes under it: the source, its services' settings and keys, the request, and the
// number its record files count on from.
struct RunJob {
    const pelmora::SourceRow* source = nullptr;
    pelmora::ServiceAddresses services;
    pelmora::RunRequest request;
    int runSerial = 0;

    // The fetch loop over host's list, then the conversion pass, with work lists of the
    // run's own; runSerial counts on. What the run does not handle itself is thrown.
    void run(pelmora::RunHost& host, const pelmora::ClientFactory& makeClient);
};
