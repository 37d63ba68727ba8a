#pragma once
// Chooses the datapath of every raster rendering by running the selector program over the
// page's rendering settings, configures the bitmap renderer with it, and makes the rendering
// controllers and post-processing managers that start the renderer.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "RenderingRequest.h"

class PostProcessingManager;

namespace quorb::documentmodel {
class DocumentModel;
}

namespace quorb::rde {

class Code;
class RenderingController;

class RenderingControllerFactory {
public:
    virtual RenderingController* CreateController(documentmodel::DocumentModel* model,
        processing::rendering::IRenderingRequest* request, processing::IRasterWorld* output, std::uint32_t index)
        = 0;
    virtual PostProcessingManager* CreatePostProcessingManager(processing::rendering::ITileConsumer* client) = 0;
    virtual ~RenderingControllerFactory() = default;
    // Held by a page from its decision until the renderer has started with that decision's
    // datapath: the renderer renders with the last configuration it was given.
    virtual std::recursive_mutex& DecisionLock() = 0;
};

class RenderingDecisionEngine : public virtual RenderingControllerFactory {
public:
    // Reads "rde.config" of the file, makes the renderer and compiles the selector program;
    // throws ArgumentException or SystemException when it cannot. An empty path makes no
    // renderer, and both factory operations then refuse.
    RenderingDecisionEngine(const std::string& configPath, dadiz::CreateBitmapRendererFunction create);
    ~RenderingDecisionEngine() override;
    RenderingDecisionEngine(const RenderingDecisionEngine&) = delete;
    RenderingDecisionEngine& operator=(const RenderingDecisionEngine&) = delete;

    // The controller with one reference for the caller, or null. Takes over the request and
    // the output world in every case.
    RenderingController* CreateController(documentmodel::DocumentModel* model,
        processing::rendering::IRenderingRequest* request, processing::IRasterWorld* output,
        std::uint32_t index) override;
    // A new manager owned by the caller, or null without a renderer. Selector failures throw.
    PostProcessingManager* CreatePostProcessingManager(processing::rendering::ITileConsumer* client) override;

    const RdeConfig& Configuration() const { return *m_configuration; }
    std::recursive_mutex& DecisionLock() override { return m_decision; }

private:
    std::string Decide(externs_map& externs) const;

    std::unique_ptr<RdeConfig> m_configuration;
    dadiz::IBitmapRenderer* m_renderer { nullptr };
    // Pages render from threads of their clients' choice: the renderer's configuration and the
    // last controller change one decision at a time.
    std::recursive_mutex m_decision;
    RenderingController* m_current { nullptr };
    std::unique_ptr<Code> m_selector;
};

} // namespace quorb::rde
