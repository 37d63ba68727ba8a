// Registers the HP-GL automate in the kernel library.
#include "QuorbHP.h"

namespace {
const int kRegistered = qzRegisterAutomate(2, createQuorbHP);
}
