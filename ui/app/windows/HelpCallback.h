#pragma once
// Opens the help file of the model's language at a window's topic, through the platform's help
// viewer: the file and topic go as one argument.
#include "toolkit/components/Widget.h"

#include <string>

class HelpCallback : public qelan::ItemsActionCallback {
public:
    HelpCallback(int language, std::wstring topic);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;
    void OpenHelp();

    // "CS_CZ" ... "ZH_TW" for the language index; "EN_US" for 16, 17 and unknown indexes.
    static const wchar_t* LanguageCode(int language);
    // folder + "QelKPX2" + code + ".chm::/" + topic + ".html".
    static std::wstring HelpPath(const std::wstring& folder, int language, const std::wstring& topic);

private:
    int m_language { 0 };
    std::wstring m_topic;
};
