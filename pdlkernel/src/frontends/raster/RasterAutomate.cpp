#include "frontends/raster/RasterAutomate.h"

#include "kernel/KernelMessages.h"

#include <utility>

namespace raster {

namespace {

// The blocks of the section's bytes from the display list's allocator (operation 64).
void* listAllocate(void* user, size_t bytes)
{
    const auto* a = static_cast<const DlBlockAllocator*>(user);
    return bytes <= size_t(INT32_MAX) ? a->allocate(int32_t(bytes)) : nullptr;
}
void listFree(void* user, void* block) { static_cast<const DlBlockAllocator*>(user)->free(block); }

// `kept` receives the list's functions: the list may go with its frame before the section ends.
std::unique_ptr<ByteStream> sectionStream(const QzAutomateArgs& a, DlBlockAllocator& kept)
{
    if (a.file)
        return std::make_unique<FileByteStream>(*a.file);
    const DlBlockAllocator* allocator = nullptr;
    void* user = nullptr;
    if (a.displayList) {
        DlOption ask;
        ask.words[0] = reinterpret_cast<intptr_t>(&allocator);
        ask.words[1] = reinterpret_cast<intptr_t>(&user);
        a.displayList->setOption(64, ask);
    }
    // Without one the heap keeps them.
    if (!allocator || !allocator->allocate || !allocator->free)
        return std::make_unique<MemoryByteStream>(*a.blocks);
    kept = *allocator;
    return std::make_unique<MemoryByteStream>(*a.blocks, listAllocate, listFree, &kept);
}

} // namespace

RasterAutomate::RasterAutomate(const QzAutomateArgs& a)
    : QuorbAutomate(a.blocks, a.file, a.memoryManager, a.host, a.record, a.user, a.drain)
    , m_sink(*this, a.displayList, a.memoryManager)
    , m_interpreter(sectionStream(a, m_listBlocks), m_sink)
{
    m_interpreter.setAutomate(this);
}

void RasterAutomate::readSettings()
{
    TiffSettings& t = m_interpreter.settings();
    int32_t v = 0;
    if (getRasterDitheringAtInterpretation(v) == 0)
        t.dither = v;
    if (getPhotometricInterpretation(v) == 0)
        t.photometricSetting = v;
    if (getSupportOrientation(v) == 0)
        t.supportOrientation = v;
    if (getMaxImageLineBytes(v) == 0 && v > 0)
        t.bandBudget = uint32_t(v);
    if (getColourPlotRendering(v) == 0)
        t.colourPlotRendering = v;
    if (getValue55(v) == 0)
        t.downscaleOnly = v;
    uint16_t r = 0;
    t.deviceX = getResolutionX(r) == 0 && r ? r : 400;
    t.deviceY = getResolutionY(r) == 0 && r ? r : 400;
    t.nativeX = getNativeResolutionX(r) == 0 ? r : 0;
    t.nativeY = getNativeResolutionY(r) == 0 ? r : 0;
    float sx = 1, sy = 1;
    if (getScaling(sy, sx) == 0)
        t.scaleY = sy, t.scaleX = sx;
}

uint32_t RasterAutomate::commonEvent(int32_t event)
{
    switch (event) {
    case 62:
        readSettings();
        m_interpreter.computeScale();
        return 0;
    case 69:
        readSettings();
        return m_sink.initialise();
    case 84:
    case 85:
    case 86:
        readSettings();
        return 0;
    case 88:
        return invokeCallback();
    default:
        return 0x400;
    }
}

uint32_t RasterAutomate::postCause(uint32_t e)
{
    if (e & tifferror::kInvalid)
        return postImageError142();
    if (e & tifferror::kUnsupported)
        return postImageError145();
    if (e & tifferror::kCombination)
        return postImageError144();
    if (e & tifferror::kRowTooLarge)
        return postImageTooLarge();
    if (e & tifferror::kDataLost)
        return postImageError147();
    if (e & tifferror::kColourMapLength)
        return postImageError143();
    return 0;
}

uint32_t RasterAutomate::translateTiff(uint32_t s, uint32_t e)
{
    using namespace tiffstatus;
    if (const char* warning = m_interpreter.takeWarning())
        qz::message(2, "QZ_PDL : warning: %s", warning);
    s |= std::exchange(m_heldStatus, 0u);
    // A shortage right after the kernel drained for one is not relieved by draining again: the
    // memory failure ends the section instead of asking for drains forever.
    const bool drained = std::exchange(m_drainAsked, false);
    const uint32_t message = (s & kMessage) ? qzstep::kMessage : 0;
    if (s & kStopped)
        return postDisplayListDenied();
    if (s & (kRejected | kDecodeError)) {
        if (*m_interpreter.rejectReason())
            qz::message(1, "%s", m_interpreter.rejectReason());
        if (const uint32_t r = postCause(e))
            return r;
        return (s & kRejected) ? postImageError169() : message;
    }
    // A file that ends with its image ends that image's page first: the file's end is told at
    // the next step, so that a file after it in the section starts a page of its own.
    if ((s & kFileEnded) && (s & (kImageComplete | kPageDone))) {
        m_heldStatus |= kFileEnded;
        s &= ~kFileEnded;
    }
    if (s & kFileEnded) {
        // Another file may follow in the section: its header is read at the next step.
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        if (m_interpreter.stream().getBlock(0, data, length))
            return message;
        return message | qzstep::kMoreInput;
    }
    // A message of the step's own goes out once the pending one has reached the host.
    const uint32_t own = kImageComplete | kMemory | kPageDone;
    if ((s & own) && message) {
        m_heldStatus |= s & own;
        return message;
    }
    if (s & kImageComplete)
        return postInt(m_imagesEnded++);
    if ((s & kMemory) && !drained) {
        m_drainAsked = true;
        return postBandMemoryExhausted();
    }
    if (s & kMemory)
        return message | 0x4;
    if (s & kFailed)
        return message | 0x4;
    if (s & kPageDone)
        return postEndOfPage();
    if (s & kNotTiff) {
        // The decoder has dropped the eight bytes itself, and its stream holds those after them:
        // the kernel steps back over none.
        setStatus(1);
        return qzstep::kWrongKind;
    }
    if (s & kMoreData)
        return message | qzstep::kMoreInput;
    return message;
}

uint32_t RasterAutomate::postRejection(uint32_t e)
{
    if (*m_interpreter.rejectReason())
        qz::message(1, "%s", m_interpreter.rejectReason());
    const uint32_t cause = postCause(e);
    return cause ? cause : postImageError169();
}

uint32_t RasterAutomate::translate(uint32_t s, uint32_t e, uint32_t bandMemory)
{
    if (const char* warning = m_interpreter.takeWarning())
        qz::message(2, "QZ_PDL : warning: %s", warning);
    const uint32_t message = (s & tiffstatus::kMessage) ? qzstep::kMessage : 0;
    if (s & tiffstatus::kStopped)
        return postDisplayListDenied();
    if (s & tiffstatus::kRejected)
        return postRejection(e);
    if (s & tiffstatus::kNotTiff)
        return qzstep::kWrongKind;
    if (s & tiffstatus::kPageDone)
        return postInt(0);
    if ((s & tiffstatus::kMemory) && (e & tifferror::kBandMemory))
        return message | bandMemory;
    if (s & (tiffstatus::kMemory | tiffstatus::kFailed))
        return message | 0x4;
    if (s & tiffstatus::kDecodeError)
        return qzstep::kImageCorrupted;
    if (s & tiffstatus::kMoreData)
        return message | qzstep::kMoreInput;
    return message;
}

bool RasterAutomate::block(const uint8_t*& data, uint32_t& length)
{
    return m_interpreter.stream().getBlock(0, data, length);
}

} // namespace raster
