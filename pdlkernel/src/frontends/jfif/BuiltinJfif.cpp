// The JFIF automate the kernel library brings itself; a host may still replace it.
#include "QuorbJFIF.h"
#include "QzLanguages.h"

namespace {
const int kRegistered = qzRegisterAutomate(qz::kJfif, createQuorbJFIF);
}
