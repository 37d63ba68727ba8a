// The automates the kernel library brings itself; a host may still replace them.
#include "frontends/hp2/QuorbHP2.h"
#include "kernel/include/QzLanguages.h"

namespace {
const int kRegistered = qzRegisterAutomate(qz::kHp2, createQuorbHP2);
}
