// The DWF automate the kernel library brings itself; a host may still replace it.
#include "frontends/dwf/QuorbDWF.h"
#include "kernel/include/QzLanguages.h"

namespace {
const int kRegistered = qzRegisterAutomate(qz::kDwf, createQuorbDWFInKernel);
}
