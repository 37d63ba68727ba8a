// Registers the HP-GL automate in the kernel library.
#include "frontends/hpgl/QuorbHP.h"
#include "kernel/include/QzLanguages.h"

namespace {
const int kRegistered = qzRegisterAutomate(qz::kHp, createQuorbHP);
}
