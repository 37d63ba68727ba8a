// The layout decision library as the soft proof loads it, scripted by the test that loads it.
#include <stdexcept>

#include "FakeLayoutModule.h"
#include "ab/ABModule.h"
#include "roots/IPageSettings.h"

namespace {

FakeLayoutScript* g_script = nullptr;

class FakeModule final : public ab::IABModule {
public:
    void SetPrinterConfig(vexa::IPrinterConfig* config) override { g_script->configs.push_back(config); }
    void compute(vexa::IPageSettings* page) override
    {
        ++g_script->computes;
        page->GetWarnings()->clearAll();
        page->GetWarnings()->setFlags(g_script->flags);
        if (!g_script->failure.empty())
            throw std::runtime_error(g_script->failure);
    }
    void SetModuleHandle(plat::HMODULE module) override { m_module = module; }
    plat::HMODULE GetModuleHandle() override { return m_module; }
    void Release() override
    {
        ++g_script->releases;
        delete this;
    }

private:
    plat::HMODULE m_module { nullptr };
};

} // namespace

extern "C" __attribute__((visibility("default"))) void UseScript(FakeLayoutScript* script)
{
    g_script = script;
}

extern "C" __attribute__((visibility("default"))) ab::IABModule* GetClass()
{
    if (!g_script || g_script->noObject)
        return nullptr;
    return new FakeModule();
}
