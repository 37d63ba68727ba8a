#pragma once
// Thumbnails of the soft-proof window, made on a thread of their own: the PDL manager renders each
// announced page into its black-and-white thumbnail file, which is scaled into the grey
// thumbnail file, and the user-interface library is told. DISABLE_PDLNQZ=YES turns them off.
#include <atomic>
#include <cstdint>
#include <thread>

#include "docproc/Signal.h"
#include "plat/Loader.h"

class IDocument;
class IThumbnailGeneratedCallback;

namespace pdlmng {
class IPdlNqzManager;
}

class ThumbnailGeneratorMessagesGateway {
public:
    virtual ~ThumbnailGeneratorMessagesGateway() = default;
    docproc::PageCounter pendingPages;
    docproc::Signal abortRequested;
    docproc::Signal loopEnded;
    std::atomic<bool> noMorePages { false };
};

class ThumbnailGeneratorLogic {
public:
    explicit ThumbnailGeneratorLogic(ThumbnailGeneratorMessagesGateway* gateway) : m_gateway(gateway) {}
    // The thread body; releases loopEnded on every way out.
    void Loop(pdlmng::IPdlNqzManager* manager, IThumbnailGeneratedCallback* callback, IDocument* document,
        std::uint32_t startPage);

private:
    void GenerateThumbnail(pdlmng::IPdlNqzManager* manager, IThumbnailGeneratedCallback* callback,
        IDocument* document, std::uint32_t pageNumber);

    ThumbnailGeneratorMessagesGateway* m_gateway;
};

class ThumbnailGeneratorManager {
public:
    // docproc::ConstructionFailure "PDLNQZ component initialization failed" when thumbnails are on
    // and the library gives no object.
    ThumbnailGeneratorManager();
    ~ThumbnailGeneratorManager();
    ThumbnailGeneratorManager(const ThumbnailGeneratorManager&) = delete;
    ThumbnailGeneratorManager& operator=(const ThumbnailGeneratorManager&) = delete;

    // Announces the page; the first one starts the thread.
    void Run(IDocument* document, std::uint32_t pageNumber, IThumbnailGeneratedCallback* callback);
    // Stops the running thread between two thumbnails and waits for it.
    void StopThumbnails();
    void SetNoMorePages() { m_gateway.noMorePages = true; }

    // False only when DISABLE_PDLNQZ holds exactly "YES".
    static bool IsPdlNqzEnabled();

private:
    pdlmng::IPdlNqzManager* m_pdlManager { nullptr };
    plat::HMODULE m_module { nullptr };
    ThumbnailGeneratorMessagesGateway m_gateway;
    ThumbnailGeneratorLogic m_logic { &m_gateway };
    std::thread m_thread;
    bool m_running { false };
    bool m_started { false };
    bool m_thumbnailsEnabled { true };
};

// True unless the environment variable holds exactly "YES".
bool IsEnabledByEnvironment(const wchar_t* variable);
