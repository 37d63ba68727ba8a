// Edit, list box, combo box, scroll bar, trackbar and up-down controls.
#include "ControlSupport.h"

namespace plat::win {

void RegisterMoreClasses()
{
}

} // namespace plat::win
