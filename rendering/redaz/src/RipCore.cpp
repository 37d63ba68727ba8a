/*
 * Supplies the plug-in's entry objects: a provider hands out RIP facades for a single language
 * name, and they share the provider's reference-counted core. The core creates documents and
 * admits one live document at a time. Creating a document claims that slot, and the document's
 * destructor gives it back through DestroyDocument.
 */
#include "redaz/RipCore.h"

#include <cctype>
#include <new>

#include "quorb/Exceptions.h"
#include "redaz/Document.h"
#include "vortel/FrameworkLog.h"

namespace rip {

bool RipCapabilities::DoesSupportInputStream() const
{
    QEL_FRAMEWORK_LOG(100, "bool IRipCapabilities::DoesSupportInputStream()\n\treturn: false\n");
    return false;
}

bool RipCapabilities::DoesSupportInputFileStream() const
{
    QEL_FRAMEWORK_LOG(100, "bool IRipCapabilities::DoesSupportInputFileStream()\n\treturn: true\n");
    return true;
}

bool RipCapabilities::DoesSupportFileURL() const
{
    QEL_FRAMEWORK_LOG(100, "bool IRipCapabilities::DoesSupportFileURL()\n\treturn: true\n");
    return true;
}

dadiz::qel_size RipCapabilities::MaximumDocumentCount() const
{
    QEL_FRAMEWORK_LOG(100, "qel_size IRipCapabilities::MaximumDocumentCount()\n\treturn: %d\n", 1);
    return 1;
}

bool RipCapabilities::DoesSupportParallelization() const
{
    QEL_FRAMEWORK_LOG(100, "bool IRipCapabilities::DoesSupportParallelization()\n\treturn: false\n");
    return false;
}

dadiz::qel_size RIP_core::PDLSupportedCount() const
{
    QEL_FRAMEWORK_LOG(100, "qel_size IRipPRovider::PDLSupportedCount() return: 1");
    return 1;
}

dadiz::pdl_name_type RIP_core::GetSupportedPDL(std::uint32_t index) const
{
    // With a count of 1 only index 0 yields a name; any other index answers null.
    const dadiz::pdl_name_type result = index < PDLSupportedCount() ? m_pdlName.c_str() : nullptr;
    // A null pointer must not reach %s, so the log shows "0" instead.
    QEL_FRAMEWORK_LOG(100, "pdl_name_type IRipProvider::GetSupportedPDL(%d) return: %s", static_cast<int>(index),
        result ? result : "0");
    return result;
}

dadiz::pdl_name_type RIP_core::PDLName() const
{
    QEL_FRAMEWORK_LOG(100, "pdl_name_type PDLName() return: %s", m_pdlName.c_str());
    return m_pdlName.c_str();
}

const dadiz::IRipCapabilities& RIP_core::Capabilities() const
{
    QEL_FRAMEWORK_LOG(100, "IRipCapabilities const& IRip::Capabilities()");
    return m_capabilities;
}

// On success the document takes over the stream and discards it in its destructor. On a null
// answer the stream still belongs to the caller, which the path overload relies on.
dadiz::IDocument* RIP_core::CreateDocument(quorb::io::IInputFileStream& stream)
{
    // One live document per core; the count is claimed before the document is made, so two
    // threads never both get one.
    std::uint64_t expected = 0;
    // Succeeds only when the count goes from 0 to 1; otherwise the existing document keeps the
    // slot.
    if (!m_liveDocuments.compare_exchange_strong(expected, 1)) {
        QEL_FRAMEWORK_LOG(100, "IDocument* IRip::CreateDocument(filestream) Maximum number of documents has been reached!");
        return nullptr;
    }
    try {
        return new (true) Document(this, &stream, m_engineSettings);
    } catch (const std::bad_alloc&) {
        // No document was built, so no destructor will return the slot.
        m_liveDocuments.fetch_sub(1);
        return nullptr;
    }
}

dadiz::IDocument* RIP_core::CreateDocument(const char* path)
{
    auto* stream = new (true) quorb::io::BufferedInputFileStream(path, 4096);
    dadiz::IDocument* document = CreateDocument(*stream);
    if (document)
        return document;
    QEL_FRAMEWORK_LOG(400, "[RIP_core::CreateDocument] Failed to create document");
    // The refused stream was created here, so its reference is dropped here.
    stream->Discard();
    return nullptr;
}

dadiz::IDocument* RIP_core::CreateDocument(quorb::io::IInputStream&)
{
    throw quorb::NotSupportedException(
        "REDAZ doesn't support RIP_core::CreateDocument(jyq::io::IInputStream& stream) method.");
}

void RIP_core::DestroyDocument()
{
    // A failed exchange reloads the count and the zero test runs again, so concurrent calls cannot
    // take it below 0.
    std::uint64_t live = m_liveDocuments.load();
    do {
        if (live == 0)
            throw quorb::SystemException("RIP_core::DestroyDocument: Cannot destroy the document!");
    } while (!m_liveDocuments.compare_exchange_weak(live, live - 1));
}

// The provider keeps the core's first reference until its own destructor releases it.
RIPProviderFacade::RIPProviderFacade() : m_core(new (true) RIP_core) { }

RIPProviderFacade::~RIPProviderFacade()
{
    m_core->release();
}

dadiz::IRip* RIPProviderFacade::CreateRip(dadiz::pdl_name_type name)
{
    if (!name)
        return nullptr;
    std::string lowered(name);
    // The cast matters because std::tolower is undefined for negative char values other than EOF.
    // "HP-GL2" is accepted in any letter case, while "hp-gl/2" is not.
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lowered != "hp-gl2")
        return nullptr;
    // The reference meant for the facade is taken before the facade exists, so a failed allocation
    // has to hand it back.
    m_core->duplicate();
    try {
        return new (true) RIPFacade(m_core);
    } catch (const std::bad_alloc&) {
        m_core->release();
        return nullptr;
    }
}

dadiz::IRipProvider* NewRipProvider() noexcept
{
    try {
        // Every exception becomes a null answer, since one leaving a noexcept function would end
        // the process.
        return new (true) RIPProviderFacade;
    } catch (...) {
        return nullptr;
    }
}

} // namespace rip
