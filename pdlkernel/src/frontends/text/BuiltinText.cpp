// Registers the text and ASCII automates in the kernel library.
#include "frontends/text/QuorbTextAutomates.h"
#include "kernel/include/QzLanguages.h"

namespace {
const int kText = qzRegisterAutomate(qz::kText, createQuorbText);
const int kAscii = qzRegisterAutomate(qz::kAscii, createQuorbASC);
}
