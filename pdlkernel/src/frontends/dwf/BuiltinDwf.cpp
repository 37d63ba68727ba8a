// The DWF automate the kernel library brings itself; a host may still replace it.
#include "QuorbDWF.h"

namespace {
const int kRegistered = qzRegisterAutomate(28, createQuorbDWFInKernel);
}
