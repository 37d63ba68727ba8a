#pragma once
// A printer of a shipped model whose device configuration a fixture printer of the back-channel
// stand-in answered, and the Config tree built from it with the texts of `Texts` (by default
// KeyTexts).
#include <map>
#include <memory>
#include <set>
#include <string>

#include "DeviceTestSupport.h"
#include "device/PrinterConfig.h"
#include "dsui/ConfigTree.h"
#include "kvr/IKVR.h"

namespace dsuitest {

// Every key translates to "<key>", except the keys given a text of their own and the keys listed
// as missing.
class KeyTexts : public kvr::ITextManager {
public:
    const wchar_t* GetText(const wchar_t* id) override
    {
        if (missing.count(id))
            return nullptr;
        std::wstring& text = m_texts[id];
        const auto own = given.find(id);
        text = own != given.end() ? own->second : L"<" + std::wstring(id) + L">";
        return text.c_str();
    }
    int GetLanguage() override { return language; }

    std::set<std::wstring> missing;
    std::map<std::wstring, std::wstring> given;
    int language { 17 };

private:
    std::map<std::wstring, std::wstring> m_texts;
};

// The shipped models the write-back is checked on, each with the fixture printer that answers it.
struct ModelHost {
    const wchar_t* model;
    const wchar_t* host;
};
inline constexpr ModelHost kWriteBackPrinters[]
    = { { L"QW7000", L"folder" }, { L"TC52", L"rolls-and-tray" }, { L"RCX700", L"rolls-and-tray" } };

template <typename Texts = KeyTexts>
class ConfigFixture : public devtest::DeviceTest {
protected:
    // A fresh root with a new printer of the row's model, its Config tree built.
    vexa::PrinterConfig& ConnectAnew(const ModelHost& row)
    {
        TearDown();
        SetUp();
        return Connect(row.model, row.host);
    }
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
