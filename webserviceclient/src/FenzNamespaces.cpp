// The generated layer's default namespace table (the three bindings carry identical copies).
#pragma GCC visibility push(default)
#include "SystemBinding.nsmap"
#pragma GCC visibility pop
