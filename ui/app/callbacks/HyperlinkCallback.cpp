#include "callbacks/HyperlinkCallback.h"

#include "core/UiLog.h"

#include "plat/WinUser.h"

HyperlinkCallback::HyperlinkCallback(std::wstring link)
    : m_link(std::move(link))
{
}

int HyperlinkCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    UiLog::Write(UiLog::kTrace, L"HyperlinkCallback", L"Executing event - opening link: " + m_link);
    if (!m_link.empty())
        Open(m_link, L"HyperlinkCallback");
    return 0;
}

void HyperlinkCallback::SetLink(const std::wstring& link)
{
    if (&link != &m_link)
        m_link = link;
}

void HyperlinkCallback::Open(const std::wstring& address, const std::wstring&)
{
    // A web page or a file: the address is the file to open, one argument, and no command line is
    // built from it. Addresses made from a printer's answers are checked where they are built.
    plat::ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, plat::SW_SHOWNORMAL);
}
