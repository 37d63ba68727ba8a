#pragma once
// The text of an element whose type collapses whitespace (xsd:NMTOKEN, xsd:ID, xsd:IDREF,
// xsd:IDREFS, xsd:language): runs of blanks, tabs and line ends become one blank, leading and
// trailing ones go. The runtime's own collapsing read garbles a text with leading blanks
// (" RCX700 " reads "RCCX700 "); the generated readers call this one instead
// (cmake/GenerateSoap.cmake rewrites the calls).
#include <cstddef>

struct soap;

namespace fenzsoap {

// Collapses text[0..] in place; returns the new length.
std::size_t CollapseWhitespace(wchar_t* text);

// Reads the element's text as it stands, collapses it, then applies the length bounds (minlen,
// maxlen < 0: none; SOAP_LENGTH when outside) and the context's pattern check. Null on an error
// (soap->error says which). flag is the generator's whitespace flag, always "collapse" here.
wchar_t* ReadCollapsedText(struct soap* soap, int flag, long minlen, long maxlen, const char* pattern);

} // namespace fenzsoap
