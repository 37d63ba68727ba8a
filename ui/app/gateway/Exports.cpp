// The exports of qelkpx2ui: GetClass here, GetColorFromResource from the toolkit's skin table.
#include <new>

#include "gateway/CMorvui.h"

extern "C" __attribute__((visibility("default"))) IMorvui* GetClass()
{
    try {
        return new CMorvui();
    } catch (...) {
        return nullptr;
    }
}
