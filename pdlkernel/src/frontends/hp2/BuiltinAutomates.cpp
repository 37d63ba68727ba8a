// The automates the kernel library brings itself; a host may still replace them.
#include "QuorbHP2.h"
#include "QzLanguages.h"

namespace {
const int kRegistered = qzRegisterAutomate(qz::kHp2, createQuorbHP2);
}
