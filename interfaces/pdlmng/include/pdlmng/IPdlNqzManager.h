#pragma once
// The PDL manager library as the document processor's thumbnails use it: the export GetClass
// gives a new pdlmng::IPdlNqzManager; the caller hands it the library's module handle
// (SetModuleHandle), calls Initialize once per job and RenderThumbnail per page, and at the end
// takes the handle back (GetModuleHandle), calls Release and frees the library.
#include <cstdint>
#include <exception>
#include <string>

#include "plat/Loader.h"

namespace pdlmng {

// Thrown by Initialize. Default visibility: shared by the library and the program.
class __attribute__((visibility("default"))) InitializationFailed : public std::exception {
public:
    explicit InitializationFailed(std::string message) : m_message(std::move(message)) { }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

class IPdlNqzManager {
public:
    // Prepares the job: whether pages are cut to their inked area, the scale factor (the
    // document processor passes 0.1) and whether the pages are rendered in colour.
    virtual void Initialize(bool inkedArea, float factor, bool colour) = 0;
    // Renders the HP-GL/2 page file into an image file (TIFF) at thumbnailFile. The area is the
    // page's inked area in micrometres. Failures leave no file or an unreadable one; nothing is
    // reported.
    virtual void RenderThumbnail(const wchar_t* pageFile, const wchar_t* thumbnailFile, std::int32_t width,
        std::int32_t length, std::int32_t offsetWidth, std::int32_t offsetHeight)
        = 0;
    virtual ~IPdlNqzManager() = default;
    virtual void SetModuleHandle(plat::HMODULE module) = 0;
    virtual plat::HMODULE GetModuleHandle() = 0;
    // Destroys the object.
    virtual void Release() = 0;
};

// The library's export "GetClass".
using GetClassFunction = IPdlNqzManager* (*)();

} // namespace pdlmng
