/*
 * Turns page settings into a configured renderer. The constructor reads the configuration, makes
 * the renderer and compiles the selector; a factory operation then runs the selector over an
 * externs table and gives the resulting datapath to the one shared renderer. That happens under
 * m_decision, which is let go when the operation returns. A caller that must start rendering with
 * this same datapath therefore holds DecisionLock() around both steps, and the mutex is recursive
 * so that the operation can lock it again on that thread.
 */
#include "RenderingDecisionEngine.h"

#include "Code.h"
#include "Configuration.h"
#include "DocumentModel.h"
#include "PostProcessingManager.h"
#include "RenderingController.h"
#include "quorb/Exceptions.h"
#include "quorb/config/ConfigurationView.h"
#include "vortel/FrameworkLog.h"

namespace quorb::rde {

using processing::IRasterWorld;
using processing::rendering::IRenderingRequest;

namespace {

std::string ReadKey(const config::IConfigurationView& view, const char* key)
{
    return view.GetString(key, "").chars();
}

// A file that cannot be read and one without keys below rde.config are both logged and thrown as
// an ArgumentException, so a returned configuration comes from a view with at least one key.
std::unique_ptr<RdeConfig> ReadConfiguration(const std::string& path)
{
    vortel::ViewPtr file;
    try {
        file.reset(config::Configurator::CreateConfigurationFromFile(path.c_str(), -1, factory_stategy_enum(0), true));
    } catch (const IException& error) {
        const std::string text = "[RDE] RDE configuration file is invalid: " + path + " -- " + error.Message();
        QEL_FRAMEWORK_LOG(400, "%s", text.c_str());
        throw ArgumentException("configFile", text.c_str());
    }
    vortel::ViewPtr view(file ? file->CreateView("rde.config") : nullptr);
    if (!view || view->KeyCount() == 0) {
        const std::string text = "[RDE] RDE configuration file holds no rde.config keys: " + path;
        QEL_FRAMEWORK_LOG(400, "%s", text.c_str());
        throw ArgumentException("configFile", text.c_str());
    }
    auto configuration = std::make_unique<RdeConfig>();
    configuration->resourcePath = ReadKey(*view, "resourcepath");
    configuration->selectorFile = ReadKey(*view, "selectorfile");
    configuration->bitmapRendererConfig = ReadKey(*view, "bitmapRendererConfig");
    return configuration;
}

} // namespace

RenderingDecisionEngine::RenderingDecisionEngine(const std::string& configPath, dadiz::CreateBitmapRendererFunction create)
{
    if (!configPath.empty()) {
        m_configuration = ReadConfiguration(configPath);
        // A null create function leaves the engine without a renderer just as an empty path does;
        // the selector is compiled in either case.
        m_renderer = create ? create(m_configuration->bitmapRendererConfig.c_str(), nullptr) : nullptr;
    } else {
        m_configuration = std::make_unique<RdeConfig>();
    }
    const std::string selector = m_configuration->resourcePath + "/" + m_configuration->selectorFile;
    try {
        m_selector = std::make_unique<Code>(selector);
    } catch (const ISystemException& error) {
        const std::string text = std::string("[RDE::RDE] Code was not generated properly. ") + error.Message();
        QEL_FRAMEWORK_LOG(400, "%s", text.c_str());
        // No destructor runs for an object whose constructor throws, so the plain renderer pointer
        // has to be released here; the unique_ptr members free themselves.
        if (m_renderer)
            m_renderer->release();
        throw SystemException(text.c_str());
    }
}

RenderingDecisionEngine::~RenderingDecisionEngine()
{
    // The controller goes first because it keeps the renderer as a plain pointer without a
    // reference of its own.
    if (m_current)
        m_current->release();
    if (m_renderer)
        m_renderer->release();
}

std::string RenderingDecisionEngine::Decide(externs_map& externs) const
{
    try {
        const std::string datapath = m_selector->ExecuteGetDatapath(externs);
        QEL_FRAMEWORK_LOG(100, "[RDE] Datapath is %s", datapath.c_str());
        return datapath;
    } catch (const ISystemException& error) {
        throw SystemException((std::string("Execute failed: ") + error.Message()).c_str());
    }
}

RenderingController* RenderingDecisionEngine::CreateController(
    documentmodel::DocumentModel* model, IRenderingRequest* request, IRasterWorld* output, std::uint32_t index)
{
    // Owns the two references taken over by the call, so that early returns and exceptions discard
    // them as well. A member set to null is left alone, which is how the request passes to the
    // settings. The output is discarded on success too, since the settings read it only while they
    // are constructed.
    struct Given {
        IRenderingRequest* request;
        IRasterWorld* output;
        ~Given()
        {
            if (request)
                request->Discard();
            if (output)
                output->Discard();
        }
    } given { request, output };
    if (!m_renderer) {
        QEL_FRAMEWORK_LOG(400, "[RenderingDecisionEngine::CreateController] No bitmap renderer configured");
        return nullptr;
    }
    if (model && model->GetStream()) {
        QEL_FRAMEWORK_LOG(100, "[RenderingDecisionEngine::CreateController] Cannot create rendering controller. Reason: stream not supported yet");
        return nullptr;
    }
    if (index == 0xFFFFFFFFu) {
        QEL_FRAMEWORK_LOG(400, "[RenderingDecisionEngine::CreateController] Cannot create rendering controller. Reason: bad index");
        return nullptr;
    }
    // One index, two lookups: the object must be a tiled bitmap stream and the value a raster
    // world. A null model, a null value and a failed cast all end in the single test below.
    auto* stream = model ? dynamic_cast<image::io::ITiledBitmapInputStream*>(model->GetObject(index)) : nullptr;
    IObject** value = model ? model->GetValue(index) : nullptr;
    auto* input = value ? dynamic_cast<IRasterWorld*>(*value) : nullptr;
    if (!stream || !input || !output) {
        QEL_FRAMEWORK_LOG(400, "[RenderingDecisionEngine::CreateController] No bitmap stream available: cannot create a raster renderer");
        return nullptr;
    }
    RenderingRequest* settings = nullptr;
    // Covers the selector run, Configure and the swap of m_current; without it another thread
    // could reconfigure the shared renderer between these steps.
    std::lock_guard lock(m_decision);
    try {
        settings = new (true) RenderingRequest(given.request, *input, *output, *m_configuration);
        // Cleared only once the constructor has returned: if that throws, settings is still null
        // and given discards the request.
        given.request = nullptr; // the settings hold it now
        const std::string datapath = Decide(settings->Externs());
        if (!m_renderer->Configure(datapath.c_str())) {
            QEL_FRAMEWORK_LOG(400, "[RenderingDecisionEngine::CreateController] Cannot configure the bitmap renderer with file %s",
                datapath.c_str());
            // The request now belongs to the settings, whose destructor discards it.
            settings->release();
            return nullptr;
        }
    } catch (const IException& error) {
        QEL_FRAMEWORK_LOG(400, "[RenderingDecisionEngine::CreateController] Exception caught: %s", error.Message());
        if (settings)
            settings->release();
        return nullptr;
    }
    // The engine keeps a hold on the last controller only; a page still rendering keeps its own.
    auto* controller = new (true) BitmapRenderingController(stream, m_renderer, settings);
    if (m_current)
        m_current->release();
    m_current = controller;
    // The reference from new stays with m_current; this second one is the caller's.
    controller->duplicate();
    return controller;
}

PostProcessingManager* RenderingDecisionEngine::CreatePostProcessingManager(processing::rendering::ITileConsumer* client)
{
    if (!m_renderer) {
        QEL_FRAMEWORK_LOG(400, "[RenderingDecisionEngine::CreatePostProcessingManager] No bitmap renderer configured");
        return nullptr;
    }
    externs_map externs;
    // No page settings go in here, so the selector starts from resourcepath alone.
    externs["resourcepath"].push_back(m_configuration->resourcePath);
    std::lock_guard lock(m_decision);
    const std::string datapath = Decide(externs);
    // Unlike in CreateController, a refused datapath does not end the call: it is logged and the
    // manager is made all the same.
    if (m_renderer->Configure(datapath.c_str()))
        QEL_FRAMEWORK_LOG(100, "[RenderingDecisionEngine::CreatePostProcessingManager] BitmapRenderer has been configured ");
    else
        QEL_FRAMEWORK_LOG(100, "[RenderingDecisionEngine::CreatePostProcessingManager] BitmapRenderer has NOT been configured ");
    return new (true) PostProcessingManager(client, m_renderer);
}

} // namespace quorb::rde
