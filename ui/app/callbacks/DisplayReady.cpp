#include "callbacks/DisplayReady.h"

#include "core/UiLog.h"

void NotifyDisplayReady(const std::function<void()>& openReadyGate)
{
    UiLog::Write(UiLog::kTrace, L"MorvuiDisplayReadyCallback",
        L"Tell the display gateway that ZWK is ready for displaying the dialog. From this point on, it is "
        L"safe to close ZWK, not before.");
    if (openReadyGate)
        openReadyGate();
}
