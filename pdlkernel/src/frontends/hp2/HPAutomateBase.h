#pragma once
// What the HP vector automates share: the page set up from the host's device settings, the
// host settings the kernel asks for, and the replies the handlers post back.
#include "frontends/hp2/HP2HostCodes.h"
#include "frontends/hp2/HP2Interpreter.h"
#include "frontends/hp2/HPVurnGraphics.h"
#include "graphics/Vurn.h"
#include "kernel/include/QzAutomateRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

class HPAutomateBase : public QuorbAutomate, protected HP2PageEvents {
protected:
    explicit HPAutomateBase(const QzAutomateArgs& a)
        : QuorbAutomate(a.blocks, a.memoryManager, a.host, a.record, a.user, a.drain)
    {
    }

    // The page in device pixels from the host's resolutions and default limits (Y limit then
    // X limit, in millimetres; 210 mm wide and 300 dpi where the host gives none, and no length
    // for a roll the host gives without one), a fresh Vurn with its raster processor, and the
    // device of the drawing seam.
    void setUpPage(Vurn& vurn, HPVurnGraphics& graphics)
    {
        uint16_t rx = 300, ry = 300;
        getResolutionX(rx);
        getResolutionY(ry);
        float limits[4] = { 0, 0, 0, 0 };
        getDefaultLimits(limits);
        const float lengthMm = limits[2] > 0 ? limits[2] : 0.0f;
        const float widthMm = limits[3] > 0 ? limits[3] : 210.0f;
        m_length = lengthMm / 25.4f * static_cast<float>(ry ? ry : 300);
        m_width = widthMm / 25.4f * static_cast<float>(rx ? rx : 300);
        m_layer = &vurn;
        vurn.initialise();
        // The output type decides how opaque figures are cleared.
        vurn.setupRasterProcessor();
        // The device's x runs along the paper, down its lines: its resolution is the lines'.
        graphics.setDevice(ry ? ry : 300, rx ? rx : 300, m_length);
    }

    // The setting changes both automates pass on to the kernel, which reads them again; other
    // events are not the kernel's.
    static constexpr int32_t kSettingEvents[] = {
        hp2host::kEventColourMode,
        hp2host::kEventPixelSize,
        hp2host::kEventMedia,
        hp2host::kEventMargins,
        hp2host::kEventScaling,
        hp2host::kEventPageRotation,
        hp2host::kEventMirror,
        hp2host::kEventOrigin,
        hp2host::kEventDefaultLimitsAt,
        hp2host::kEventAllSettings,
        hp2host::kEventPsType,
        hp2host::kEventMerge,
        hp2host::kEventEmulationLevel,
        hp2host::kEventAutoRotate,
        hp2host::kEventPenTable,
        hp2host::kEventLineAttributes,
        hp2host::kEventWidthScaleMode,
        hp2host::kEventKanjiFontStandard,
        hp2host::kEventPatternRotation,
        hp2host::kEventVectorLanguageFlag,
        hp2host::kEventClipPlotSize,
    };
    static bool isSettingEvent(int32_t event)
    {
        return std::find(std::begin(kSettingEvents), std::end(kSettingEvents), event) != std::end(kSettingEvents);
    }

    // Announces the page size in whole pixels. Media without a length (a roll) posts a length of
    // 0: the page is then as long as the drawing's frame. Posting the plot fitted on the roll cut
    // off every drawing longer than that plot.
    uint32_t postPageSize(const HPKernel&)
    {
        m_pageWidth = static_cast<int32_t>(m_width);
        m_pageLength = m_length > 0 ? static_cast<int32_t>(m_length) : 0;
        return postPair(m_pageLength, m_pageWidth);
    }

    uint32_t reply(int32_t code, const float* v, int count, const TokenBuffer* text) override
    {
        auto word = [&](int i) { return i < count ? static_cast<int32_t>(std::lround(v[i])) : 0; };
        // HP-GL's output commands answer in text.
        if (text && count == 0 && code != hp2host::kMessageText && code != hp2host::kIdentification)
            return postReplyText(code, *text);
        switch (code) {
        case hp2host::kMessageText:
            return postText96(*text);
        case hp2host::kIdentification:
            return postText97(*text);
        case hp2host::kErrorNumber:
            return postValue99(word(0));
        case hp2host::kStatusByte:
            return postStatusByte(static_cast<uint8_t>(word(0)));
        case hp2host::kNotReady:
            return postNotReady(word(0));
        case hp2host::kHardClip:
            return postHardClipLimits(float(word(0)), float(word(1)), float(word(2)), float(word(3)));
        case hp2host::kP1P2:
            return postP1P2(float(word(0)), float(word(1)), float(word(2)), float(word(3)));
        case hp2host::kPenZero:
            // Pen 0 on a drawn page may end the frame (the host's SP0 type): the next frame is
            // announced with the page's size again, as after a page boundary.
            m_newPage = true;
            return postPenSelect(word(0));
        case hp2host::kDigitizePoint:
            return postDigitizePoint();
        case hp2host::kDigitizeClear:
            return postDigitizeClear();
        case hp2host::kDigitizedPoint:
            return postDigitizedPoint(word(0), word(1), word(2));
        case hp2host::kLabelTerminator:
            return postByte(static_cast<uint8_t>(word(0)));
        case hp2host::kPageSize:
            // The kernel's x runs along the paper: its sizes are the page's length, then its width.
            return postPair159(word(0), word(1));
        case hp2host::kStrayBytes:
            return postStatus154(word(0));
        case hp2host::kRtlWithoutPlotSize:
            return post160();
        default:
            return post(code);
        }
    }

    // The command a step failed on, named beside the error class for the kernel's warning.
    // constructBytes: the failed construct's bytes from its first, where they are more than
    // the kernel steps back over (the decoder steps back over bytes it holds itself).
    void nameFailedCommand(const char* name, bool unknown, int32_t constructBytes = 0)
    {
        noteConstruct(
            name && name[0] ? name : nullptr, unknown ? "unknown command" : nullptr, constructBytes, bytesHeld());
    }
    // The bytes of the command being carried out, up to the read position, and the bytes the
    // decoder took from the input ahead of it.
    virtual int32_t commandBytes() const = 0;
    virtual int32_t bytesHeld() const { return 0; }

    // Host settings of the kernel.
    uint32_t colourMode(int32_t& out) override { return getColourMode(out); }
    // The pixel's size along the device's x (the lines, the second answer), then across. Taken in
    // the host's order, the line resolution's size would run across the paper: on a section of
    // unequal resolutions pens and line ends came out the wrong width and length on paper.
    uint32_t pixelSize(float& x, float& y) override { return getPixelSize(y, x); }
    // The media limits in device pixels, the length first: the kernel's x runs along the paper.
    uint32_t defaultLimits(float (&out)[4]) override
    {
        out[0] = out[1] = 0, out[2] = m_length, out[3] = m_width;
        return 0;
    }
    uint32_t scaling(float& x, float& y) override { return getScaling(x, y); }
    // Quarter turns of the page (request 11) and its mirror code (request 12).
    uint32_t pageRotation(int16_t& out) override { return getAsciiFlag(out); }
    uint32_t mirror(uint16_t& out) override { return getReservedFlag(out); }
    uint32_t origin(int32_t& out) override
    {
        int32_t o = 0;
        const uint32_t s = getOrigin(o);
        // The placement corners of the host's setting; anything else is the lower left.
        if (s == 0)
            out = o >= 0 && o <= 4 ? o : 0;
        return s;
    }
    uint32_t psType(uint8_t& out) override { return getPsType(out); }
    uint32_t emulationLevel(int32_t& out) override { return getEmulationLevel(out); }
    uint32_t paletteMode(int32_t& out) override { return wordRequest(hp2host::kRequestPaletteMode, out); }
    uint32_t patternRotation(int32_t& out) override { return wordRequest(hp2host::kRequestPatternRotation, out); }
    uint32_t ditherAtInterpretation(int32_t& out) override { return getRasterDitheringAtInterpretation(out); }
    uint32_t colourPlotRendering(int32_t& out) override { return getColourPlotRendering(out); }
    uint32_t nativeResolution(int32_t& out) override { return getNativeResolution(out); }
    uint32_t defaultLimitsAt(float (&out)[4]) override
    {
        const uint32_t s = request(hp2host::kRequestDefaultLimitsAt);
        if (s == 0)
            for (int i = 0; i < 4; ++i)
                out[i] = m_request.floatWord(i + 1);
        return s;
    }
    uint32_t widthScaleMode(int32_t& out) override { return wordRequest(hp2host::kRequestWidthScaleMode, out); }
    uint32_t kanjiFontStandard(int32_t& out) override { return wordRequest(hp2host::kRequestKanjiFontStandard, out); }
    uint32_t vectorLanguageFlag(int32_t& out) override { return getVectorLanguageFlag(out); }
    // The digitized point of DP (answer words 2 and 3).
    uint32_t digitizedPoint(float& x, float& y) override
    {
        const uint32_t s = request(hp2host::kRequestDigitizedPoint);
        if (s == 0)
            x = m_request.floatWord(2), y = m_request.floatWord(3);
        return s;
    }
    uint32_t longMedia(int on) override { return m_layer ? m_layer->setDlWord(130, on) : 0; }

    // The graphics layer of the page, once set up.
    Vurn* m_layer { nullptr };
    int32_t m_pageWidth { 0 };
    int32_t m_pageLength { 0 };
    // The next step announces the page size (a new frame begins).
    bool m_newPage { false };
    float m_width { 0 };
    float m_length { 0 };
};
