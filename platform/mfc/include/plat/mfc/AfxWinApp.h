#pragma once
// The application object of a module of the class library: one static object per executable or
// shared library. The module's start-up (ModuleStartup, a static defined right after the object,
// so the loader runs it once the object exists) calls InitInstance once when the module is
// loaded; the object keeps whether it succeeded.
#include "plat/mfc/Afx.h"

namespace plat::mfc {

class CWinApp : public CObject {
public:
    explicit CWinApp(const wchar_t* appName = nullptr) : m_pszAppName(appName) { }
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    // The base start-up prepares nothing of its own and reports success.
    virtual BOOL InitInstance() { return TRUE_; }
    // Whether the module's start-up ran and succeeded.
    bool Started() const { return m_started; }

    const wchar_t* m_pszAppName { nullptr };

private:
    friend class ModuleStartup;
    bool m_started { false };
};

class ModuleStartup {
public:
    explicit ModuleStartup(CWinApp& app) { app.m_started = app.InitInstance() != FALSE_; }
    ModuleStartup(const ModuleStartup&) = delete;
    ModuleStartup& operator=(const ModuleStartup&) = delete;
};

} // namespace plat::mfc
