/*
 * Feeds the imaging pipeline from memory and records what its colour stage receives. A test
 * creates a MemoryImage and sets its public pixels, corners and window; the pipeline then pulls
 * lines through ReadLines, which also counts them. GreyColourStage takes the converter's place
 * through the component factory, so an Installed must exist before the code that creates a
 * converter runs. The test reaches the created converter through last(), a shared pointer that
 * owns nothing, and compares the recorded addresses and parameters with its own. Both classes
 * delete themselves on their final release, so raw pointers to them are good only while a
 * reference is held.
 */
#pragma once
// An in-memory image element and a simple colour stage for the pipeline's tests.
#include "colour/QZ_C_ColorConverter.h"
#include "colour/QZ_I_ColorConverter.h"
#include "framework/CBA_BaseComponent.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "framework/RasterBuffer.h"
#include "imaging/ComponentFactories.h"
#include "imaging/ImagingInterfaces.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace imagingtest {

// Pixels held line by line, planes one after another in each line (1-bit lines padded to bytes).
class MemoryImage : public CBA_BaseComponent, public QZ_I_ImageElement, public IBitmapRead {
public:
    // The raw pointer gives access to the public fields, which the interface does not offer; it
    // lives as long as the returned reference or a copy of it. The constructor is private so that
    // objects come from new, as FinalRelease requires.
    static PtrOf<QZ_I_ImageElement> create(int mode, int components, int bits, int width, int height,
        MemoryImage** raw = nullptr)
    {
        auto* m = new MemoryImage(mode, components, bits, width, height);
        if (raw)
            *raw = m;
        return PtrOf<QZ_I_ImageElement>(static_cast<QZ_I_ImageElement*>(m));
    }
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    void getDestinationCorners(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) override
    {
        x0 = corners[0];
        y0 = corners[1];
        x1 = corners[2];
        y1 = corners[3];
    }
    void getImageSize(int32_t& w, int32_t& h) override
    {
        w = width;
        h = height;
    }
    void getSourceWindow(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) override
    {
        x0 = window[0];
        y0 = window[1];
        x1 = window[2];
        y1 = window[3];
    }
    // Gives the full source size whatever window is set.
    void getExtent(int32_t e[4]) override
    {
        e[0] = 0;
        e[1] = 0;
        e[2] = width;
        e[3] = height;
    }
    int isComplete() override { return 1; }

    // The format code travels as the pixel type and the number of components as the colour mode,
    // so a CMYK image made with 4, 4, 8 answers 4 to both.
    int GetPixelType() override { return mode; }
    int GetBitsPerComponent() override { return bits; }
    int GetHeight() override { return height; }
    int GetInterleaving() override { return 2; }
    int ReadBand(PtrOf<IRasterBuffer>) override { return 0; }
    int GetColorMode() override { return components; }
    // Fills the caller's buffer with the requested part of the image. The range is not checked
    // against the image's size, so firstLine + lines and firstColumn + columns must stay within
    // it.
    int ReadLines(PtrOf<IRasterBuffer> buffer, int lines, int firstColumn, int firstLine, int columns) override
    {
        // Counted before anything can fail, so the totals are of lines asked for. A line read
        // twice counts twice, which is how a test notices repeated reading.
        ++reads;
        linesRead += lines;
        const int planeBytes = bits == 1 ? (columns + 7) / 8 : columns;
        // The planes lie next to each other and only the whole line is padded to a multiple of 4:
        // 20 pixels at 1 bit take 3 bytes and give a line of 4, while four 8-bit planes of 70
        // pixels give 280 without padding.
        const int bpl = (components * planeBytes + 3) / 4 * 4;
        if (buffer->SetGeometry(lines, components, bits, columns, bpl, 2) != 1)
            return 0;
        buffer->SetFormatCode(mode);
        for (int l = 0; l < lines; ++l)
            for (int k = 0; k < components; ++k)
                for (int i = 0; i < columns; ++i) {
                    const int v = sample(k, firstLine + l, firstColumn + i);
                    uint8_t* line = buffer->GetData() + static_cast<size_t>(l) * bpl + static_cast<size_t>(k) * planeBytes;
                    if (bits == 8)
                        line[i] = static_cast<uint8_t>(v);
                    else if (v)
                        line[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
                }
        return 1;
    }
    int GetReserved1() override { return 0; }
    int GetReserved2() override { return 0; }
    int GetBytesPerRow() override { return 0; }
    int GetWidth() override { return width; }
    int SeekLine(int) override { return 1; }

    int sample(int k, int line, int pixel) const
    {
        return data[(static_cast<size_t>(line) * width + pixel) * components + k];
    }

    int mode, components, bits, width, height;
    // Held as x0, y0, x1, y1 with the end exclusive. They need not be ascending: reversed pairs
    // describe a turned image.
    int32_t corners[4] {};
    int32_t window[4] {}; // the part of the source drawn, x1 and y1 exclusive
    std::vector<uint8_t> data; // per pixel, components in order
    int reads { 0 }, linesRead { 0 };

private:
    MemoryImage(int m, int c, int b, int w, int h) : mode(m), components(c), bits(b), width(w), height(h)
    {
        RegisterInterface(QZ_I_ImageElement::iid(), static_cast<QZ_I_ImageElement*>(this), "QZ_I_ImageElement");
        RegisterInterface(IBitmapRead::iid(), static_cast<IBitmapRead*>(this), "IBitmapRead");
        // All samples start at 0, which is white for the grey format 11. By default the image is
        // drawn whole and at its own size, with its corner at the page's origin.
        data.assign(static_cast<size_t>(w) * h * c, 0);
        corners[2] = w;
        corners[3] = h;
        window[2] = w;
        window[3] = h;
    }
};

// Converts 8-bit and 1-bit bands to the format named by "outputType" through one grey ink per
// pixel (CMY and CMYK give the average of their inks); records what it was given.
class GreyColourStage : public CBA_BaseComponent, public IProcessing, public IParameterSet, public QZ_I_ColorConverter {
public:
    static int CreateInstance(const CBA_UUID& id, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out)
    {
        if (id != QZ_I_ColorConverter::converterClassId())
            return 0;
        auto* c = new GreyColourStage();
        // Set for each converter made, so last() is the most recent one if several are created.
        last() = c;
        // Keeps the new component alive during the query; this reference ends on return, and out
        // then carries the component.
        PtrOf<CBA_IBase> held(static_cast<CBA_BaseComponent*>(c));
        held->QueryInterface(interfaceId, out);
        return 1;
    }
    // Stands in for the kernel's colour converter while it lives; the kernel's comes back after,
    // so that later tests of the program convert with the real one.
    struct Installed {
        Installed() { registerComponentFactory(QZ_I_ColorConverter::converterClassId(), &CreateInstance); }
        // Puts back the kernel's converter and not whatever was registered before. Two of these do
        // not nest: when the first one goes, the other is no longer in effect.
        ~Installed()
        {
            registerComponentFactory(QZ_I_ColorConverter::converterClassId(), &QZ_C_ColorConverter::CreateInstance);
        }
        // A copy's destructor would bring the kernel's converter back while the original is still
        // meant to be in force.
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
    };
    // Returned by reference so that a test can clear it. It is not reset when the converter is
    // deleted, so clear it before a new set-up.
    static GreyColourStage*& last()
    {
        static GreyColourStage* l = nullptr;
        return l;
    }

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    uint32_t GetParameterCount(int mask) override { return m_parameters->GetParameterCount(mask); }
    int SetParameter(PtrOf<IParameter> p) override { return m_parameters->SetParameter(p); }
    int GetParameter(const char* name, PtrOf<IParameter> p) override { return m_parameters->GetParameter(name, p); }
    int GetParameters(PtrOf<IParameter>* a, int mask) override { return m_parameters->GetParameters(a, mask); }

    std::string text(const char* name)
    {
        PtrOf<IParameter> p;
        Parameter::create(p);
        m_parameters->GetParameter(name, p);
        // The type is checked first, and a parameter that does not hold a string gives an empty
        // text.
        const char* s = p->GetType() == 3 ? p->GetString(0) : nullptr;
        return s ? s : "";
    }
    int32_t integer(const char* name)
    {
        PtrOf<IParameter> p;
        Parameter::create(p);
        m_parameters->GetParameter(name, p);
        return p->GetInteger(0);
    }

    // Averages the inks of each pixel and writes that one value in the output format. CMY 30, 60,
    // 90 gives ink 60, which becomes 0, 0, 0, 60 in CMYK32, 60 three times in CMY24, and 255 - 60
    // = 195 in RGB24 or GREY_MIN_IS_BLACK. A type not listed below gives one grey component.
    uint32_t process(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase>) override
    {
        const std::string type = text("outputType");
        int mode = 11, comps = 1;
        if (type == "CMYK32")
            mode = 4, comps = 4;
        else if (type == "CMY24")
            mode = 3, comps = 3;
        else if (type == "RGB24")
            mode = 1, comps = 3;
        IRasterBuffer& in = *input;
        const int lines = in.GetLines(), pixels = in.GetPixelsPerLine();
        // One buffer serves all calls, so the output of a call is overwritten by the next. The
        // geometry is set anew each time because the band size and the output type may change.
        if (!m_out)
            RasterBuffer::create(m_out, mode, 0, comps, 8, 0, 0, 2);
        const int bpl = comps * pixels;
        m_out->SetGeometry(lines, comps, 8, pixels, bpl, mode == 1 ? 1 : 2);
        m_out->SetFormatCode(mode);
        // The band's state and position are passed on unchanged, since converting colours does not
        // move pixels.
        m_out->SetState(in.GetState());
        int x = 0, y = 0;
        in.GetPosition(&x, &y);
        m_out->SetPosition(x, y);
        const int inComps = in.GetComponents(), inBits = in.GetBitsPerComponent(), inBpl = in.GetBytesPerLine();
        const int inPlane = inBits == 1 ? (pixels + 7) / 8 : pixels;
        for (int l = 0; l < lines; ++l)
            for (int i = 0; i < pixels; ++i) {
                int sum = 0;
                for (int k = 0; k < inComps; ++k) {
                    const uint8_t* line = in.GetData() + static_cast<size_t>(l) * inBpl + static_cast<size_t>(k) * inPlane;
                    const int v = inBits == 1 ? ((line[i / 8] >> (7 - i % 8)) & 1) * 255 : line[i];
                    // RGB counts light and the other formats count ink, so RGB samples are
                    // inverted before they are added up.
                    sum += in.GetFormatCode() == 1 ? 255 - v : v;
                }
                const int ink = sum / inComps;
                uint8_t* out = m_out->GetData() + static_cast<size_t>(l) * bpl;
                for (int k = 0; k < comps; ++k) {
                    int v = type == "GREY_MIN_IS_BLACK" ? 255 - ink : ink;
                    if (mode == 4)
                        v = k == 3 ? ink : 0;
                    if (mode == 1)
                        v = 255 - ink;
                    // RGB is stored pixel by pixel, the rest plane by plane within the line: with
                    // 20 pixels, component 2 of pixel 5 goes to 5 * 3 + 2 = 17 or to 2 * 20 + 5 =
                    // 45.
                    out[mode == 1 ? i * 3 + k : k * pixels + i] = static_cast<uint8_t>(v);
                }
            }
        output = m_out;
        return 1;
    }
    // Lets go of the buffer; the next process call creates a new one.
    void reset() override { m_out.release(); }

    const char* getVersion() override { return "test"; }
    void generateInks(uint8_t, uint8_t, uint8_t, uint8_t*, uint8_t*, uint8_t*, uint8_t*) override { }
    // Keeps the address and not the contents, which is what the routing tests compare. The tables
    // stay the caller's.
    int setInkingFunctions(uint16_t** f, uint8_t n, uint16_t s) override
    {
        inking = f;
        inkCount = n;
        samples = s;
        return 1;
    }
    int setBlackInkUsage(uint8_t* t, uint8_t r) override
    {
        blackUsage = t;
        removal = r;
        return 1;
    }
    uint8_t computeCorrectedInkingFunctions(const uint16_t*, uint16_t*, const uint16_t*, uint16_t*, const uint16_t*,
        uint16_t*, const uint16_t*, uint16_t*, uint16_t, uint16_t) override
    {
        return 0;
    }
    const uint8_t* getInkRatios() override { return nullptr; }
    uint16_t** getInkingFunctions() override { return inking; }
    // Only one set of tables is recorded, so the plain and the corrected getter return the same
    // one.
    uint16_t* const* getCorrectedInkingFunctions() override { return inking; }
    uint8_t* getBlackInkUsageTable() override { return blackUsage; }
    uint8_t getUnderColorRemovalRate() override { return removal; }
    int setSecondaryInkingFunctions(uint16_t**, uint8_t, uint16_t) override { return 1; }
    int computeInkTables(const uint16_t*, uint16_t*, const uint16_t*, uint16_t*, const uint16_t*, uint16_t*,
        const uint16_t*, uint16_t*, uint16_t, uint16_t) override
    {
        return 1;
    }
    int setInkTables(uint16_t* const*, uint8_t, uint16_t) override { return 1; }
    int setPixelTranslation(const uint8_t*, uint8_t) override { return 1; }
    const uint8_t* inkLevels() override
    {
        // Static because the caller receives a pointer that must outlive the call.
        static const uint8_t levels[4] { 255, 255, 255, 255 };
        return levels;
    }

    uint16_t** inking { nullptr };
    uint8_t inkCount { 0 };
    uint16_t samples { 0 };
    uint8_t* blackUsage { nullptr };
    uint8_t removal { 0 };

private:
    GreyColourStage()
    {
        RegisterInterface(IProcessing::iid(), static_cast<IProcessing*>(this), "IProcessing");
        RegisterInterface(IParameterSet::iid(), static_cast<IParameterSet*>(this), "IParameterSet");
        RegisterInterface(QZ_I_ColorConverter::iid(), static_cast<QZ_I_ColorConverter*>(this), "QZ_I_ColorConverter");
        ParameterSet* set = ParameterSet::create();
        m_parameters.assign(set);
        PtrOf<IParameter> p;
        Parameter::create(p);
        // The names are put in from the start so that SetParameter finds an entry for each value
        // it is given, and text and integer have something to read before that.
        for (const char* name : { "outputType", "InputProfile", "OutputProfile" }) {
            p->Init(name, 1, 1);
            p->SetString(0, "");
            set->addParameter(p);
        }
        for (const char* name : { "CmmModule", "Intent", "Quality" }) {
            p->Init(name, 1, 1);
            p->SetInteger(0, 0);
            set->addParameter(p);
        }
    }
    PtrOf<IParameterSet> m_parameters;
    // Null until the first process call and again after reset.
    PtrOf<IRasterBuffer> m_out;
};

} // namespace imagingtest
