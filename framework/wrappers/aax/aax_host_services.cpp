/*
 * Keeps the host's services in one atomic pointer; Assert loads it once, so a Set(nullptr)
 * meanwhile cannot null the pointer between test and call.
 */
#include "framework/wrappers/aax/aax_host_services.h"

#include <atomic>

namespace ostrilon {

namespace {

std::atomic<AAX_IHostServices*> gHostServices{nullptr};

} // namespace

void AAX_CHostServices::Set(AAX_IHostServices* host)
{
  gHostServices.store(host);
}

void AAX_CHostServices::Assert(const char* file, int32_t line, const char* note)
{
  if (AAX_IHostServices* host = gHostServices.load())
    host->HandleAssertFailure(file, line, note);
}

} // namespace ostrilon
