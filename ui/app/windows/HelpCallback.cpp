/*
 * Puts together the address of a help page from the UI library's folder, a language code and a
 * topic, and starts the help viewer with it; Execute is just the widget's way into OpenHelp.
 */
#include "windows/HelpCallback.h"

#include "core/UiLog.h"
#include "foundation/ModuleNaming.h"

#include "plat/WinUser.h"

#include <iterator>

namespace {

// The help viewer's command that opens a file at the topic named after "::/".

constexpr const wchar_t* kLanguageCodes[] = {
    L"CS_CZ",
    L"DE_DE",
    L"DA_DK",
    L"ES_ES",
    L"FI_FI",
    L"FR_FR",
    L"HU_HU",
    L"IT_IT",
    L"JA_JP",
    L"KO_KR",
    L"NL_NL",
    L"NO_NO",
    L"PL_PL",
    L"PT_PT",
    L"RU_RU",
    L"SV_SE",
    L"EN_US",
    L"EN_US",
    L"ZH_CN",
    L"ZH_TW",
};

} // namespace

HelpCallback::HelpCallback(int language, std::wstring topic) : m_language(language), m_topic(std::move(topic)) { }

int HelpCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    OpenHelp();
    return 0;
}

const wchar_t* HelpCallback::LanguageCode(int language)
{
    // The range test guards the table access: 1 gives DE_DE, while -1 and 20 give EN_US.
    if (language < 0 || language >= static_cast<int>(std::size(kLanguageCodes)))
        return L"EN_US";
    return kLanguageCodes[language];
}

std::wstring HelpCallback::HelpPath(const std::wstring& folder, int language, const std::wstring& topic)
{
    // No separator is added after the folder, so it must end with one. Language 1 and topic
    // "print" give QelKPX2DE_DE.chm::/print.html behind the folder.
    return folder + L"QelKPX2" + LanguageCode(language) + L".chm::/" + topic + L".html";
}

void HelpCallback::OpenHelp()
{
    UiLog::Write(UiLog::kTrace, L"HelpCallback", L"Opening help");
    wchar_t folder[260] {};
    // A failure here is logged and absorbed; Execute still returns 0.
    if (!GetModuleFolder(module_id::UserInterface, folder, std::size(folder))) {
        UiLog::Write(UiLog::kAbsorbed, L"HelpCallback", L"Help not opened: the folder of the UI library is unknown");
        return;
    }
    // The help viewer opens the page of the compiled help file; the result is not looked at.
    const std::wstring path = HelpPath(folder, m_language, m_topic);
    plat::ShellExecuteW(nullptr, L"open", L"hh.exe ", path.c_str(), nullptr, plat::SW_SHOWNORMAL);
}
