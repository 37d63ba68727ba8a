#pragma once
// The control of a preview rendering: the RIP's control and the bitmap renderer's as one.
#include <atomic>
#include <cstdint>

#include "quorb/processing/Rendering.h"

class PostProcessingManager;

class PPMControl : public quorb::extends<quorb::processing::rendering::IRenderingControl> {
public:
    // Takes over both controls and one reference to the manager.
    PPMControl(quorb::processing::rendering::IRenderingControl* bitmapControl,
        quorb::processing::rendering::IRenderingControl* ripControl, std::uint64_t hint, PostProcessingManager* manager);
    PPMControl(const PPMControl&) = delete;
    PPMControl& operator=(const PPMControl&) = delete;

    std::uint64_t Context() override { return m_hint; }
    std::int32_t ErrorCode() override { return 0; }
    const char* ErrorText() override { return "No error"; }
    std::int32_t Progress() override { return 0; }
    // The RIP's state while it is failed, aborted or in error, else the renderer's.
    std::int32_t State() override;
    bool Abort() override;
    // Throw the text "NOT IMPLEMENTED".
    bool Suspend() override;
    bool Resume() override;
    // The renderer's end; after an abort also the RIP's, each with the full time-out.
    bool WaitOne(std::uint32_t timeoutMs) override;
    // Ends the manager, then gives up both controls and the control itself.
    void Discard() override;

private:
    std::uint64_t m_hint;
    quorb::processing::rendering::IRenderingControl* m_bitmapControl;
    quorb::processing::rendering::IRenderingControl* m_ripControl;
    PostProcessingManager* m_manager;
    std::atomic<bool> m_aborted { false };
};
