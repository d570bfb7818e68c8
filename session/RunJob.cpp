/*
 * Starts the core's run on a copy of the request that points back at this job's own serial
 * counter.
 */
#include "RunJob.h"

void RunJob::run(pelmora::RunHost& host, const pelmora::ClientFactory& makeClient)
{
    pelmora::RunRequest fixed = request;
    fixed.conversion.runSerial = &runSerial;
    pelmora::WorkList updateWorkList;
    pelmora::WorkList convertWorkList;
    pelmora::runSource(*source, services, host, makeClient, fixed, updateWorkList, convertWorkList);
}
