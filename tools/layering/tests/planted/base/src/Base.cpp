#include "base/Base.h"
#include "top/Top.h"
#include <vector>
#include "elsewhere/Unknown.h"
