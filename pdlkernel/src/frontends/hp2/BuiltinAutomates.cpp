// The automates the kernel library brings itself; a host may still replace them.
#include "QuorbHP2.h"

namespace {
const int kRegistered = qzRegisterAutomate(0, createQuorbHP2);
}
