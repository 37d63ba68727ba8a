// A test may include a higher layer's header.
#include "high/High.h"
#include "low/Low.h"
