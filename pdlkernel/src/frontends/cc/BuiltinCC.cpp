// Registers the CC automate in the kernel library.
#include "frontends/cc/QuorbCC.h"
#include "kernel/include/QzLanguages.h"

namespace {
const int kRegistered = qzRegisterAutomate(qz::kCc, createQuorbCC);
}
