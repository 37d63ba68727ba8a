#pragma once
// The RIP's document over one page file, and its analyzer: one worker thread per document,
// which runs the engine for each accepted request, hands the page to the consumer and
// completes the control.
#include <cstdint>
#include <memory>
#include <string>

#include <boost/thread/thread.hpp>

#include "dadiz/Rip.h"
#include "redaz/Engine.h"
#include "redaz/RipCore.h"

namespace rip {

class AnalysisControl;
class Document;

class DocumentAnalyzer {
public:
    // Starts the worker.
    explicit DocumentAnalyzer(const EngineSettings& settings);
    // Stops the worker and joins it; on the worker itself (the document's last reference
    // given up there) it lets the worker end on its own instead.
    virtual ~DocumentAnalyzer();
    DocumentAnalyzer(const DocumentAnalyzer&) = delete;
    DocumentAnalyzer& operator=(const DocumentAnalyzer&) = delete;

    // Accepts one request unless one is pending or running, or the analyzer stops.
    bool Start(Document* document, dadiz::IPageConsumer* consumer, AnalysisControl* control);

    struct State;

private:
    std::shared_ptr<State> m_state;
    boost::thread m_worker;
};

class Document : public quorb::extends<dadiz::IDocument> {
public:
    // Takes over the stream's reference.
    Document(RIP_core* core, quorb::io::IInputFileStream* stream, const EngineSettings& settings);
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    quorb::processing::analysis::IAnalysisControl* Analyze(dadiz::IPageConsumer* consumer,
        quorb::processing::analysis::IAnalysisRequest* request, std::uint64_t hint) override;

    const char* DocumentPdlName() const override { return m_pdlName.c_str(); }
    // The RIP's own name of the same answer.
    const char* DocumentPDLName() const { return DocumentPdlName(); }
    quorb::udm::IDocumentCaps* DocumentCapabilities() override { return &m_capabilities; }
    quorb::udm::INode* ParentNode() const override { return nullptr; }
    quorb::udm::INode* ChildNode() const override { return nullptr; }

    quorb::io::IInputFileStream& Stream() { return *m_stream; }

private:
    std::string m_pdlName { "HP-GL2" };
    quorb::io::IInputFileStream* m_stream;
    EngineSettings m_engineSettings;
    RIP_core* m_core;
    DocumentAnalyzer* m_analyzer { nullptr };
    DocCapabilities m_capabilities;
};

} // namespace rip
