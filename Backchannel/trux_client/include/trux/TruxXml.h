#pragma once
// The command documents of the XML command protocol and the readers of its replies. All are
// stateless text functions; a reply that is not well-formed reads like an empty one.
#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <utility>
#include "trux/TruxRecords.h"

namespace CComm {

// Bounds of a reply: its size in bytes as received (also the transport's bound), the nesting
// depth and the number of elements. A reply past any of them reads like an empty one.
constexpr std::size_t kReplyLimit = 4u << 20;
constexpr int kReplyDepthLimit = 32;
constexpr std::size_t kReplyElementLimit = 20000;

// Scheme and host of the protocol's namespace URI (its path is fixed): the environment
// variable QEL_TRUX_NAMESPACE_BASE, else "http://www.duvak.com".
std::wstring namespaceBase();

std::wstring deviceCapabilityCommand();
std::wstring printerStatusCommand();
std::wstring inkStatusCommand();
std::wstring mediaSourceCommand();
std::wstring mediaSizesCommand();
std::wstring outputTrayCommand();
std::wstring paperTypeListCommand();
std::wstring startResourceCommand();
std::wstring mediaNameCommand();    // placeholders "%paperType", "%jobId"
std::wstring mediaQualityCommand(); // placeholders "%paperType", "%jobId"
std::wstring endResourceCommand();  // placeholder "%s"

// Pieces between occurrences of `delimiter`, empty pieces left out, nothing trimmed.
std::list<std::wstring> splitList(const std::wstring& text, const std::wstring& delimiter);
// Replaces the first occurrence of `placeholder`; false (text unchanged) when there is none.
bool replacePlaceholder(std::wstring& text, const std::wstring& placeholder, const std::wstring& value);

PrinterInfo readPrinterInfo(const std::wstring& reply);
PrinterStatusInfo readPrinterStatusInfo(const std::wstring& reply);
PrinterInkInfo readPrinterInkInfo(const std::wstring& reply);
MediaSourceInfo readMediaSourceInfo(const std::wstring& reply);
OutputTrayInfo readOutputTrayInfo(const std::wstring& reply);

std::list<PaperTypeInfo> readPaperTypeList(const std::wstring& reply);
// True for a well-formed reply within the bounds that holds a paper-type list (maybe empty).
bool isPaperTypeListReply(const std::wstring& reply);
std::wstring readJobId(const std::wstring& reply);
std::map<std::wstring, std::wstring> readMediaNames(const std::wstring& reply);
QualityMap readMediaQualities(const std::wstring& reply);
std::map<std::wstring, std::pair<std::int32_t, std::int32_t>> readRollMediaWidths(const std::wstring& reply);
std::list<std::wstring> readCustomPaperTypes(const std::wstring& reply);

} // namespace CComm
