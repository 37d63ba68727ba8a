// Registers the CC automate in the kernel library.
#include "QuorbCC.h"

namespace {
const int kRegistered = qzRegisterAutomate(7, createQuorbCC);
}
