#pragma once
// The RIP's engine object and its facades: the provider, the RIP and the capabilities. The core
// keeps the state; at most one document per core is alive.
#include <atomic>
#include <cstdint>
#include <string>

#include "dadiz/Rip.h"
#include "redaz/Engine.h"

namespace rip {

class RipCapabilities : public quorb::extends<dadiz::IRipCapabilities> {
public:
    bool DoesSupportInputStream() const override;
    bool DoesSupportInputFileStream() const override;
    bool DoesSupportFileURL() const override;
    dadiz::qel_size MaximumDocumentCount() const override;
    bool DoesSupportParallelization() const override;
};

class DocCapabilities : public quorb::extends<quorb::udm::IDocumentCaps> {
public:
    std::uint32_t Capabilities() const override { return 0; }
    std::uint32_t DocumentCapabilityFlags() const override { return 1; }
};

class RIP_core : public quorb::IObject {
public:
    RIP_core() = default;

    dadiz::qel_size PDLSupportedCount() const;
    dadiz::pdl_name_type GetSupportedPDL(std::uint32_t index) const;
    dadiz::pdl_name_type PDLName() const;
    const dadiz::IRipCapabilities& Capabilities() const;
    dadiz::IDocument* CreateDocument(const char* path);
    dadiz::IDocument* CreateDocument(quorb::io::IInputFileStream& stream);
    [[noreturn]] dadiz::IDocument* CreateDocument(quorb::io::IInputStream& stream);
    // Called by each document's destructor.
    void DestroyDocument();

private:
    EngineSettings m_engineSettings;
    RipCapabilities m_capabilities;
    std::atomic<std::uint64_t> m_liveDocuments { 0 };
    std::string m_pdlName { "HP-GL2" };
};

class RIPProviderFacade : public quorb::extends<dadiz::IRipProvider> {
public:
    RIPProviderFacade();
    ~RIPProviderFacade() override;
    RIPProviderFacade(const RIPProviderFacade&) = delete;
    RIPProviderFacade& operator=(const RIPProviderFacade&) = delete;

    dadiz::qel_size PDLSupportedCount() const override { return m_core->PDLSupportedCount(); }
    dadiz::pdl_name_type GetSupportedPDL(std::uint32_t index) const override { return m_core->GetSupportedPDL(index); }
    dadiz::IRip* CreateRip(dadiz::pdl_name_type name) override;

private:
    RIP_core* m_core;
};

class RIPFacade : public quorb::extends<dadiz::IRip> {
public:
    // Takes over one reference on the core.
    explicit RIPFacade(RIP_core* core) : m_core(core) { }
    ~RIPFacade() override { m_core->release(); }
    RIPFacade(const RIPFacade&) = delete;
    RIPFacade& operator=(const RIPFacade&) = delete;

    dadiz::pdl_name_type PDLName() const override { return m_core->PDLName(); }
    const dadiz::IRipCapabilities& Capabilities() const override { return m_core->Capabilities(); }
    dadiz::IDocument* CreateDocument(const char* path) override { return m_core->CreateDocument(path); }
    dadiz::IDocument* CreateDocument(quorb::io::IInputFileStream& stream) override
    {
        return m_core->CreateDocument(stream);
    }
    dadiz::IDocument* CreateDocument(quorb::io::IInputStream& stream) override { return m_core->CreateDocument(stream); }

private:
    RIP_core* m_core;
};

// A new provider with a new core, or null when it cannot be allocated.
dadiz::IRipProvider* NewRipProvider() noexcept;

} // namespace rip
