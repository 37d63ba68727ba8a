// Registers the text and ASCII automates in the kernel library.
#include "QuorbTextAutomates.h"

namespace {
const int kText = qzRegisterAutomate(27, createQuorbText);
const int kAscii = qzRegisterAutomate(11, createQuorbASC);
}
