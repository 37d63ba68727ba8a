// Stands in for the data-model library in the binding's tests: only its name and folder count.
#include "plat/WinTypes.h"

extern "C" QEL_EXPORT int DataModelPlaceholder()
{
    return 16;
}
