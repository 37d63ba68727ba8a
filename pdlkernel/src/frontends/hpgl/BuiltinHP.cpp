// Registers the HP-GL automate in the kernel library.
#include "QuorbHP.h"
#include "QzLanguages.h"

namespace {
const int kRegistered = qzRegisterAutomate(qz::kHp, createQuorbHP);
}
