#pragma once
// Whether a file is a document of a given kind: well-formed, with the document element expected.
#include <string>

namespace LtXmlLib20 {

// Empty when the file parses and its document element has that namespace and local name; else
// why not, naming the file: "PATH: Failed to parse the XML document: ... (line 3, column 7)" or
// "PATH: the document element is {ns}name, not {ns}name".
std::string DocumentProblem(const std::string& path, const std::wstring& namespaceUri, const std::wstring& localName);

// The printers' model documents (the driver's data file).
inline const wchar_t* const kPrinterModelNamespace = L"http://www.qelkpx2.org/schema/printerSettings";
inline const wchar_t* const kPrinterModelElement = L"printerSettings";

inline std::string PrinterModelProblem(const std::string& path)
{
    return DocumentProblem(path, kPrinterModelNamespace, kPrinterModelElement);
}

} // namespace LtXmlLib20
