#pragma once
// The element factory the DWF library creates its page elements through, and the image element:
// pixels from the kernel's memory manager behind IRasterBuffer, placement behind IGraphicalElt.
#include "framework/CBA_BaseComponent.h"
#include "framework/IRasterBuffer.h"
#include "frontends/dwf/DwfInterfaces.h"
#include "framework/IMemoryManager.h"

class QuorbAutomate;

// The colour modes of an image element (IRasterBuffer's format code).
enum ImageColorMode : int32_t {
    ImageColorModeRGB = 1,
    ImageColorModeCMY = 3,
    ImageColorModeBGRA = 4,
    ImageColorModeGrey = 11,
};

class Image final : public IRasterBuffer, public IGraphicalElt, public CBA_BaseComponent {
public:
    // Status 1 when the image is usable.
    Image(int32_t width, int32_t height, uint8_t bitsPerComponent, QuorbAutomate* automate,
        PtrOf<IMemoryManager> memoryManager, int32_t colorMode, int32_t& status, int32_t interleaving,
        int32_t bandingOrientation);
    ~Image() override;

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    // IRasterBuffer: format code = colour mode, state = band flags.
    void SetFormatCode(int code) override { m_colorMode = code; }
    int SetGeometry(int lines, int components, int bitsPerComponent, int pixelsPerLine, int bytesPerLine,
        int organisation) override;
    void SetState(int state) override { m_bandFlags = state; }
    int SetPosition(int, int) override { return 0; }
    int GetOrganisation() override { return m_interleaving; }
    int GetFormatCode() override { return m_colorMode; }
    int GetState() override { return m_bandFlags; }
    int GetComponents() override { return m_components; }
    int GetLines() override { return m_height; }
    int GetPixelsPerLine() override { return m_width; }
    int GetBitsPerComponent() override { return m_bits; }
    void GetPosition(int* x, int* y) override;
    int GetBytesPerLine() override { return m_bytesPerLine; }
    unsigned char* GetData() override { return m_colorMode == ImageColorModeBGRA ? m_pixelsBgra : m_pixels; }
    int GetLength() override;

    // IGraphicalElt.
    void getBoundingBox(DwfRect& out) override;
    int32_t prepare() override { return 0; }
    int32_t getBandingOrientation() override { return m_bandingOrientation; }

private:
    int32_t formatCheck() const;
    int64_t bufferSize() const;
    int32_t allocatePixels();

    int32_t m_height { 0 };
    uint8_t m_components { 0 };
    uint8_t m_bits { 8 };
    int32_t m_width { 0 };
    int32_t m_bytesPerLine { 0 };
    int32_t m_interleaving { 3 };
    int32_t m_bandFlags { 0 };
    int32_t m_colorMode { ImageColorModeGrey };
    QuorbAutomate* m_automate { nullptr };
    uint8_t* m_pixels { nullptr };
    uint8_t* m_pixelsBgra { nullptr };
    int32_t m_bandingOrientation { 0 };
    PtrOf<IMemoryManager> m_memoryManager;
};

class GraphicalEltFactory final : public IGraphicalEltFactory {
public:
    GraphicalEltFactory(QuorbAutomate* automate, PtrOf<IMemoryManager> memoryManager);
    PtrOf<IGraphicalElt>& createGraphicalElt(PtrOf<IGraphicalElt>& out, PtrOf<IParameterSet> parameters) override;

private:
    PtrOf<IParameter> m_parameter;
    QuorbAutomate* m_automate;
    PtrOf<IMemoryManager> m_memoryManager;
};
