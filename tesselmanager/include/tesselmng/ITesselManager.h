#pragma once
// The tessel manager library as the document processor uses it: the export GetClass gives a new
// tesselmng::ITesselManager (or throws TesselManagerFailure when the library cannot start); the
// caller hands it the library's module handle (SetModuleHandle), calls AnalysePage per page, and
// at the end takes the handle back (GetModuleHandle), calls Release and frees the library.
//
// The library calls back into the document processor's IDocument and IPage across the library
// boundary: IDocument::GetPage, IPage::GetPageFile and IDocument::GetDocumentSettings.
#include <cstdint>
#include <exception>
#include <string>

#include "plat/Loader.h"

class IDocument;

namespace tesselmng {

// Thrown by GetClass and AnalysePage. Default visibility: the type is shared by the library
// that throws it and the program that catches it.
class __attribute__((visibility("default"))) TesselManagerFailure : public std::exception {
public:
    explicit TesselManagerFailure(std::string message)
        : m_message(std::move(message))
    {
    }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

class ITesselManager {
public:
    // Analyses the page's HP-GL/2 file and writes its inked area into the page's bounding box
    // (micrometres). Throws TesselManagerFailure.
    virtual void AnalysePage(IDocument* document, std::uint32_t pageNumber) = 0;
    virtual ~ITesselManager() = default;
    virtual void SetModuleHandle(plat::HMODULE module) = 0;
    virtual plat::HMODULE GetModuleHandle() = 0;
    // Destroys the object.
    virtual void Release() = 0;
};

// The library's export "GetClass".
using GetClassFunction = ITesselManager* (*)();

} // namespace tesselmng
