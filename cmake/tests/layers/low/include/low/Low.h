#pragma once
// A low layer's header: it includes its own layer only.
#include "low/Other.h"
