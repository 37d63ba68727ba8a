// The JFIF automate the kernel library brings itself; a host may still replace it.
#include "frontends/jfif/QuorbJFIF.h"
#include "kernel/include/QzLanguages.h"

namespace {
const int kRegistered = qzRegisterAutomate(qz::kJfif, createQuorbJFIF);
}
