// The generated layer's default namespace table (the three bindings carry identical copies).
#include "SystemBinding.nsmap"
