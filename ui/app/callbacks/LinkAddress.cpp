#include "callbacks/LinkAddress.h"

#include "core/UiLog.h"
#include "resources/NumberText.h"

#include "plat/net/Socket.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsHexDigit(wchar_t c) { return IsAsciiDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

// The text as bytes when every character is one of `allowed`.
template<class Allowed>
bool Narrow(const std::wstring& text, Allowed allowed, std::string& out)
{
    out.clear();
    for (wchar_t c : text) {
        if (!allowed(c))
            return false;
        out.push_back(static_cast<char>(c));
    }
    return true;
}

bool IsIpv4(const std::wstring& host)
{
    std::string narrow;
    unsigned char address[4];
    // InetPton takes exactly four decimal parts without leading zeros.
    return Narrow(
               host, [](wchar_t c) { return IsAsciiDigit(c) || c == L'.'; }, narrow)
        && plat::net::InetPtonA(AF_INET, narrow.c_str(), address) == 1;
}

bool IsIpv6(const std::wstring& host)
{
    std::string narrow;
    unsigned char address[16];
    return Narrow(
               host, [](wchar_t c) { return IsHexDigit(c) || c == L':' || c == L'.'; }, narrow)
        && plat::net::InetPtonA(AF_INET6, narrow.c_str(), address) == 1;
}

bool IsLabel(const std::wstring& label)
{
    if (label.empty() || label.size() > 63 || label.front() == L'-' || label.back() == L'-')
        return false;
    return std::all_of(label.begin(), label.end(), [](wchar_t c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == L'-'; });
}

// A last label of digits (or 0x and hex digits) makes a browser read the host as an IPv4 number.
bool LooksNumeric(const std::wstring& label)
{
    if (std::all_of(label.begin(), label.end(), IsAsciiDigit))
        return true;
    return label.size() > 2 && label[0] == L'0' && (label[1] == L'x' || label[1] == L'X')
        && std::all_of(label.begin() + 2, label.end(), IsHexDigit);
}

bool IsHostName(std::wstring host)
{
    if (!host.empty() && host.back() == L'.')
        host.pop_back(); // the root of a fully qualified name
    if (host.empty() || host.size() > 253)
        return false;
    std::wstring last;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = host.find(L'.', start);
        last = host.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start);
        if (!IsLabel(last))
            return false;
        if (dot == std::wstring::npos)
            break;
        start = dot + 1;
    }
    return !LooksNumeric(last);
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool IsPort(const std::wstring& port)
{
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), IsAsciiDigit))
        return false;
    long value = std::stol(port);
    return value >= 1 && value <= 65535;
}

} // namespace

bool IsLinkHost(const std::wstring& host)
{
    if (host.find(L':') != std::wstring::npos)
        return IsIpv6(host);
    if (!host.empty() && std::all_of(host.begin(), host.end(), [](wchar_t c) { return IsAsciiDigit(c) || c == L'.'; }))
        return IsIpv4(host);
    return IsHostName(host);
}

bool IsOpenableLink(const std::wstring& address)
{
    std::size_t hostStart;
    if (StartsWithNoCase(address, L"http://"))
        hostStart = 7;
    else if (StartsWithNoCase(address, L"https://"))
        hostStart = 8;
    else
        return false;
    if (std::any_of(address.begin(), address.end(), [](wchar_t c) { return c <= L' ' || c == 0x7F || c == L'\\'; }))
        return false;
    std::size_t end = address.find_first_of(L"/?#", hostStart);
    std::wstring authority = address.substr(hostStart, end == std::wstring::npos ? std::wstring::npos : end - hostStart);
    if (authority.find(L'@') != std::wstring::npos)
        return false; // a user part hides the real host behind a familiar name
    std::wstring host;
    std::wstring rest;
    if (!authority.empty() && authority.front() == L'[') {
        std::size_t close = authority.find(L']');
        if (close == std::wstring::npos)
            return false;
        host = authority.substr(1, close - 1);
        if (host.find(L':') == std::wstring::npos || !IsIpv6(host))
            return false;
        rest = authority.substr(close + 1);
    } else {
        std::size_t colon = authority.find(L':');
        host = authority.substr(0, colon);
        rest = colon == std::wstring::npos ? std::wstring() : authority.substr(colon);
        if (!IsLinkHost(host))
            return false;
    }
    return rest.empty() || (rest.front() == L':' && IsPort(rest.substr(1)));
}

namespace {

bool CheckHost(const std::wstring& host, const std::wstring& source)
{
    if (IsLinkHost(host))
        return true;
    UiLog::Write(
        UiLog::kAbsorbed, source, L"The printer's host is no host name or IP address; no link is made: " + host);
    return false;
}

// The address built from the printer's host, or nothing (logged) when it is no http or https
// address of that host.
std::wstring Checked(std::wstring address, const std::wstring& source)
{
    if (IsOpenableLink(address))
        return address;
    UiLog::Write(UiLog::kAbsorbed, source,
        L"Link not opened: not an http or https address of a host name or IP address: " + address);
    return {};
}

} // namespace

std::wstring BuildCheckedPrinterAddress(const std::wstring& host, bool secure, const std::wstring& source)
{
    if (!CheckHost(host, source))
        return {};
    std::wstring address = host;
    BuildPrinterAddress(address, secure);
    return Checked(std::move(address), source);
}

std::wstring BuildCheckedPrinterLink(const std::wstring& host, const std::wstring& folder, bool secure,
                                     const std::wstring& source)
{
    if (!CheckHost(host, source))
        return {};
    std::wstring address = host;
    BuildPrinterHomePageAddress(address, folder, secure);
    return Checked(std::move(address), source);
}
