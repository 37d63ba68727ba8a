#pragma once
// The stand-in's accounting download: one file fetched by plain HTTP from a printer on the
// loopback interface, as the back-channel's HTTP thread fetches it from a printer's web server.
#include <cstdint>
#include <string>
#include <string_view>

#include "bccom/BackchannelRecords.h"

namespace standin {

// Result codes of the download.
inline constexpr std::int32_t kFileRead = 0x10006;
inline constexpr std::int32_t kNoValidUrl = 0x10001;
inline constexpr std::int32_t kNoConnection = 0x10002;
inline constexpr std::int32_t kNotSent = 0x10003;
inline constexpr std::int32_t kServerFailure = 0x10004;
// The stand-in reads at most this much of an answer; a longer one fails like a broken answer.
inline constexpr std::size_t kMaxAnswerBytes = 8 * 1024 * 1024;

// A host given as "address:port" ("[address]:port" for IPv6): a printer the stand-in asks over
// HTTP. Any other host gets the fixed answers.
bool IsPrinterAddress(std::u16string_view host);

// The path of the file that the data flags select: 0x400 "eip/accounting/Configuration", else
// 0x800 "eip/accounting/Dialog", else "servlet/ALDownloadFields" (with a leading '/').
std::string AccountingPath(std::uint32_t dataFlags);

// Fetches the file within the time-out. On success (status 200) the body goes into
// `accountingConfiguration` (length + 1 zero-filled bytes from malloc) when it has at least
// one byte, and kFileRead is returned. Only loopback addresses are asked (kNoValidUrl for
// others); kNoConnection when nobody answers, kNotSent when the request cannot be sent,
// kServerFailure for another status or a broken or oversized answer.
std::int32_t FetchAccountingFile(std::u16string_view host, const std::string& path, std::uint32_t timeoutMs,
    BackchannelResult& result);

} // namespace standin
