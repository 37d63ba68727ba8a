#pragma once
// A printer of a shipped model whose device configuration a fixture printer of the back-channel
// stand-in answered, and the Config tree built from it with the texts of `Texts`.
#include <memory>
#include <string>

#include "DeviceTestSupport.h"
#include "device/PrinterConfig.h"
#include "dsui/ConfigTree.h"

namespace dsuitest {

template <typename Texts> class ConfigFixture : public devtest::DeviceTest {
protected:
    vexa::PrinterConfig& Connect(const std::wstring& model, const wchar_t* host)
    {
        InstallBackchannel();
        m_printer = AddModelPrinter(model);
        m_config = std::make_unique<vexa::PrinterConfig>(m_printer.c_str(), nullptr, true, false, false);
        m_config->connect(host);
        m_context = std::make_unique<dsui::ConfigContext>(m_texts, *m_config, L"/help/qelkpx2EN_US.chm");
        m_context->BuildConfigTree();
        return *m_config;
    }

    // A new configuration of the same printer whose printer has gone silent: the stored values.
    std::unique_ptr<vexa::PrinterConfig> ReadBack()
    {
        auto later = std::make_unique<vexa::PrinterConfig>(m_printer.c_str(), nullptr, true, false, false);
        later->connect(L"silent");
        return later;
    }

    dsui::ConfigTree& Tree() { return m_context->tree(); }

    Texts m_texts;
    std::wstring m_printer;
    std::unique_ptr<vexa::PrinterConfig> m_config;
    std::unique_ptr<dsui::ConfigContext> m_context;
};

} // namespace dsuitest
