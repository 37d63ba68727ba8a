#pragma once
// The application object of the device-settings library: it opens no window and handles no
// message; its start-up runs the base start-up and reports success.
#include "plat/mfc/AfxWinApp.h"

namespace dsui {

class CDeviceSettingsUiApp : public plat::mfc::CWinApp {
public:
    CDeviceSettingsUiApp() : CWinApp(L"qelkpx2dsui") { }
    plat::BOOL InitInstance() override
    {
        CWinApp::InitInstance();
        return plat::TRUE_;
    }
};

// The library's one application object, started when the library was loaded.
CDeviceSettingsUiApp& TheApp();

} // namespace dsui
