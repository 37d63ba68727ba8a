#include "low/Low.h"

#include <vector>

#include "high/High.h"
