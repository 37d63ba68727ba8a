#include "top/Top.h"
#include "shared/Common.h"
