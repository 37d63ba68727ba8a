#include "fenzsoap/FenzLimits.h"

#include "stdsoap2.h"

namespace fenzsoap {

void ApplyLimits(struct soap* soap)
{
    soap->recv_maxlength = kRecvMaxLength;
    soap->maxlevel = kMaxLevel;
}

} // namespace fenzsoap
