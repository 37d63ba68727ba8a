#include "redaz/Document.h"

#include <atomic>
#include <cinttypes>

#include <boost/chrono.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include "quorb/Exceptions.h"
#include "redaz/AnalysisControl.h"
#include "redaz/Page.h"
#include "vortel/FrameworkLog.h"

namespace rip {

// Everything the worker touches: shared with the worker so that it outlives an analyzer
// destroyed on the worker itself.
struct DocumentAnalyzer::State {
    std::atomic<bool> stopRequested { false };
    Document* document { nullptr };
    AnalysisControl* control { nullptr };
    std::uint32_t pendingCount { 0 };
    boost::mutex lock;
    // The start gate: one opening lets one waiter pass.
    boost::mutex gateLock;
    boost::condition_variable gateSignal;
    bool gateOpen { false };
    EngineSettings engineSettings;
    dadiz::IPageConsumer* consumer { nullptr };

    void OpenGate()
    {
        boost::lock_guard<boost::mutex> guard(gateLock);
        gateOpen = true;
        gateSignal.notify_one();
    }

    // Waits at most a millisecond, less when the analyzer stops; true when the gate was taken.
    bool TakeGate()
    {
        boost::unique_lock<boost::mutex> guard(gateLock);
        gateSignal.wait_for(guard, boost::chrono::milliseconds(1), [this] { return gateOpen || stopRequested.load(); });
        if (!gateOpen)
            return false;
        gateOpen = false;
        return true;
    }

    // Wakes an idle worker at once to see the stop.
    void WakeForStop()
    {
        boost::lock_guard<boost::mutex> guard(gateLock);
        gateSignal.notify_all();
    }
};

namespace {

// Runs the engine to its end; true when it ended with end of input.
bool RunEngine(const EngineSettings& settings, Document& document, PageAnalysisResult& result)
{
    std::unique_ptr<IAnalysisEngine> engine = CreateEngine(settings, document.Stream(), result);
    if (!engine)
        return false;
    std::uint32_t word = kEngineContinue;
    while ((word = engine->Run()) == kEngineContinue) { }
    return word == kEngineEndOfInput;
}

// One accepted request, with the lock held. An exception out of the engine or a consumer call
// ends the analysis as failed, so that every waiter on the control is released.
void Analyse(DocumentAnalyzer::State& state)
{
    AnalysisControl* control = state.control;
    dadiz::IPageConsumer* consumer = state.consumer;
    const std::uint64_t hint = control->Hint();
    bool succeeded = false;
    control->SetRunning();
    try {
        PageAnalysisResult result;
        const EngineSettings settings = state.engineSettings;
        succeeded = RunEngine(settings, *state.document, result);
        if (succeeded && result.widthInDots != 0) {
            Page* page = CreatePage(result);
            if (page && consumer)
                consumer->ConsumePage(page, hint);
            else if (page)
                page->Discard();
        }
    } catch (...) {
        succeeded = false;
    }
    Document* document = state.document;
    state.document = nullptr;
    // May be the document's last reference: its analyzer then lets this worker end by itself.
    try {
        document->Discard();
    } catch (...) {
    }
    control->Complete(succeeded);
    if (consumer) {
        try {
            if (succeeded)
                consumer->AnalysisCompleted(hint);
            else
                consumer->AnalysisError(1, nullptr, 0, hint);
            consumer->Progress(100, 0, hint);
        } catch (...) {
        }
    }
    state.control = nullptr;
    control->Discard();
    state.consumer = nullptr;
    if (consumer) {
        try {
            consumer->Discard();
        } catch (...) {
        }
    }
    --state.pendingCount;
}

void WorkerLoop(std::shared_ptr<DocumentAnalyzer::State> state)
{
    while (!state->stopRequested.load()) {
        if (!state->TakeGate())
            continue;
        boost::lock_guard<boost::mutex> guard(state->lock);
        Analyse(*state);
    }
}

} // namespace

DocumentAnalyzer::DocumentAnalyzer(const EngineSettings& settings) : m_state(std::make_shared<State>())
{
    m_state->engineSettings = settings;
    m_worker = boost::thread(WorkerLoop, m_state);
}

DocumentAnalyzer::~DocumentAnalyzer()
{
    m_state->stopRequested.store(true);
    m_state->WakeForStop();
    if (m_worker.get_id() == boost::this_thread::get_id())
        m_worker.detach();
    else if (m_worker.joinable())
        m_worker.join();
}

bool DocumentAnalyzer::Start(Document* document, dadiz::IPageConsumer* consumer, AnalysisControl* control)
{
    boost::lock_guard<boost::mutex> guard(m_state->lock);
    if (m_state->stopRequested.load() || m_state->pendingCount != 0)
        return false;
    document->duplicate();
    m_state->document = document;
    control->duplicate();
    m_state->control = control;
    m_state->consumer = consumer;
    m_state->pendingCount = 1;
    m_state->OpenGate();
    return true;
}

Document::Document(RIP_core* core, quorb::io::IInputFileStream* stream, const EngineSettings& settings)
    : m_stream(stream), m_engineSettings(settings), m_core(core)
{
}

Document::~Document()
{
    delete m_analyzer;
    if (m_stream)
        m_stream->Discard();
    m_core->DestroyDocument();
}

quorb::processing::analysis::IAnalysisControl* Document::Analyze(
    dadiz::IPageConsumer* consumer, quorb::processing::analysis::IAnalysisRequest* request, std::uint64_t hint)
{
    auto* control = new (true) AnalysisControl(hint);
    quorb::processing::analysis::IAnalysisControl* result = control;
    try {
        if (!m_analyzer)
            m_analyzer = new DocumentAnalyzer(m_engineSettings);
        if (!m_analyzer->Start(this, consumer, control)) {
            control->Discard();
            result = nullptr;
        }
    } catch (const quorb::ISystemException&) {
        control->Discard();
        result = nullptr;
    } catch (...) {
        control->Discard();
        throw;
    }
    QEL_FRAMEWORK_LOG(100, "analysis_control_type* IDocument::Analyze(consumer, request, hint)\n\thint: %#.8" PRIx64
        "\n\treturn: %#.8" PRIxPTR "\n", hint, reinterpret_cast<std::uintptr_t>(result));
    if (request)
        request->Discard();
    return result;
}

} // namespace rip
