/*
 * Turns raster bands by quarter turns and mirrors them, one band per process() call. Bands are
 * pushed by the caller or, with a reader set, pulled in strips whose order makes the output run
 * from the top of the page down. process() takes the settings, checks the band against the page
 * state, has transformRasterBuffer() turn and then mirror it, and swaps buffers so that the spare
 * one serves the next band. The last band of a page resets the state.
 */
#include "image/QZ_C_RotatorMirror.h"

#include "framework/CBA_Exception.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "framework/RasterBuffer.h"

#include <cstring>
#include <new>
#include <strings.h>

const CBA_UUID& IBitmapReferenceSet::iid()
{
    static const CBA_UUID id("5808f3b2-c00a-4cc0-a985-d3f25b7c3ef1");
    return id;
}

const CBA_UUID& QZ_I_RotatorMirror::iid()
{
    static const CBA_UUID id("b3fdfc63-e506-48b2-ad1b-081a7b7aa5f3");
    return id;
}

const CBA_UUID& QZ_C_RotatorMirror::classId()
{
    static const CBA_UUID id("0faa312f-d5d0-4f54-b33c-cd156e6ef8da");
    return id;
}

namespace {

const char* const kNoMemory = "QZ_C_RotatorMirror::QZ_C_RotatorMirror: Not enough memory to initialize component.";

bool same(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// Answers 32-bit words per line, computed in 64 bits so that the product cannot overflow an int.
// For 10 pixels of three 8-bit components, interleaving 1 packs 240 bits into 8 words, 3 counts
// one plane's 80 bits as 3 words, and 2 puts three such padded lines side by side, 9 words.
int32_t wordsPerLine(int interleaving, int bits, int pixels, int components)
{
    const int64_t b = bits, p = pixels, c = components;
    if (interleaving == 1)
        return static_cast<int32_t>((b * p * c + 31) / 32);
    if (interleaving == 3)
        return static_cast<int32_t>((b * p + 31) / 32);
    return static_cast<int32_t>((b * p + 31) / 32 * c);
}

} // namespace

QZ_C_RotatorMirror::QZ_C_RotatorMirror()
{
    RegisterInterface(IProcessing::iid(), static_cast<IProcessing*>(this), "IProcessing");
    RegisterInterface(IParameterSet::iid(), static_cast<IParameterSet*>(this), "IParameterSet");
    RegisterInterface(IBitmapReferenceSet::iid(), static_cast<IBitmapReferenceSet*>(this), "IBitmapReferenceSet");
    RegisterInterface(QZ_I_MemoryReceiver::iid(), static_cast<QZ_I_MemoryReceiver*>(this), "QZ_I_MemoryReceiver");
    RegisterInterface(QZ_I_RotatorMirror::iid(), static_cast<QZ_I_RotatorMirror*>(this), "QZ_I_RotatorMirror");
    ParameterSet* set = ParameterSet::create();
    if (!set)
        throw BasicError_OutOfMemory(kNoMemory, 0);
    m_own.assign(set);
    struct Default {
        const char* name;
        const char* text;
        uint32_t number;
    };
    static constexpr Default defaults[] = { { "Rotation", nullptr, 0 }, { "Mirror", "None", 0 },
        { "NumberOfOutputLines", nullptr, 8 }, { "ImageWidth", nullptr, 0 }, { "ImageHeight", nullptr, 0 } };
    for (const Default& d : defaults) {
        PtrOf<IParameter> p;
        Parameter::create(p);
        if (!p)
            throw BasicError_OutOfMemory(kNoMemory, 0);
        p->Init(d.name, 1, 1);
        if (d.text)
            p->SetString(0, d.text);
        else
            p->SetUnsigned(0, d.number);
        set->addParameter(p);
    }
}

int QZ_C_RotatorMirror::CreateInstance(const CBA_UUID& id, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out)
{
    if (id != classId())
        return 0;
    QZ_C_RotatorMirror* c = nullptr;
    try {
        c = new QZ_C_RotatorMirror();
    } catch (const BasicError_OutOfMemory&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    PtrOf<CBA_IBase> held(static_cast<CBA_BaseComponent*>(c));
    return held->QueryInterface(interfaceId, out);
}

// State 1 waits for a page's first band. Parameters, reader and buffers are kept; the image size
// is fetched again when the next page starts.
void QZ_C_RotatorMirror::reset()
{
    m_bandState = 1;
    m_imageWidth = m_imageHeight = 0;
}

void QZ_C_RotatorMirror::setBitmapReference(PtrOf<IBitmapRead> reader)
{
    m_reader = reader;
    reset();
}

int QZ_C_RotatorMirror::SetParameter(PtrOf<IParameter> p)
{
    // A pulled page has its strips laid out at the first band, so changes are refused with 6 until
    // it ends; bands pushed by the caller have no such lock.
    if (m_reader && m_bandState != 1)
        return 6;
    const char* name = p->GetName();
    // Values are checked before they are stored, 4 meaning refused: Rotation 45 or 0 output lines
    // never reach the set. Other names go through unchecked.
    if (same(name, "Rotation")) {
        const uint32_t v = p->GetUnsigned(0);
        if (v != 0 && v != 90 && v != 180 && v != 270)
            return 4;
    } else if (same(name, "Mirror")) {
        const char* v = p->GetString(0);
        if (!same(v, "None") && !same(v, "Vertical") && !same(v, "Horizontal"))
            return 4;
    } else if (same(name, "NumberOfOutputLines")) {
        const uint32_t v = p->GetUnsigned(0);
        if (v < 1 || v > 1024)
            return 4;
    }
    return m_own->SetParameter(p);
}

uint32_t QZ_C_RotatorMirror::unsignedParameter(const char* name)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    if (m_own->GetParameter(name, p) != 1)
        return 0;
    return p->GetUnsigned(0);
}

int QZ_C_RotatorMirror::GetRequiredMemory(PtrOf<IParameterSet> parameters)
{
    auto read = [&](const char* name, uint32_t fallback) {
        PtrOf<IParameter> p;
        Parameter::create(p);
        return parameters->GetParameter(name, p) == 1 ? p->GetUnsigned(0) : fallback;
    };
    const uint64_t lines = read("MaxNumberOfLines", 8), pixels = read("MaxNumberOfPixelsPerLine", 100000),
                   inks = read("MaxNumberOfInks", 1);
    // Compares an 8-bit band before and after a quarter turn. For 5 lines of 100000 pixels and one
    // ink, before is 25000 words x 5 x 4 = 500000 bytes and after is 2 words x 100000 x 4 =
    // 800000, because the short turned lines are padded; the larger wins.
    const uint64_t before = inks * ((8 * pixels + 31) / 32) * lines * 4;
    const uint64_t after = inks * ((8 * lines + 31) / 32) * pixels * 4;
    return static_cast<int>(static_cast<uint32_t>(before > after ? before : after));
}

void QZ_C_RotatorMirror::takeSettings(PtrOf<CBA_IBase>& parameters)
{
    if (parameters) {
        PtrOf<IParameterSet> given;
        queryAs(*parameters, IParameterSet::iid(), given);
        if (given) {
            for (const char* name : { "Rotation", "Mirror", "NumberOfOutputLines", "ImageWidth", "ImageHeight" }) {
                PtrOf<IParameter> p;
                Parameter::create(p);
                if (given->GetParameter(name, p) == 1)
                    SetParameter(p);
            }
        }
    }
    const uint32_t rotation = unsignedParameter("Rotation");
    m_turn = static_cast<int16_t>(rotation == 90 ? 1 : rotation == 180 ? 2 : rotation == 270 ? 3 : 0);
    PtrOf<IParameter> mirror;
    Parameter::create(mirror);
    m_own->GetParameter("Mirror", mirror);
    const char* m = mirror->GetString(0);
    // The numbers are MirrorSelector's axes: Vertical reverses the pixels of each line, Horizontal
    // the order of the lines.
    m_mirror = static_cast<int16_t>(same(m, "Vertical") ? 1 : same(m, "Horizontal") ? 2 : 0);
    // With a reader the page size comes from it in readPulledBand(); pushed bands need it from the
    // parameters, since turned and mirrored positions are measured from the far edge.
    if (m_reader) {
        m_outputLines = static_cast<int32_t>(unsignedParameter("NumberOfOutputLines"));
    } else {
        m_imageWidth = unsignedParameter("ImageWidth");
        m_imageHeight = unsignedParameter("ImageHeight");
    }
}

uint32_t QZ_C_RotatorMirror::readPulledBand()
{
    IBitmapRead& reader = *m_reader;
    if (m_bandState == 1) {
        m_imageWidth = static_cast<uint32_t>(reader.GetWidth());
        m_imageHeight = static_cast<uint32_t>(reader.GetHeight());
        const int32_t n = m_outputLines, w = static_cast<int32_t>(m_imageWidth), h = static_cast<int32_t>(m_imageHeight);
        if (m_turn == 1 || m_turn == 3) {
            m_readPixels = n;
            m_readLines = h;
            m_y = 0;
            m_yStep = 0;
            const bool back = (m_turn == 1 && m_mirror != 2) || (m_turn == 3 && m_mirror == 2);
            m_x = back ? w - n : 0;
            m_xStep = back ? -n : n;
        } else {
            m_readPixels = w;
            m_readLines = n;
            m_x = 0;
            m_xStep = 0;
            const bool back = (m_turn == 2 && m_mirror != 2) || (m_turn == 0 && m_mirror == 2);
            m_y = back ? h - n : 0;
            m_yStep = back ? -n : n;
        }
    }
    // Only these copies are clipped; the members keep their even stepping. In the example above
    // the strip at -20 becomes x 0 with 10 pixels.
    int32_t x = m_x, y = m_y, pixels = m_readPixels, lines = m_readLines;
    const int32_t w = static_cast<int32_t>(m_imageWidth), h = static_cast<int32_t>(m_imageHeight);
    if (x < 0) {
        pixels += x;
        x = 0;
    }
    if (x + pixels > w)
        pixels = w - x;
    if (y < 0) {
        lines += y;
        y = 0;
    }
    if (y + lines > h)
        lines = h - y;
    const int comps = reader.GetColorMode(), bits = reader.GetBitsPerComponent(),
              interleaving = reader.GetInterleaving(), mode = reader.GetPixelType();
    PtrOf<IRasterBuffer> in;
    RasterBuffer::create(in, mode, lines, comps, bits, pixels, 4 * wordsPerLine(interleaving, bits, pixels, comps),
        interleaving);
    if (!in)
        throw BasicError_OutOfMemory("QZ_C_RotatorMirror::Process ERROR: Unable to allocate input raster buffer.", 0);
    in->SetPosition(x, y);
    // m_x and m_y advance only after a good read, so a failure answers 8 without skipping a strip.
    if (reader.ReadLines(in, lines, x, y, pixels) != 1)
        return 8;
    bool more;
    // Walking back, the strip at or before 0 is the last; walking forward, the one that reaches
    // the far edge. The unclipped members are tested, so 90 + 30 against a width of 100 ends the
    // page.
    if (m_xStep < 0 || m_yStep < 0)
        more = (m_xStep < 0 ? m_x : m_y) > 0;
    else if (m_xStep > 0)
        more = m_x + m_readPixels < w;
    else if (m_yStep > 0)
        more = m_y + m_readLines < h;
    else
        more = true;
    const bool first = m_bandState == 1;
    // State 1 opens a page, 2 continues it, 4 closes it and 5 is a page in one band; process()
    // checks this order.
    in->SetState(more ? (first ? 1 : 2) : (first ? 5 : 4));
    m_x += m_xStep;
    m_y += m_yStep;
    m_input = in;
    return 1;
}

uint32_t QZ_C_RotatorMirror::process(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output,
    PtrOf<CBA_IBase> parameters)
{
    output.release();
    if (!m_reader || m_bandState == 1)
        takeSettings(parameters);
    if (m_reader) {
        const uint32_t r = readPulledBand();
        if (r != 1)
            return r;
    } else {
        m_input = input;
    }
    IRasterBuffer& in = *m_input;
    uint32_t result = 1;
    const int mode = in.GetFormatCode(), interleaving = in.GetOrganisation(), comps = in.GetComponents(),
              bits = in.GetBitsPerComponent(), flags = in.GetState();
    // Each failed test overwrites the code before it, so the last failure is reported: a band with
    // wrong bits and a wrong state answers 5.
    if (mode < 1 || mode > 13)
        result = 3;
    if (interleaving < 1 || interleaving > 3)
        result = 4;
    if (comps != 1 && comps != 3 && comps != 4)
        result = 6;
    if (bits != 1 && bits != 8)
        result = 7;
    int next = 0;
    if (m_bandState == 1 && flags == 1)
        next = 2;
    else if (m_bandState == 1 && flags == 5)
        next = 3;
    else if (m_bandState == 2 && flags == 2)
        next = 2;
    else if (m_bandState == 2 && flags == 4)
        next = 3;
    if (next == 0)
        result = 5;
    else
        m_bandState = next;
    if (result != 1) {
        m_input.release();
        return result;
    }
    const int t = transformRasterBuffer();
    if (t != 1) {
        m_input.release();
        return static_cast<uint32_t>(t);
    }
    // The finished buffer is handed out and, after a turn, the input buffer is kept as target for
    // the next turned band, so a caller must not count on a pushed buffer's contents once
    // process() has taken it.
    output = m_internal;
    m_internal = m_input;
    m_input.release();
    if (m_bandState == 3)
        reset();
    return 1;
}

int QZ_C_RotatorMirror::transformRasterBuffer()
{
    IRasterBuffer& in = *m_input;
    const int c = in.GetComponents(), b = in.GetBitsPerComponent(), interleaving = in.GetOrganisation();
    int p = in.GetPixelsPerLine(), l = in.GetLines();
    int32_t W = static_cast<int32_t>(m_imageWidth), H = static_cast<int32_t>(m_imageHeight);
    const bool odd = m_turn == 1 || m_turn == 3;
    if (odd) {
        std::swap(p, l);
        std::swap(W, H);
    }
    const int32_t words = wordsPerLine(interleaving, b, p, c);
    int x = 0, y = 0;
    in.GetPosition(&x, &y);
    if (m_turn != 0) {
        const char* const resizeFailed =
            "QZ_C_RotatorMirror::transformRasterBuffer ERROR: Unable to resize internal raster buffer.";
        if (!m_internal) {
            RasterBuffer::create(m_internal, in.GetFormatCode(), l, c, b, p, 4 * words, interleaving);
            if (!m_internal)
                throw BasicError_OutOfMemory("QZ_C_RotatorMirror::Process ERROR: Unable to allocate internal raster buffer.", 0);
        } else if (m_internal->SetGeometry(l, c, b, p, 4 * words, interleaving) != 1) {
            m_internal.release();
            throw BasicError_OutOfMemory(resizeFailed, 0);
        }
        if (m_internal->GetData())
            std::memset(m_internal->GetData(), 0, static_cast<size_t>(m_internal->GetLength()));
        m_internal->SetState(in.GetState());
        m_internal->SetFormatCode(in.GetFormatCode());
        const int w = p, n = l;
        // Places the band on the turned page. A 100 x 80 page with a band 30 pixels wide and 80
        // lines high at (30, 0) gives W 80, H 100, w 80, n 30: turn 1 puts it at (0, 40), turn 3
        // at (0, 30).
        if (m_turn == 1)
            m_internal->SetPosition(y, H - x - n);
        else if (m_turn == 2)
            m_internal->SetPosition(W - x - w, H - y - n);
        else
            m_internal->SetPosition(W - y - w, x);
    } else {
        // No copy without a turn: the input buffer itself becomes the output and is mirrored in
        // place, while the spare internal buffer waits in m_input until process() puts it back.
        std::swap(m_internal, m_input);
    }
    if (m_turn == 0 && m_mirror == 0)
        return 1;
    IRasterBuffer& out = *m_internal;
    const int pixelType = c == 1 ? (b == 8 ? 1 : 2) : c == 3 ? (b == 8 ? 0 : 3) : (b == 8 ? 5 : 4);
    const int layout = interleaving == 1 ? 2 : interleaving == 2 ? 1 : 0;
    const int passes = interleaving == 1 ? 1 : c;
    m_mirrors.setOption(layout);
    m_mirrors.configure(out.GetBytesPerLine(), p, l, pixelType, m_mirror);
    int ox = 0, oy = 0;
    out.GetPosition(&ox, &oy);
    if (m_mirror == 1)
        out.SetPosition(W - ox - p, oy);
    else if (m_mirror == 2)
        out.SetPosition(ox, H - oy - l);
    // With 12 bytes per line and three components, plane 1 starts at byte 4 for interleaving 2;
    // for interleaving 3 with 10 lines it starts at byte 120.
    auto planeOf = [&](IRasterBuffer& r, int i) {
        uint8_t* base = r.GetData();
        const size_t bpl = static_cast<size_t>(r.GetBytesPerLine());
        if (interleaving == 1)
            return base;
        if (interleaving == 2)
            return base + static_cast<size_t>(i) * (bpl / static_cast<size_t>(c));
        return base + static_cast<size_t>(r.GetLines()) * bpl * static_cast<size_t>(i);
    };
    for (int i = 0; i < passes; ++i) {
        if (m_turn != 0) {
            IRasterBuffer& src = *m_input;
            BitmapRecord rec;
            rec.pixelsPerLine = src.GetPixelsPerLine();
            rec.lines = src.GetLines();
            rec.bytesPerLine = src.GetBytesPerLine();
            rec.bitOffset = 0;
            rec.lineAlignment = 32;
            rec.sampleLayout = layout;
            rec.quarterTurns = 0;
            rec.data = planeOf(src, i);
            m_rotators.configure(m_turn, pixelType, rec);
            m_rotators.rotate(rec, planeOf(out, i));
        }
        // The mirror runs after the turn, on the output plane; its success code is 0, unlike the 1
        // used by the methods here.
        if (m_mirror != 0 && m_mirrors.processLine(planeOf(out, i)) != 0)
            return 8;
    }
    return 1;
}
