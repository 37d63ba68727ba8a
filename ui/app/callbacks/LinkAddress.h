#pragma once
// Which addresses a link may open: http and https addresses whose host is a host name, an IPv4
// literal or an IPv6 literal. A printer's host text is checked before an address is built from
// it, since '/', '@', '#', '?' or blanks in it would send the address elsewhere.
#include <string>

// A host name (dot-separated labels of letters, digits and inner '-'), a dotted IPv4 address or
// an IPv6 address (bare, as a printer reports it; no zone).
bool IsLinkHost(const std::wstring& host);

// "http://" or "https://" (any letter case), a link host (IPv6 in square brackets), an optional
// port, then nothing or a path, query or fragment starting with '/', '?' or '#'; no user part.
bool IsOpenableLink(const std::wstring& address);

// The printer's base address, or its home-page address for the folder; the empty text, and a
// log line with the source, when the host is no link host.
std::wstring BuildCheckedPrinterAddress(const std::wstring& host, bool secure, const std::wstring& source);
std::wstring BuildCheckedPrinterLink(const std::wstring& host, const std::wstring& folder, bool secure,
                                     const std::wstring& source);
