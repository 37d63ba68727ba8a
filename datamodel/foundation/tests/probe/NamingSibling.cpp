// A sibling library that the naming probe loads by module id.
#include "plat/WinTypes.h"

extern "C" QEL_EXPORT int Sibling_Answer()
{
    return 42;
}
