// Registers the CC automate in the kernel library.
#include "QuorbCC.h"
#include "QzLanguages.h"

namespace {
const int kRegistered = qzRegisterAutomate(qz::kCc, createQuorbCC);
}
