#include "CallbackTestSupport.h"

#include "UiTestSupport.h"

namespace callback_test {

ui_test::UiFolder& SharedUiFolder()
{
    static ui_test::UiFolder folder(true);
    return folder;
}

} // namespace callback_test
