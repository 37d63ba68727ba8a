#pragma once
// Runs one section: the input stream over the host's data, the language's automate, the answers
// to its questions, its messages, and the four step results of the main loop (0 continue,
// 1 page restarted, 2 page ended, 3 section ended).
#include "kernel/include/QzAutomateRegistry.h"
#include "kernel/include/QzPdlApi.h"

#include <memory>

class QzPdlSectionContext;
class QzPdlMemoryManager;
class QzPdlRdl;
class QzBlockInputStream;
class QzFileInputStream;

class QzPdlInterpreter {
public:
    using FullHandler = uint32_t (*)(void* handler);

    QzPdlInterpreter(const QzPdlSectionContext& context, QzPdlMemoryManager* core);
    ~QzPdlInterpreter();
    QzPdlInterpreter(const QzPdlInterpreter&) = delete;
    QzPdlInterpreter& operator=(const QzPdlInterpreter&) = delete;

    // Creates the automate of the section's language.
    void prepare(QzPdlRdl* link, FullHandler full, void* handler, IPil* pil, const bool* aborted, const bool* exitRequested);
    // 0 or 0x1000.
    uint32_t setupLanguage();
    int step();
    void drain();
    void attachLink(QzPdlRdl* link);
    void resetPage();

    int32_t copies() const { return m_copies; }
    int32_t pageWidth() const { return m_pageWidth; }
    int32_t pageLength() const { return m_pageLength; }
    int32_t scannedData() const { return m_scannedData; }
    // The document information of the last page set-up or image size message.
    const QzDocumentInfo& scanParameters() const { return m_scan; }
    uint32_t errorFlags() const { return m_errors; }
    // The count of skipped constructs whose warnings were left out (after the first kListedSkips).
    void reportUnlistedSkips();
    bool hasAutomate() const { return m_automate != nullptr; }
    // The front-end's halftone query: 1 when the frame is to carry the section's halftone class.
    int32_t halftoneQuery() const { return m_automate ? m_automate->hasRasterContent() : 0; }
    // The host side of the front-end's requests.
    uint32_t answer(HostRequest& request);
    // The front-end's drain: the frame administrator flushes what the display list holds.
    uint32_t drainDisplayList() { return m_full ? m_full(m_handler) : 0x80000; }

private:
    void command(int32_t event);
    void bypass();
    // 0 block added, 1 end of section, 2 failure, 3 abort or exit while no data was ready.
    int addBlock();
    QzInputStream* input() const;
    int handleMessage();
    void takePageSize(int32_t width, int32_t length);
    void pushBackAfterError(int32_t count, bool minusOne);
    // A warning naming what the step skipped (an error class) or replaced, and where.
    void warnSkipped(uint32_t result);
    int64_t position() const;

    const QzPdlSectionContext& m_context;
    QzPdlMemoryManager* m_core;
    std::unique_ptr<QuorbAutomate> m_automate;
    QzMessageRecord m_message;
    std::unique_ptr<QzBlockInputStream> m_stream;
    // A seekable TIFF section is read through the file stream instead of the blocks.
    std::unique_ptr<QzFileInputStream> m_file;
    IPil* m_pil { nullptr };
    QzPdlRdl* m_link { nullptr };
    FullHandler m_full { nullptr };
    void* m_handler { nullptr };
    const bool* m_aborted { nullptr };
    const bool* m_exitRequested { nullptr };
    int32_t m_language { 12 };
    bool m_pendingPage { false };
    int32_t m_copies { 1 };
    int32_t m_pageWidth { 0 }, m_pageLength { 0 };
    int32_t m_scannedData { 0 };
    QzDocumentInfo m_scan {};
    uint32_t m_errors { 0 };
    static constexpr int32_t kListedSkips = 50;
    int32_t m_skips { 0 };
    int64_t m_skipEnd { 0 }; // where the last skipped command's bytes end
    char m_skipSubject[32] {}; // the name the run of skipped bytes was listed by
    bool m_drained { false };
    bool m_ended { false };
    bool m_interrupted { false }; // abort or exit while waiting for data
    // The halftone description handed out by request 32 (80 bytes: shared flag, output type,
    // reserved, eight cell references; no cells are copied from the host's methods here).
    struct HalftoneCopy {
        int32_t sharedCells;
        int32_t outputType;
        uint8_t reserved[8];
        const void* cells[8];
    } m_halftone {};
    int32_t m_textLayout[22] {}; // request 54: 88 bytes
    uint32_t growBuffer(HostRequest& request);
};
