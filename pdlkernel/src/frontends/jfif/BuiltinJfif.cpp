// The JFIF automate the kernel library brings itself; a host may still replace it.
#include "QuorbJFIF.h"

namespace {
const int kRegistered = qzRegisterAutomate(21, createQuorbJFIF);
}
