#pragma once
// The kernel library's exported class: a host creates one, initialises it, gives its thread to
// quorbStart and makes every other call from inside IPil::pilPoll.
#include "kernel/include/QzPdlApi.h"

class QzPdlFrameAdministrator;
class InterfaceSpyGenerator;

class __attribute__((visibility("default"))) QzPdlQuorb {
public:
    QzPdlQuorb();
    virtual ~QzPdlQuorb();
    QzPdlQuorb(const QzPdlQuorb&) = delete;
    QzPdlQuorb& operator=(const QzPdlQuorb&) = delete;

    void quorbInit(QZ_LONG maxHeapSize, QZ_LONG maxSwapAreaSize, const tagQZ_PDL_INITIALIZATION* init, IPil* pil,
        IMsgLog* msgLog);
    void quorbStart();
    void quorbExit();
    void pdlHandleSettings(const tagQZ_PDL_SETTINGS* settings, QZ_LONG size);
    void pdlSetQuorbLanguage(tagQZ_PDL_EMULATION language, const QZ_PDL_SECTION_CONTEXT* context);
    void pdlSetQuorbLanguageEx(tagQZ_PDL_EMULATION language, const QZ_PDL_SECTION_CONTEXT* context,
        const SECTION_CONTEXT_EXTENSIONS& extensions);
    void pdlHandleData();
    void pdlFrameScheduled(QZ_LONG frameId);
    void pdlRenderFrame(const tagQZ_PDL_RENDER_FRAME_PARMS* parms);
    void pdlRenderFrameExtended(const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms);
    // A frame's strips on the host's threads (QzPdlFrameAdministrator::openStripRenderers): up to
    // `count` renderers set up from the first strip's parameters (its planes not used), the
    // kernel's on the kernel's thread, the others each on its thread before its first strip; 0 (or
    // 1) when the frame is rendered strip by strip with pdlRenderFrameExtended. Renderer `worker`
    // renders its strips down the page and renderers run at once; no pilFrameRendered is sent.
    // Closed on the kernel's thread before the frame is secured.
    int pdlOpenStripRenderers(const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& first, int count);
    void pdlRenderStripWith(int worker, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms);
    void pdlCloseStripRenderers();
    // 1: the host renders a page's partial frames on its strip renderers while the kernel goes on
    // interpreting (QzPdlFrameAdministrator::renderWhileInterpreting): a frame whose renderers are
    // open may stay unsecured when the host's poll returns, and is secured later from a poll, its
    // renderers closed first. 0 (the start): each frame is secured before the kernel goes on.
    void pdlRenderWhileInterpreting(int on);
    void pdlTransformFrame(QZ_LONG frameId, const tagQZ_PDL_TRANSFORMATION* tr, QZ_LONG width, std::iostream* swapArea);
    void pdlFrameSecured(QZ_LONG frameId);
    void pdlAbortFrame(QZ_LONG frameId);
    void pdlAbortSection();
    void pdlInteractionResponse(const tagQZ_PDL_INTERACTION_RSP_PARMS* response);
    tagQZ_PDL_INFO_TYPE pdlGetInformation(const tagQZ_PDL_INFO_REQ* request);
    const char* quorbGetKernelVersion();
    const char* quorbGetPdlVersion();

private:
    void setFrameAdmin(QzPdlFrameAdministrator* admin) { m_frameAdmin = admin; }

    QzPdlFrameAdministrator* m_frameAdmin { nullptr };
    InterfaceSpyGenerator* m_spy { nullptr };
};
