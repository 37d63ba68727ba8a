#pragma once
// Opens a web address with the shell; only http and https addresses to a proper host are opened.
#include "toolkit/components/Widget.h"

#include <string>

class HyperlinkCallback : public qelan::ItemsActionCallback {
public:
    explicit HyperlinkCallback(std::wstring link = {});
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;
    void SetLink(const std::wstring& link);
    const std::wstring& GetLink() const { return m_link; }

    // Opens the address (a web page or a file) through the shell.
    static void Open(const std::wstring& address, const std::wstring& source);

private:
    std::wstring m_link;
};

// The configured web pages of the help menu.
inline const std::wstring kHowToVideosAddress = L"https://www.qelkpx2.org/support/videos";
inline const std::wstring kDriverDownloadsAddress = L"https://www.qelkpx2.org/support/drivers";
inline const std::wstring kSupportAddress = L"https://www.qelkpx2.org/support";
