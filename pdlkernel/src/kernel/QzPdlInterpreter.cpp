#include "kernel/QzPdlInterpreter.h"

#include "displaylist/DisplayListFactory.h"
#include "kernel/AutomateRegistry.h"
#include "kernel/KernelMessages.h"
#include "kernel/QzBlockInputStream.h"
#include "kernel/QzFileInputStream.h"
#include "kernel/QzPdlMemoryManager.h"
#include "kernel/QzPdlRdl.h"
#include "kernel/include/QzErrorClasses.h"
#include "kernel/QzPdlSectionContext.h"

#include <algorithm>
#include <cstddef>

#include <cstdio>
#include <cstring>
#include <new>

namespace {
constexpr int32_t kBlock = 4092;
constexpr uint32_t kUnsupported = 0x1000000;
constexpr int32_t kMaxPagePixels = 1 << 29;

uint32_t drainThunk(void* driver) { return static_cast<QzPdlInterpreter*>(driver)->drainDisplayList(); }

uint32_t hostThunk(void* driver, HostRequest* request, intptr_t, intptr_t)
{
    return request ? static_cast<QzPdlInterpreter*>(driver)->answer(*request) : kUnsupported;
}
} // namespace

QzPdlInterpreter::QzPdlInterpreter(const QzPdlSectionContext& context, QzPdlMemoryManager* core)
    : m_context(context), m_core(core)
{
    m_message.resetItems();
    // A seekable TIFF section gets the file stream when its automate is made (prepare).
    m_stream.reset(new (std::nothrow) QzBlockInputStream(core));
    if (!m_stream)
        qz::assertFailed("QZ_PDL : Creation of blis failed", "../src/Interp", __LINE__);
}

QzPdlInterpreter::~QzPdlInterpreter()
{
    if (m_automate) {
        try {
            m_automate->notify(70, 0, 0);
        } catch (...) {
        }
    }
    m_automate.reset();
}

void QzPdlInterpreter::resetPage()
{
    m_copies = 1;
    m_pageWidth = m_pageLength = 0;
    if (m_language == qz::kAscii || m_language == qz::kText) {
        float first = 0, second = 0;
        m_context.pageLimits(first, second);
        if (!(m_language == qz::kText && m_context.text().fit_page_to_text)) {
            m_pageWidth = static_cast<int32_t>(second);
            m_pageLength = static_cast<int32_t>(first);
        }
    }
    m_scannedData = 0;
}

void QzPdlInterpreter::prepare(QzPdlRdl* link, FullHandler full, void* handler, IPil* pil, const bool* aborted,
    const bool* exitRequested)
{
    m_language = m_context.languageCode();
    m_pendingPage = false;
    m_errors = 0;
    m_skips = 0;
    m_skipEnd = 0;
    m_skipSubject[0] = '\0';
    m_pil = pil;
    m_full = full;
    m_handler = handler;
    m_link = link;
    m_aborted = aborted;
    m_exitRequested = exitRequested;
    resetPage();
    // Only the TIFF and DWF automates seek: in a seekable section they read the file where they
    // need it (the DWF library through its stream); the other automates read blocks.
    m_automate.reset();
    m_file.reset();
    if (m_context.randomAccess() && (m_language == qz::kTiff || m_language == qz::kDwf)) {
        m_file.reset(new (std::nothrow) QzFileInputStream(m_core));
        if (!m_file || !m_file->valid()) {
            m_file.reset();
            qz::assertFailed("QZ_PDL : Creation of fis failed", "../src/Interp", __LINE__);
        } else {
            m_file->attach(pil);
        }
    }
    QzAutomateFactory factory = qz::automateFactory(m_language);
    if (!factory || !input()) {
        qz::message(1, "QZ_PDL : no interpreter available for this language");
        return;
    }
    QzAutomateArgs args;
    args.blocks = input();
    args.file = m_file.get();
    QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), args.memoryManager, m_core);
    args.host = hostThunk;
    args.record = &m_message;
    args.user = this;
    args.drain = drainThunk;
    args.displayList = link ? link->displayList() : nullptr;
    m_automate.reset(factory(args));
    if (!m_automate) {
        qz::message(1, "QZ_PDL : no interpreter available for this language");
        return;
    }
    if (m_automate->checkIntegrity() != 0) {
        m_automate.reset();
        qz::message(1, "QZ_PDL : Pb with interpreter integrity - section will be bypassed");
        return;
    }
    static constexpr int32_t kStart[] = { 69, 76, 77, 78, 80, 79, 85, 86, 83, 84, 90, 91 };
    for (int32_t c : kStart)
        command(c);
    const int32_t l = m_language;
    if ((l == qz::kHp2 || l == qz::kCc) && m_context.penPriority() == 0)
        command(82);
    if (l == qz::kHp2)
        command(89);
    if (l == qz::kHp2 || l == qz::kHp || l == qz::kCc)
        command(93);
    if ((l == qz::kHp2 && m_context.hp2().pattern_rotation_supported == 1)
        || (l == qz::kHp && m_context.hp().pattern_rotation_supported == 1))
        command(92);
    if (l == qz::kHp2 || l == qz::kHp)
        command(94);
    if (l == qz::kText)
        command(95);
    if (l == qz::kDwf) {
        command(57);
        command(173);
        command(175);
    }
}

uint32_t QzPdlInterpreter::setupLanguage()
{
    if (!m_automate)
        return 0x1000;
    int32_t need = 0;
    const uint32_t r = m_automate->languagePartitionSize(need);
    if (r == 1024)
        return 0;
    if (r != 0 || need < 0 || !m_core->initializeLanguagePartition(need))
        return 0x1000;
    m_automate->setLanguagePartition(need);
    return 0;
}

void QzPdlInterpreter::command(int32_t event)
{
    if (m_automate)
        m_automate->notify(event, 0, 0);
}

void QzPdlInterpreter::attachLink(QzPdlRdl* link)
{
    m_link = link;
    resetPage();
    if (m_automate && link)
        m_automate->setDisplayList(link->displayList());
}

void QzPdlInterpreter::drain()
{
    if (m_drained)
        return;
    m_drained = true;
    // A seekable section is not read to its end.
    if (m_ended || !m_pil || m_file)
        return;
    uint8_t scratch[kBlock];
    for (;;) {
        const int n = m_pil->pilReadSectionData(scratch, kBlock);
        if (n < 0)
            break;
        if (n == 0) {
            // Nothing ready: let the host work; an exit ends the wait.
            m_pil->pilPoll(0);
            if (m_exitRequested && *m_exitRequested)
                break;
        }
    }
    m_ended = true;
}

void QzPdlInterpreter::bypass()
{
    qz::message(1, "QZ_PDL : section is bypassed");
    drain();
}

QzInputStream* QzPdlInterpreter::input() const
{
    if (m_file)
        return m_file.get();
    return m_stream.get();
}

int QzPdlInterpreter::addBlock()
{
    auto* block = static_cast<uint8_t*>(m_core->allocate(qz::kKernel, kBlock));
    if (!block) {
        qz::message(1, "[QzPdlInterpreter::addNewBIS] Not enough memory for BLIS");
        return 2;
    }
    for (;;) {
        const int n = m_pil->pilReadSectionData(block, kBlock);
        if (n < 0 || n > kBlock) {
            m_core->free(qz::kKernel, block);
            m_ended = true;
            m_stream->setEnded();
            return 1;
        }
        if (n > 0) {
            if (!m_stream->addBlock(block, n)) {
                qz::message(0, "[QzPdlInterpreter::addNewBIS]addBlock failed !");
                m_core->free(qz::kKernel, block);
                return 2;
            }
            return 0;
        }
        // No data yet: the host answers inside its poll; an abort or an exit ends the section.
        m_pil->pilPoll(0);
        if ((m_aborted && *m_aborted) || (m_exitRequested && *m_exitRequested)) {
            m_core->free(qz::kKernel, block);
            return 3;
        }
    }
}

int64_t QzPdlInterpreter::position() const
{
    if (m_file)
        return m_file->tell();
    return m_stream ? m_stream->position() : 0;
}

void QzPdlInterpreter::warnSkipped(uint32_t r)
{
    const bool skipped = (r & qzstep::kErrorMask) != 0;
    const char* reason = m_message.noteReason;
    if (!reason[0])
        reason = (r & qzstep::kMissingParameter) ? "a parameter is missing"
            : (r & qzstep::kOutOfRange)           ? "a value is out of range"
            : (r & qzstep::kWrongKind)            ? "not understood"
            : (r & qzstep::kUnsupported)          ? "not supported"
                                                  : "not carried out";
    const int32_t bytes = skipped ? m_message.status : m_message.noteBytes;
    const int64_t at = std::max<int64_t>(0, position() - m_message.noteHeld - std::max<int32_t>(bytes, 1));
    // The bytes of a skipped command are read again after it (all but its first), or the decoder
    // starts over at its second letter: what fails in them is the same run of bytes the decoder
    // cannot read; so is what fails right after them without a name of its own (the rest of a
    // failed command's parameters, its letters read again). A command of another name that
    // starts where they end is one of its own.
    const char* subject = m_message.noteSubject;
    const bool sameName = subject[0] == '\0' || std::strncmp(subject, m_skipSubject, sizeof m_skipSubject) == 0;
    const bool again = skipped && m_skips > 0 && (at < m_skipEnd || (at == m_skipEnd && sameName));
    // The construct's extent: the bytes stepped back over, or all of them where the front-end
    // says it stepped back over some itself.
    const int32_t extent = std::max<int32_t>(std::max<int32_t>(bytes, 1), skipped ? m_message.noteBytes : 0);
    if (skipped)
        m_skipEnd = std::max(again ? m_skipEnd : 0, at + extent);
    if (skipped && !again)
        std::snprintf(m_skipSubject, sizeof m_skipSubject, "%s", subject);
    if (!again && ++m_skips <= kListedSkips)
        qz::message(2, "QZ_PDL : skipped %s at byte %lld: %s", m_message.noteSubject[0] ? m_message.noteSubject : "data",
            static_cast<long long>(at), reason);
    m_message.noteSubject[0] = m_message.noteReason[0] = '\0';
    m_message.noteBytes = m_message.noteHeld = 0;
}

void QzPdlInterpreter::reportUnlistedSkips()
{
    if (m_skips > kListedSkips)
        qz::message(2, "QZ_PDL : skipped %d more commands", int(m_skips - kListedSkips));
}

void QzPdlInterpreter::pushBackAfterError(int32_t count, bool minusOne)
{
    if (count == 0 && minusOne) {
        uint8_t b = 0;
        input()->getByte(b);
        return;
    }
    if (count >= 1 && count <= 4096 && m_language != qz::kCc) {
        const int32_t n = minusOne ? count - 1 : count;
        if (n > 0 && input()->pushBack(n) != 0) {
            uint8_t b = 0;
            while (input()->getByte(b) == 0) { }
        }
    }
}

int QzPdlInterpreter::step()
{
    if (m_drained || m_interrupted)
        return 3;
    if (!m_automate) {
        bypass();
        return 3;
    }
    uint32_t r = m_automate->step();
    if (r != 8 && ((r & qzstep::kErrorMask) || m_message.noteSubject[0]))
        warnSkipped(r);
    if (r == 8) {
        m_errors |= qz::kErrorNotThisLanguage;
        qz::message(1, "QZ_PDL: wrong input stream");
        command(70);
        bypass();
        return 2;
    }
    if (r & qzstep::kErrorMask) {
        if (r & 0x10000)
            m_errors |= qz::kErrorMissingParameter;
        else if (r & 0x40000)
            m_errors |= qz::kErrorOutOfRange;
        else if (r & 0x20000)
            m_errors |= qz::kErrorNotUnderstood;
        else if (r & 0x800000)
            m_errors |= qz::kErrorNotSupported;
        pushBackAfterError(m_message.status, true);
        if (m_pendingPage) {
            m_pendingPage = false;
            return 2;
        }
        return 0;
    }
    if (r & qzstep::kMemory) {
        command(70);
        qz::message(1, "QZ_PDL : Memory failed for interpretation ");
        bypass();
        return 2;
    }
    int result = 0;
    if (r & qzstep::kMessage) {
        result = handleMessage();
        pushBackAfterError(m_message.status, false);
    } else if (r & qzstep::kNoMemory) {
        m_errors |= qz::kErrorNoMemory;
    } else if (r & qzstep::kImageCorrupted) {
        command(70);
        // The page holds what was drawn before the damage: a data error, not a finished page.
        m_errors |= qz::kErrorDamaged;
        qz::message(1, "QZ_PDL : Image corrupted");
        bypass();
        return 2;
    } else if (r & qzstep::kDisplayListDenied) {
        command(70);
        qz::message(1, "QZ_PDL : Access to the display list is denied");
        m_errors |= qz::kErrorListRefused;
        bypass();
        return 2;
    }
    if (r & qzstep::kMoreInput) {
        // The file stream has all of the section: asking for more is its end.
        const int added = m_ended || m_file ? 1 : addBlock();
        if (added == 1) {
            // A raster or JPEG front-end whose image data the end cut off answers the end with a
            // data error.
            const uint32_t end = m_automate->notify(70, 0, 0);
            const int32_t l = m_language;
            if (end == qzstep::kImageCorrupted && (l == qz::kTiff || l == qz::kCals || l == qz::kCals2 || l == qz::kC4 || l == qz::kJfif))
                m_errors |= qz::kErrorDataEndsEarly;
            m_drained = true;
            return 2;
        }
        if (added == 3) {
            command(70);
            m_interrupted = true;
            return 2;
        }
        if (added == 2) {
            command(70);
            qz::message(1, "QZ PDL: inputstream error");
            bypass();
            return 2;
        }
    }
    if (r == 3)
        command(70);
    return result;
}

void QzPdlInterpreter::takePageSize(int32_t width, int32_t length)
{
    // However the page grows (a size message, a plot size, a frame advance, a scaled image), it
    // stays within the device coordinates the display list takes; a size past them is refused as
    // a range error and the page keeps its size.
    if (width < 0 || length < 0 || width > kMaxPagePixels || length > kMaxPagePixels) {
        m_errors |= qz::kErrorOutOfRange;
        qz::message(1, "QZ_PDL : page size %d x %d refused", int(width), int(length));
        return;
    }
    m_pageWidth = width, m_pageLength = length;
}

int QzPdlInterpreter::handleMessage()
{
    const int32_t v[2] = { m_message.payloadWord(0), m_message.payloadWord(1) };
    const bool hpFamily = m_language == qz::kHp2 || m_language == qz::kHp;
    switch (m_message.code) {
    case 100: m_copies = v[0]; return 0;
    case 102:
        if (m_context.sp0TypeIsZero()) {
            command(70);
            return 2;
        }
        return 0;
    case 103: case 113: case 140: return 2;
    case 104: command(71); return 0;
    case 110:
        m_scan = m_message.documentInfo;
        for (int32_t c : { 69, 83, 76, 77, 78 })
            command(c);
        if ((m_language == qz::kHp2 || m_language == qz::kCc) && m_context.penPriority() == 0)
            command(82);
        if (hpFamily) {
            // The begin-plot record: title length and text, then the copy count at byte 516 and
            // the two flags (bytes 520, 524). The second set to 1 makes the plot drawn so far a
            // page of its own; 0, which is also what a begin plot without it gives, keeps the
            // drawing on the page (dropping it would lose every plot that starts with a bare BP).
            const int32_t copies = m_message.payloadWord(129);
            if (copies > 1)
                m_copies = copies;
            return m_message.payloadWord(131) == 1 ? 2 : 0;
        }
        return 0;
    case 115: {
        // The image's turn (quarter turns) and mirror (63) as the front-end drew its bands.
        int16_t codes[2] = { 0, 0 };
        std::memcpy(codes, m_message.payload(), sizeof codes);
        if (m_link)
            m_link->setRasterTransform(codes[0] >= 1 && codes[0] <= 3 ? codes[0] : 0, codes[1] == 63 ? 1 : 0);
        return 0;
    }
    case 141: command(88); return 0;
    case 142:
        m_errors |= qz::kErrorLayoutNotTaken;
        return 2;
    case 143:
        m_errors |= qz::kErrorImageNotTaken;
        return 2;
    case 144:
    case 169:
        m_errors |= qz::kErrorDamaged;
        return 2;
    case 145:
    case 146:
        command(70);
        m_errors |= qz::kErrorNotThisLanguage;
        return 2;
    case 147:
        command(70);
        m_errors |= qz::kErrorDataEndsEarly;
        return 2;
    case 148:
        m_errors |= qz::kErrorLineTooLong;
        return 2;
    case 155: if (hpFamily) m_pendingPage = true; return 0;
    case 156:
        if (hpFamily) {
            m_pendingPage = false;
            m_copies += v[0];
            return 2;
        }
        return 0;
    case 157:
        if (hpFamily) {
            m_pendingPage = false;
            return 2;
        }
        return 0;
    case 158:
        // The page's length at the first value word, its width at the second.
        m_scan = m_message.documentInfo;
        takePageSize(v[1], v[0]);
        return 0;
    case 159:
        if (!(m_language == qz::kHp2 && m_context.hp2().ps_type))
            takePageSize(v[1], v[0]);
        return 0;
    case 176: m_scannedData = v[0]; return 0;
    default: return 0;
    }
}

uint32_t QzPdlInterpreter::answer(HostRequest& r)
{
    const int32_t l = m_language;
    float first = 0, second = 0;
    switch (r.code) {
    case 0: r.setWord(1, m_context.colorMode() != 0 ? 2 : 1); return 0;
    case 1: r.setPointer(l == qz::kDwf ? m_context.dwf().tmpDirPath : nullptr); return 0;
    case 2:
        r.setFloatWord(1, m_context.resolutionX() ? 25.4f / m_context.resolutionX() : 0.0f);
        r.setFloatWord(2, m_context.resolutionY() ? 25.4f / m_context.resolutionY() : 0.0f);
        return 0;
    case 4:
        if (l != qz::kCc)
            return kUnsupported;
        r.setFloatWord(1, float(m_context.cc().step));
        return 0;
    case 6: case 8: case 14:
        m_context.pageLimits(first, second);
        r.setPointer(nullptr);
        r.setFloatWord(3, second);
        r.setFloatWord(4, first);
        return 0;
    case 10: r.setFloatWord(1, 1.0f), r.setFloatWord(2, 1.0f); return 0;
    case 11: r.setWord(1, l == qz::kAscii ? 1 : 0); return 0;
    case 12: r.setWord(1, 0); return 0;
    case 13:
        if (l == qz::kHp2 || l == qz::kHp || l == qz::kCc || l == qz::kAscii) {
            r.setWord(1, m_context.origin());
            return 0;
        }
        return kUnsupported;
    case 15:
        r.setPointer((l == qz::kHp || ((l == qz::kHp2 || l == qz::kCc) && m_context.penPriority() == 0))
                ? m_context.pens()
                : nullptr);
        return 0;
    case 16:
        if (l != qz::kCc)
            return kUnsupported;
        r.setWord(1, m_context.cc().merge_mode);
        return 0;
    case 17:
        if (l != qz::kCc)
            return kUnsupported;
        r.setWord(1, m_context.cc().pen_palette);
        return 0;
    case 19: r.setWord(1, m_context.resolutionX()); return 0;
    case 20: r.setWord(1, m_context.resolutionY()); return 0;
    case 21: case 22: {
        const uint16_t native = l == qz::kHp2 ? m_context.hp2().nativeResolution : 0;
        r.setWord(1, native ? native : (r.code == 21 ? m_context.resolutionX() : m_context.resolutionY()));
        return 0;
    }
    case 23:
        if (!(l == qz::kHp2 && m_context.hp2().nativeResolution))
            return kUnsupported;
        r.setWord(1, m_context.hp2().nativeResolution);
        return 0;
    case 25: r.setWord(1, std::max(m_context.maxImageWidthWithRotation(), 35000)); return 0;
    case 26: r.setWord(1, m_file ? 0 : 2); return 0;
    case 29: r.setWord(1, (l == qz::kHp2 || l == qz::kCc) ? m_context.penPriority() : 0); return 0;
    case 30:
        r.setPointer((l == qz::kHp || ((l == qz::kHp2 || l == qz::kCc) && m_context.penPriority() == 0))
                ? m_context.currentPatternSet()
                : nullptr);
        return 0;
    case 33: r.setWord(1, l == qz::kHp2 ? m_context.hp2().ps_type : 1); return 0;
    case 35:
        if (l != qz::kHp2)
            return kUnsupported;
        r.setWord(1, m_context.hp2().fusion == 1 ? 1 : 0);
        return 0;
    case 36:
        if (l != qz::kHp)
            return kUnsupported;
        r.setWord(1, m_context.hp().merge == 1 ? 1 : 0);
        return 0;
    case 37:
        if (l != qz::kHp2)
            return kUnsupported;
        r.setWord(1, m_context.hp2().emulation_level == 13 ? 13 : 12);
        return 0;
    case 39: return growBuffer(r);
    case 40: {
        void* block = r.pointer();
        if (block)
            m_core->free(block);
        return 0;
    }
    case 27:
        if (l != qz::kCc)
            return kUnsupported;
        r.setWord(1, (m_context.cc().synchro_character & 0xFFFF) | ((m_context.cc().synchro_type == 1 ? 2 : 1) << 16));
        r.setWord(2, m_context.cc().end_of_message & 0xFF);
        r.setWord(3, m_context.cc().checksum != 0 ? 1 : 0);
        return 0;
    case 28: {
        if (l != qz::kAscii)
            return kUnsupported;
        const QZ_ASCII_PARAMS& a = m_context.ascii();
        r.setWord(1, int32_t((a.tab_size & 0xFF) | ((a.font_size & 0xFFFF) << 16)));
        r.setWord(2, a.eol_type);
        r.setWord(3, a.line_wrap == 1 ? 1 : 0);
        r.setFloatWord(4, a.pen_width);
        r.setFloatWord(5, a.top_margin);
        r.setFloatWord(6, a.bottom_margin);
        r.setFloatWord(7, a.left_margin);
        r.setFloatWord(8, a.right_margin);
        r.setWord(9, 0);
        return 0;
    }
    case 32: {
        m_halftone = HalftoneCopy {};
        m_halftone.sharedCells = m_context.ditheringMethodUsesSameMatrix() ? 1 : 0;
        m_halftone.outputType = m_context.colorMode();
        const QzDitherDescriptor* cells[8];
        // Colour modes 3 and 4 (contone) and a section without a method hand out no cells.
        if (m_context.colorMode() != 3 && m_context.colorMode() != 4 && m_context.ditheringCells(cells))
            for (int k = 0; k < 8; ++k)
                m_halftone.cells[k] = cells[k];
        r.setPointer(&m_halftone);
        return 0;
    }
    case 34: case 49:
        if (l == qz::kHp2 || l == qz::kHp || l == qz::kCc)
            r.setWord(1, m_context.kanjiStandard());
        return 0;
    case 42:
        if (l != qz::kHp2)
            return kUnsupported;
        r.setWord(1, m_context.hp2().lineAttributesSupported != 0 ? 1 : 0);
        return 0;
    case 43:
        if (!(l == qz::kHp2 || l == qz::kTiff || l == qz::kJfif || l == qz::kDwf))
            return kUnsupported;
        r.setWord(1, m_context.colorMode() == 2 ? 0 : m_context.processRasterDithering());
        return 0;
    case 44:
        if (l != qz::kTiff)
            return kUnsupported;
        r.setWord(1, m_context.tiff().tiffPhotometricInterpretation);
        return 0;
    case 45:
        if (l == qz::kTiff)
            r.setWord(1, m_context.tiff().supportOrientation);
        else if (l == qz::kCals)
            r.setWord(1, m_context.cals().supportOrientation);
        else
            return kUnsupported;
        return 0;
    case 46:
        r.setPointer(m_context.inkTable());
        return 0; // 256 ink levels and the black rate
    case 48:
        if (l != qz::kHp2)
            return kUnsupported;
        r.setWord(1, m_context.hp2().shared_hp2_rtl_palette);
        return 0;
    case 50:
        if (l == qz::kCc)
            r.setWord(1, m_context.cc().fontNumber3IsJapanese);
        return 0;
    case 51:
        if (l == qz::kHp2)
            r.setWord(1, m_context.hp2().pattern_rotation_supported);
        else if (l == qz::kHp)
            r.setWord(1, m_context.hp().pattern_rotation_supported);
        else
            return kUnsupported;
        return 0;
    case 54: {
        // The text layout from fit_page_to_text on, its limits replaced by the page limits.
        const QZ_TEXT_PARAMS& t = m_context.text();
        static_assert(sizeof m_textLayout == 88);
        std::memset(m_textLayout, 0, sizeof m_textLayout);
        std::memcpy(m_textLayout, &t, std::min(sizeof m_textLayout, sizeof t));
        m_context.pageLimits(first, second);
        const int32_t limits[2] = { int32_t(second), int32_t(first) };
        std::memcpy(reinterpret_cast<uint8_t*>(m_textLayout) + offsetof(QZ_TEXT_PARAMS, default_limits_x), limits, sizeof limits);
        std::memcpy(r.answer, m_textLayout, sizeof m_textLayout);
        return 0;
    }
    case 172:
        if (l != qz::kDwf)
            return kUnsupported;
        r.setWord(1, m_context.reversePageOrder() ? 1 : 0);
        return 0;
    case 174:
        if (l != qz::kDwf)
            return kUnsupported;
        r.setWord(1, m_context.dwf().flag);
        return 0;
    case 178: r.setWord(1, m_context.monochromeRendering()); return 0;
    case 47: case 53: r.setWord(1, 0); return 0;
    case 52:
        if (!(l == qz::kHp2 || l == qz::kHp || l == qz::kCc))
            return kUnsupported;
        r.setWord(1, 1);
        return 0;
    default: return kUnsupported;
    }
}

uint32_t QzPdlInterpreter::growBuffer(HostRequest& r)
{
    const int32_t requested = r.word(1), current = r.word(2);
    void* old = nullptr;
    std::memcpy(&old, r.answer + 8, sizeof old);
    const int32_t limit = m_context.polygonBufferBytes();
    if (limit - current <= 0) {
        m_errors |= qz::kErrorPolygonFull;
        return 0;
    }
    const int32_t size = std::min(limit, requested);
    if (size <= 0 || size < current)
        return 0;
    void* block = m_core->allocate(size);
    const bool inMemory = DisplayListFactory::getDisplayListType() != DISPLAY_LIST_FILE;
    while (!block && inMemory && m_full) {
        if (m_full(m_handler) != 0)
            break;
        block = m_core->allocate(qz::kDisplayList, size);
    }
    // No memory left to grow into: the buffer keeps what it holds, as at the limit, and the rest
    // of the figure is lost, which the section's errors say.
    if (!block) {
        m_errors |= qz::kErrorPolygonFull;
        return 0;
    }
    if (old && current > 0)
        std::memcpy(block, old, size_t(current));
    if (old)
        m_core->free(old);
    r.setWord(1, size);
    r.setWord(2, size);
    std::memcpy(r.answer + 8, &block, sizeof block);
    return 0;
}
