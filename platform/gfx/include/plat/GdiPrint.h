#pragma once
// The printer driver behind printer DCs: the page it draws on, its escapes and its
// device-capability answers. Tests and stand-ins install one; there is one per process.
#include "plat/Gdi.h"

#include <memory>
#include <string>

namespace plat::gfx {

class PrinterDriver {
public:
    struct Page {
        int width { 0 };  // pixels
        int height { 0 }; // pixels
        int dpi { 300 };
        int rasterCaps { RC_BITBLT | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB };
    };
    virtual ~PrinterDriver() = default;
    // The page of a new DC; false makes CreateDCW fail.
    virtual bool OpenDc(const std::wstring& driver, const std::wstring& device, const DEVMODEW* devmode,
                        Page& page) = 0;
    // An ExtEscape on one of its DCs; the answer is ExtEscape's.
    virtual int Escape(HDC dc, int code, int inSize, const char* in, int outSize, char* out) = 0;
    virtual int Capabilities(const std::wstring& device, const std::wstring& port, WORD index, void* output,
                             const DEVMODEW* devmode) = 0;
};

void SetPrinterDriver(std::shared_ptr<PrinterDriver> driver) noexcept;
// Switches the RASTERCAPS that GetDeviceCaps reports for one DC.
bool SetRasterCaps(HDC dc, int caps) noexcept;

} // namespace plat::gfx
