#pragma once
// A host of the PDL kernel driven by a script: it feeds sections (settings, language, data in
// blocks of at most 4092 bytes, with "no data yet" answers when asked), accepts, renders in strips
// and secures the frames the kernel offers, aborts and exits when told, and writes a trace line
// per call it sees.
#include "kernel/include/QzLanguages.h"
#include "kernel/include/QzPdlQuorb.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pdlhost {

class BandStore;
class G4Tiff;
class IRgbTiffPage;
class ThreadedStrips;
struct FrameStrips;
struct StripBuffers;
struct StripRing;

struct Transformation {
    bool set { false };
    tagQZ_PDL_TRANSFORMATION record {};
    int32_t width { 0 };
};

struct Section {
    int32_t emulation { qz::emulationOf(qz::kHp2) };
    int32_t resolution { 600 };
    // The lines' resolution (down the page) when it differs from the pixels' along a line (0: the
    // same).
    int32_t lineResolution { 0 };
    int32_t inputTray { 1 };
    int32_t maximumPlotLength { 0x80000 };
    int32_t colorMode { 0 };
    // HP-GL/2 pens: 0 the host's pen table decides widths, 1 the file's pens (PW) do.
    int32_t penPriority { 0 };
    // HP-GL/2 line attributes: 1 the file's line ends and joins (LA) are drawn, 0 every stroke is
    // round.
    int32_t lineAttributes { 0 };
    // HP-GL/2 default page size in millimetres (0: the automate's own).
    int32_t widthMm { 0 }, lengthMm { 0 };
    std::string data;
    // A section whose only data is one data file reads it from the file, never holding it whole.
    std::string dataFile;
    // 1: the section is seekable for the kernel (a file); it is never answered "no data yet". 0:
    // it is read in blocks. -1 (not given): a TIFF section is seekable when its data is one
    // regular file and no "no data yet" answers are asked for, so its reader never holds the file
    // whole.
    int32_t randomAccess { -1 };
    int32_t emptyReads { 0 }; // "no data yet" answers before the first block
    int32_t emptyReadsBetween { 0 }; // ... and before every further block
    int32_t abortAfterBlocks { -1 }; // pdlAbortSection at the poll after this many blocks
    int32_t exitAfterBlocks { -1 }; // quorbExit at the poll after this many blocks
    int32_t fontType { 1 }; // text sections: 0 is read as ASCII
    std::string fontFile; // text sections: the outline font of font type 3
    int32_t endOfLine { 1 }; // text and ASCII sections
    int32_t textAlignment { 0 }; // text sections: the outline lines' alignment
    int32_t textSize { 10 }; // text sections: the font size in points
    int32_t textOrientation { 0 }; // text sections: not 0 lays the outline lines vertically
    uint16_t textRotation { 0 }; // formatted-text sections: the page's turn in degrees
    int32_t font3Japanese { 0 }; // CC sections: font 3 is a Japanese font
    uint32_t textRgb { 0 }; // text sections: the text colour, 0xRRGGBB
    int32_t ditherAtInterpretation { 1 }; // raster sections: 0 hands contone images to the kernel
    int32_t ditheringMethod { 0 }; // the host's dithering method the section uses (0: none)
    // The section's colour plot render mode: 0 the page's own colours, 1 monochrome, 2 and 3 a
    // monochrome page drawn on the colour planes.
    int32_t plotRender { 0 };
    int32_t sharedPalette { 0 }; // HP-GL/2: 1 shares the pens with the RTL palette
    // HP-GL/2: the host's pattern-rotation answer, handed on to the output as its "pattern rotation
    // supported" option; the kernel turns downloaded patterns with the plot whatever it is.
    int32_t patternRotation { 0 };
    // HP-GL/2: 0 the plot size (PS) makes the page, not 0 the default page size stays.
    int32_t psType { 0 };
    // HP-GL/2: the merge control without parameters merges (operation 168) when 1, else replaces
    // (252).
    int32_t fusion { 0 };
    int32_t supportOrientation { 0 }; // TIFF and CALS sections: 1 applies the file's orientation
    // TIFF sections: how a CCITT image's BlackIsZero is read: 0 as WhiteIsZero, 1 kept as the file
    // says, 2 as WhiteIsZero always. -1 takes the kernel's reset default (1), so a min-is-black fax
    // file prints the right way round unless the script says otherwise.
    int32_t tiffPhotometric { -1 };
    int32_t stripLines { 0 }; // lines a strip in this section (0: the script's)
    Transformation transformation; // this section's transform (unset: the script's)
};

// An entry of the render call's colour-profile list.
struct CmmEntry {
    int32_t scope { 0 };
    std::string inputRgb, inputCmyk, outputRgb, outputCmyk; // empty: not given
    int32_t intent { 0 }, quality { 2 }, module { 0 };
};

// A dithering method whose one cell serves every plane: `order` gives each cell pixel's place in
// the dot order (row by row); the n-th of N pixels (from 0) is inked by levels above n x 255 / N,
// or, with `inked` above 0, from level n + 1 on for the first `inked` pixels (the others never).
struct HalftoneCellScript {
    uint16_t width { 0 }, height { 0 };
    std::vector<uint16_t> order;
    int32_t inked { 0 };
};

struct Script {
    int32_t heap { 8274316 }; // 4,000,000 plus the 4,274,316 the image processor states for colour mode 0
    // `heap` given: the heap is that size. Otherwise it grows by what the largest section needs
    // beyond it (a JPEG's work memory; for HP-GL/2 and CC, about 17 MB for the largest polygon
    // buffer), up to heapLimit.
    bool heapSet { false };
    int64_t heapLimit { 1073741824 };
    int32_t colorModeSupported { 0 };
    int32_t stripLines { 64 };
    int32_t colorMode { 0 }; // colour mode of the rendered strips (0..4); pages are written 1-bit
    int32_t stripWidth { 0 }; // pixels per strip line; 0: the page width rounded up to 32
    std::vector<int32_t> scriptedLanguages; // internal codes served by the scripted automate
    std::vector<Section> sections;
    Transformation transformation;
    std::string output; // page files, "%d" is the page number; empty: none
    bool exitWhenDone { true };
    // Called with every finished page (1-bit, MSB first, lines of width / 8 bytes), before it is
    // written; the page is the first imageWidth pixels of each line (the rest pads the strips).
    std::function<void(const std::vector<uint8_t>& bits, int32_t width, int32_t lines, int32_t imageWidth)> pageSink;
    // Called with every strip rendered strip after strip on the kernel's thread, as the kernel
    // left them (`planes` planes, each `count` lines of `lineBytes`), before they are folded.
    std::function<void(int32_t first, int32_t count, int planes, size_t lineBytes, const uint8_t* const* plane)>
        stripSink;
    // The render call's colour-profile list and its selection mode.
    std::vector<CmmEntry> cmms;
    int32_t cmmStrategy { 0 };
    // The ink-generation table handed at the start: 256 black-ink usage bytes and the
    // under-colour removal rate (empty: none).
    std::vector<uint8_t> inkGeneration;
    // Dithering methods 1, 2, ... handed to the kernel at its start.
    std::vector<HalftoneCellScript> halftoneCells;
    // "timing": the run ends with a line of seconds spent in all, rasterizing and encoding.
    bool timing { false };
    int32_t inkReduction { 0 }; // render_parms.ink_reduction of every strip
    // "render-call basic": strips go through pdlRenderFrame (the first profile entry inline)
    // instead of pdlRenderFrameExtended, one after the other.
    bool basicRenderCall { false };
    // Threads rendering the strips of a page (0: one per core the process may run on, at most
    // kMaxThreads); 1 renders strip after strip on the kernel's thread.
    int32_t threads { 0 };
    static constexpr int32_t kMaxThreads = 16;
    // "dither-cell SIZE INKED": a dithering method (added to `halftoneCells`) selected in every
    // section without its own: a SIZE x SIZE cell whose levels ink one more pixel each up to
    // INKED pixels (0: none).
    int32_t ditherCellMethod { 0 };
    // The most bytes the host takes for one page or strip buffer; a larger frame is not rendered.
    // (A page written to its file strip by strip is not held: only its strips count.)
    uint64_t maxBufferBytes { uint64_t(1) << 30 };
};

// Reads a script; false with a message on a bad line.
bool parseScript(const std::string& text, const std::string& baseDir, Script& out, std::string& error);

class ScriptedHost final : public IPil, public IMsgLog {
public:
    explicit ScriptedHost(Script script);
    ~ScriptedHost() override;

    // Runs the kernel to its exit; the trace holds one line per event.
    void run();
    const std::vector<std::string>& trace() const { return m_trace; }
    // Frames whose strips were rendered on several threads.
    int framesOnThreads() const { return m_framesOnThreads; }
    // Partial frames rendered on the threads while the kernel went on into the next.
    int framesRenderedAhead() const { return m_framesAhead; }
    // Strip buffers made for the renderers' threads: the ring is made once for the frames of a
    // page that follow each other with the same strips.
    int stripSlotsMade() const { return m_stripSlotsMade; }
    // Each trace line is also written there as it happens (a long render shows its progress).
    void setTraceSink(std::ostream* sink) { m_traceSink = sink; }
    int pagesWritten() const { return m_pages; }
    // One line per section the kernel refused, that ended in an error or produced no page (unless
    // the script aborted it or asked the kernel to exit), and per page that could not be written.
    const std::vector<std::string>& failures() const { return m_failures; }
    // One line per section whose page came out with commands skipped or replaced (a warning: the
    // page is delivered): "section N: K commands skipped: CA (byte 212: unknown command), ...".
    const std::vector<std::string>& warnings() const { return m_warnings; }
    // The section (from 1) that drew page `page` (from 1), and whether a section failed: its
    // pages are not the file's (the host removes the files it wrote of them).
    size_t sectionOfPage(int page) const
    {
        return page >= 1 && size_t(page) <= m_pageSections.size() ? m_pageSections[size_t(page) - 1] : 0;
    }
    bool sectionFailed(size_t section) const
    {
        return std::find(m_failedSections.begin(), m_failedSections.end(), section) != m_failedSections.end();
    }

    // The most bytes the host takes for one page or strip buffer unless the script says less.
    static constexpr uint64_t kMaxBufferBytes = uint64_t(1) << 30;
    // The strip buffers of a page rendered on several threads, in all.
    static constexpr uint64_t kStripsInFlightBytes = uint64_t(32) << 20;

    int pilSeekSectionData(long long offset, int origin) override;
    long long pilTellSectionData() override;
    int pilReadData(void** buffer) override;
    int pilReadSectionData(void* buffer, int size) override;
    int pilIsEndOfSectionReached() override;
    void pilReportError(uint32_t error) override;
    void pilScheduleFrame(const QZ_FRAME_TAG* frameTag, int completionState, int surviveBitmap) override;
    void pilFrameTransformed(double maxScalingFactorApplied, int frameId, int minX, int minY, int maxX, int maxY) override;
    void pilFrameRendered(int frameId, int copies, int state, int timeout, int surviveBitmap) override;
    void pilSecureFrame(int frameId) override;
    void pilEndOfSection() override;
    void pilSectionAborted() override;
    void pilPoll(int block) override;
    void log(int severity, int reserved, const char* text, const void* extra, int extraSize) override;

private:
    // The frames of a page rendered on several threads.
    friend class ThreadedStrips;

    struct Offered {
        int32_t id;
        QZ_FRAME_TAG tag;
        bool partial;
    };

    void startSection();
    // The section's state at its start and its data file opened; true when that is one regular
    // file.
    bool openSection(const Section& s);
    tagQZ_PDL_SETTINGS sectionSettings(const Section& s, bool regularFile);
    // The script's dithering methods as the kernel is handed them; how many.
    size_t makeDitheringMethods();
    // The heap the kernel is started with (Script::heap, heapSet, heapLimit).
    int32_t heapSize() const;
    // The display-list bands of a TIFF section's first image on a one-bit page (0: no TIFF image).
    static int64_t tiffBandBytes(const Section& s);
    // What the paths of a drawing's next frame take beyond those at 600 dpi, at the section's
    // resolution, while the frame before it renders on the threads (0 up to 600 dpi).
    static int64_t nextFrameGrowth(const Section& s);
    static constexpr size_t kHeadBytes = 1 << 20; // a section's bytes read for its header
    void closeSectionFile();
    // A frame the kernel asks to be secured, stage by stage: transformed, refused when nothing of
    // it is on the page or it is more than the host holds, its page's output opened, its strips
    // rendered (on several threads, or in turn), and the page written after its final frame.
    void renderAndSecure(int32_t id);
    void transformFrame(Offered& frame, const Transformation& transformation);
    // True when the frame was secured unrendered: all of its drawing lies off the page.
    bool securedOffSheet(const Offered& frame, const Transformation& transformation);
    // The page being assembled is given up: its swap area, band store and lines.
    void dropPage();
    // The band store of a page whose first frame is partial.
    void keepEarlierFrames(const Offered& frame);
    FrameStrips stripsOf(const Offered& frame) const;
    // True when the frame was secured unrendered: it takes more than the host holds.
    bool refusedAsTooLarge(const Offered& frame, const FrameStrips& strips);
    // The page's TIFF (group 4 or RGB) opened for its strips when they are streamed.
    void openPageOutput(const FrameStrips& strips, uint32_t imageWidth);
    // The page held for frames not streamed, grown to the frame's size.
    void holdPage(const FrameStrips& strips, uint32_t imageWidth);
    void makeStripBuffers(const FrameStrips& strips, StripBuffers& buffers) const;
    QZ_PDL_RENDER_FRAME_PARMS_EXTENDED stripParms(
        const FrameStrips& strips, StripBuffers& buffers, int32_t first, int32_t count) const;
    // A rendered strip into the page held, or into its own lines of a streamed page.
    void foldStrip(const FrameStrips& strips, StripBuffers& buffers, int32_t first, int32_t count);
    // The kernel's strip renderers for the frame (0: the strips are rendered in turn).
    int openStripRenderers(const FrameStrips& strips);
    // The frame secured once its strips are rendered; the page written after its final frame.
    void secureRendered(int32_t id, bool partial);
    // The partial frame rendered on the threads while the kernel interprets: its strips written
    // once they are all done, and the frame secured (`waited`: the kernel waits for it).
    void finishAhead(bool waited);
    // Strip after strip on the kernel's thread.
    void renderStripsInTurn(const FrameStrips& strips);
    void renderStripInTurn(const FrameStrips& strips, StripBuffers& one, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& rp,
        int32_t first, int32_t count);
    void writeStripInTurn(const FrameStrips& strips, StripBuffers& one, int32_t first, int32_t count);
    // The threads the pages are rendered with.
    int32_t renderThreads() const;
    void writePage();
    // The width a page file takes: the frame tag's image width, within the page's.
    int32_t imageWidthOfPage() const;
    // Colour rows of the page's width to the streamed RGB TIFF, cut to the image's width.
    void addColourLines(const uint8_t* rows, int32_t count);
    // The page as a PBM file of the image's width.
    bool writePbm(const std::string& name) const;
    void note(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void endOfSection();
    // The section's warning line from the kernel's skip messages and its command-level error
    // classes (missing parameter, out of range, wrong kind, unsupported).
    void warnOfSection();
    // A warning of the kernel that names a skipped command: kept for the section's warning line.
    bool takeSkipMessage(const std::string& text);
    // Removes the pages an earlier run left under the output's names.
    void removeOldOutput();

    Script m_script;
    QzPdlQuorb m_kernel;
    // A partial frame of a page kept in the band store renders on the threads while the kernel
    // goes on interpreting (the kernel takes it off the page's display list); it is secured from
    // a later poll, before the host does anything else for the kernel.
    std::unique_ptr<ThreadedStrips> m_ahead;
    int32_t m_aheadId { -1 };
    int32_t m_aheadBlocks { 0 }; // blocks the kernel had read when the frame's strips started
    int m_framesAhead { 0 };
    std::vector<std::string> m_trace;
    // The kernel's messages and errors may come from the threads rendering strips.
    mutable std::recursive_mutex m_hostLock;
    std::ostream* m_traceSink { nullptr };
    std::vector<std::string> m_failures;
    std::vector<std::string> m_warnings;
    std::vector<size_t> m_pageSections; // the section of each page
    std::vector<size_t> m_failedSections;
    // The section's skipped commands ("CA (byte 212: unknown command)") and how many the kernel
    // counted without listing them.
    std::vector<std::string> m_sectionSkips;
    int m_sectionUnlisted { 0 };
    // The section running: pages when it began, kernel errors, the first kernel message of
    // severity 0 or 1 and whether the script stopped it.
    int m_sectionFirstPage { 0 };
    uint32_t m_sectionErrors { 0 };
    int32_t m_errorReports { 0 }; // errors the kernel reported, counted
    bool m_scalingRefused { false }; // the kernel refused the scaling of the frame being transformed
    std::string m_sectionReason;
    bool m_sectionStopped { false };
    bool m_sectionFailed { false }; // a line for the section is in m_failures
    bool m_pageRefused { false }; // a frame of this section was too large to hold
    // The kernel's word on the page being offered: what of its drawing lies off the page, and
    // whether all of it does (the page is then not written).
    std::string m_pageOffSheet;
    bool m_pageAllOffSheet { false };
    std::vector<std::string> m_sectionWarnings; // what a reader stepped over: "TIFF: a PackBits run ..."
    std::vector<std::string> m_sectionOffSheet; // "page N: 38% of the drawing lies off the page (...)"
    size_t m_next { 0 }; // next section to start
    bool m_running { false };
    const Section* m_section { nullptr };
    size_t m_position { 0 };
    size_t m_sectionSize { 0 };
    int m_sectionFile { -1 }; // the open data file of a file section
    // What was read of it ahead of the kernel's blocks: bytes from m_readAheadAt on.
    static constexpr size_t kReadAhead = 256 * 1024;
    std::vector<uint8_t> m_readAhead;
    size_t m_readAheadAt { 0 };
    size_t m_readAheadLength { 0 };
    bool m_randomAccess { false }; // the section running is seekable for the kernel
    int32_t m_emptyLeft { 0 };
    int32_t m_blocks { 0 };
    bool m_abortSent { false };
    // The strip the kernel renders now (count 0 outside a render call).
    struct StripInProgress {
        int32_t first { 0 }, count { 0 }, lines { 0 };
    } m_strip;
    bool m_exitSent { false };
    int32_t m_nextId { 1 };
    std::vector<Offered> m_offered; // offered, not yet accepted
    std::vector<Offered> m_listed;
    std::vector<int32_t> m_toSecure;
    // The page being assembled from its frames: 1-bit, lines x bytes per line.
    std::vector<uint8_t> m_page;
    // The page in colour (RGB, 3 bytes a pixel): strips of every mode darken it.
    std::vector<uint8_t> m_colourPage;
    // What the kernel is handed of the script's dithering methods and profile list.
    std::vector<std::vector<uint16_t>> m_levelTables;
    std::vector<std::vector<uint16_t>> m_cellPositions;
    std::vector<QZ_DITHERING_INFO> m_ditheringInfos;
    std::vector<QZ_DITHERING_METHOD> m_ditheringMethods;
    std::vector<QZ_CMM_ENTRY> m_cmmEntries;
    int32_t m_pageWidth { 0 }, m_pageLines { 0 };
    int32_t m_imageWidth { 0 }; // the frame tag's width (m_pageWidth rounds it up to 32)
    int m_pages { 0 };
    int32_t m_resolution { 300 };
    double m_rasterizeSeconds { 0 }, m_encodeSeconds { 0 };
    int m_framesOnThreads { 0 };
    // The renderers' ring of strip buffers, kept from one partial frame of a page to the next
    // (made again, the slots on the threads that first use them, per frame, it left blocks of the
    // allocator's arenas resident between frames) and given back after the page's last frame.
    std::unique_ptr<StripRing> m_stripRing;
    int m_stripSlotsMade { 0 };
    // TIFF output: group 4 pages, one file per page (a "%d" in the name) or all in one file.
    std::unique_ptr<G4Tiff> m_tiff;
    bool m_streamed { false }; // the page went to the TIFF file strip by strip
    // A colour TIFF page goes to its file strip by strip from its final frame (null: the file
    // could not be made, the page is not written).
    bool m_streamedColour { false };
    std::unique_ptr<IRgbTiffPage> m_rgbTiff;
    std::vector<uint8_t> m_croppedColour; // a strip's colour rows cut to the image's width
    bool tiffOutput() const;
    std::string pagePath(int page) const;
    bool openTiffFor(int page);
    int m_polls { 0 };
    // The swap area handed with the transformation of a page flushed in partial frames: an
    // unnamed temporary file, one per page.
    std::unique_ptr<std::iostream> m_swap;
    bool m_pagePartial { false };
    // A one-bit TIFF page flushed in partial frames: the strips its earlier frames drew, merged
    // with each later frame strip by strip and written with the final one.
    std::unique_ptr<BandStore> m_bands;
};

} // namespace pdlhost
