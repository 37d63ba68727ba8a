#include "callbacks/HyperlinkCallback.h"

#include "callbacks/LinkAddress.h"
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

void HyperlinkCallback::Open(const std::wstring& address, const std::wstring& source)
{
    if (!IsOpenableLink(address)) {
        UiLog::Write(UiLog::kAbsorbed, source,
            L"Link not opened: not an http or https address of a host name or IP address: " + address);
        return;
    }
    // The address is the file to open, one argument: no command line is built from it.
    plat::ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, plat::SW_SHOWNORMAL);
}
