#include "fenzsoap/FenzLimits.h"

#include "stdsoap2.h"

// The generated layer's default namespace table (the three bindings carry identical copies). It
// lives here so that every program that sets up a context links it; the runtime library reads it
// by name.
#pragma GCC visibility push(default)
#include "SystemBinding.nsmap"
#pragma GCC visibility pop

namespace fenzsoap {

void ApplyLimits(struct soap* soap)
{
    soap->recv_maxlength = kRecvMaxLength;
    soap->maxlevel = kMaxLevel;
}

} // namespace fenzsoap
