#include "QzPdlQuorb.h"

#include "InterfaceSpy.h"
#include "KernelMessages.h"
#include "Parameter.h"
#include "ParameterSet.h"
#include "QzPdlFrameAdministrator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <new>

namespace {
const char kKernelId[] = "@(#)Quorb Kernel library: 13.2.8_RC1";
const char kPdlId[] = "@(#)Quorb Pdl library: 2.5.8_RC1";

// Process-wide: the host's IPil (or the spy wrapper around it).
IPil* g_pil = nullptr;
PdlPilSpy* g_pilSpy = nullptr;

PtrOf<IParameter> textParameter(const char* name, const char* value)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, 1, 4);
    p->SetString(0, value);
    return p;
}

PtrOf<IParameter> setParameter(const char* name, ParameterSet* set)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, 1, 4);
    p->SetObject(0, PtrOf<CBA_IBase>(static_cast<IParameterSet*>(set)));
    return p;
}

InterfaceSpyGenerator* startSpy(const char* path)
{
    PtrOf<ILog> log(InterfaceSpyLogger::create(path));
    if (!log)
        return nullptr;
    static const char* const kTypes[][2] = { { "signed char", "QZ_CHAR" }, { "unsigned char", "QZ_UCHAR" },
        { "signed short", "QZ_INT16" }, { "unsigned short", "QZ_UINT16" }, { "signed long", "QZ_INT32" },
        { "unsigned long", "QZ_UINT32" }, { "signed int", "QZ_INT32" }, { "unsigned int", "QZ_UINT32" },
        { "float", "QZ_FLOAT" }, { "double", "QZ_DOUBLE" }, { "char*", "QZ_CHAR*" },
        { "unsigned short*", "QZ_WIDECHAR*" } };
    PtrOf<IParameterSet> table(ParameterSet::create());
    PtrOf<IParameterSet> misc(ParameterSet::create());
    PtrOf<IParameterSet> config(ParameterSet::create());
    if (!table || !misc || !config)
        return nullptr;
    auto* tableSet = static_cast<ParameterSet*>(table.get());
    auto* miscSet = static_cast<ParameterSet*>(misc.get());
    auto* configSet = static_cast<ParameterSet*>(config.get());
    for (const auto& t : kTypes)
        tableSet->addParameter(textParameter(t[0], t[1]));
    miscSet->addParameter(textParameter("Spied Component", "QZ_PDLNQZ"));
    miscSet->addParameter(textParameter("Version", kPdlId + 23));
    miscSet->addParameter(textParameter("Kernel Version", kKernelId + 26));
    miscSet->addParameter(textParameter("Configuration", "Release"));
    miscSet->addParameter(textParameter("Type", "Static"));
    miscSet->addParameter(setParameter("TypeTranslationTable Used", tableSet));
    configSet->addParameter(setParameter("TypeTranslationTable", tableSet));
    configSet->addParameter(setParameter("MiscellaneousInformation", miscSet));
    InterfaceSpyGenerator* g = InterfaceSpyGenerator::create(log, config);
    if (g)
        g->AddRef();
    return g;
}

// Runs an entry point's body; nothing thrown inside leaves the library.
template <class F> void guarded(const char* operation, F&& body)
{
    try {
        body();
    } catch (const CBA_Exception& e) {
        qz::message(1, "QzPdlQuorb::%s: %s", operation, e.message());
    } catch (const std::exception& e) {
        qz::message(1, "QzPdlQuorb::%s: %s", operation, e.what());
    } catch (...) {
        qz::message(1, "QzPdlQuorb::%s: unexpected failure", operation);
    }
}
} // namespace

#define QZ_SPY_CALL(op)                                                                                                \
    IFunctionCall* spy = m_spy ? static_cast<IFunctionCall*>(m_spy) : nullptr;                                         \
    if (spy)                                                                                                           \
        spy->BeginCall(op, "QzPdlQuorb");

QzPdlQuorb::QzPdlQuorb()
{
    guarded("QzPdlQuorb", [&] {
        const char* path = std::getenv("QZ_PDLNQZ_SPYLOG_FILE");
        if (path && *path)
            m_spy = startSpy(path);
        QZ_SPY_CALL("QzPdlQuorb");
    });
}

QzPdlQuorb::~QzPdlQuorb()
{
    guarded("~QzPdlQuorb", [&] {
        QZ_SPY_CALL("~QzPdlQuorb");
        (void)spy;
        delete m_frameAdmin;
        m_frameAdmin = nullptr;
        delete g_pilSpy;
        g_pilSpy = nullptr;
        g_pil = nullptr;
        if (m_spy)
            static_cast<IFunctionCall*>(m_spy)->Release();
        m_spy = nullptr;
        qz::setMessageLog(nullptr);
    });
}

void QzPdlQuorb::quorbInit(QZ_LONG maxHeapSize, QZ_LONG maxSwapAreaSize, const tagQZ_PDL_INITIALIZATION* init,
    IPil* pil, IMsgLog* msgLog)
{
    guarded("quorbInit", [&] {
        qz::setMessageLog(msgLog);
        QZ_SPY_CALL("quorbInit");
        if (spy) {
            spy->LogArgumentSignedLong("maxHeapSize", maxHeapSize, 0);
            spy->LogArgumentSignedLong("maxSwapAreaSize", maxSwapAreaSize, 0);
            spy->LogArgumentVoidPointer("init", init, 0);
            if (init) {
                spy->LogArgumentEnum("init->colorModeSupported", init->colorModeSupported, 0);
                spy->LogArgumentSignedLong("init->max_strip_width", init->max_strip_width, 0);
                spy->LogArgumentSignedLong("init->max_strip_height", init->max_strip_height, 0);
                spy->LogArgumentSignedLong("init->min_sorting_buffer_size", init->min_sorting_buffer_size, 0);
                spy->LogArgumentSignedLong("init->max_image_width_with_rotation", init->max_image_width_with_rotation, 0);
                spy->LogArgumentSignedLong("init->min_number_of_vertices_in_polygons", init->min_number_of_vertices_in_polygons, 0);
                spy->LogArgumentSignedLong("init->max_number_of_vertices_in_polygons", init->max_number_of_vertices_in_polygons, 0);
                spy->LogArgumentSignedShort("init->dithering_max_methods", init->dithering_max_methods, 0);
                spy->LogArgumentVoidPointer("init->dithering_method_info", init->dithering_method_info, 0);
                spy->LogArgumentSignedLong("init->dithering_permanent_data", init->dithering_permanent_data, 0);
                spy->LogArgumentSignedShort("init->pattern_sets_number", init->pattern_sets_number, 0);
                spy->LogArgumentVoidPointer("init->pattern_sets", init->pattern_sets, 0);
                spy->LogArgumentVoidPointer("init->inks_generation_infos", init->inks_generation_infos, 0);
                spy->LogArgumentString("init->dl_storage_path", init->dl_storage_path, 0);
            }
            spy->LogArgumentVoidPointer("pIPil", pil, 0);
            spy->LogArgumentVoidPointer("pIMsg", msgLog, 0);
        }
        if (!pil) {
            qz::message(1, "QzPdlQuorb::quorbInit: ERROR: No IPil interface address was provided!");
            return;
        }
        if (m_frameAdmin)
            return;
        auto* admin = new (std::nothrow) QzPdlFrameAdministrator();
        if (!admin) {
            qz::message(0, "QzPdlQuorb::quorbInit: new operator failed");
            return;
        }
        setFrameAdmin(admin);
        g_pil = pil;
        if (m_spy) {
            g_pilSpy = new (std::nothrow) PdlPilSpy(pil, PtrOf<IFunctionCall>(static_cast<IFunctionCall*>(m_spy)));
            if (g_pilSpy)
                g_pil = g_pilSpy;
        }
        m_frameAdmin->initialization(init, maxHeapSize, maxSwapAreaSize, g_pil);
    });
}

void QzPdlQuorb::quorbStart()
{
    guarded("quorbStart", [&] {
        QZ_SPY_CALL("quorbStart");
        (void)spy;
        if (!m_frameAdmin) {
            qz::message(1, "QzPdlQuorb::quorbStart: ERROR: PDL internal objects not initialized.");
            return;
        }
        m_frameAdmin->mainLoop();
    });
}

void QzPdlQuorb::quorbExit()
{
    guarded("quorbExit", [&] {
        QZ_SPY_CALL("quorbExit");
        (void)spy;
        if (!m_frameAdmin) {
            qz::message(1, "QzPdlQuorb::quorbExit: ERROR: PDL internal objects not initialized.");
            return;
        }
        m_frameAdmin->exit();
    });
}

void QzPdlQuorb::pdlHandleSettings(const tagQZ_PDL_SETTINGS* s, QZ_LONG size)
{
    guarded("pdlHandleSettings", [&] {
        QZ_SPY_CALL("pdlHandleSettings");
        if (spy) {
            spy->LogArgumentVoidPointer("settings", s, 0);
            if (s) {
                spy->LogArgumentEnum("settings->is_random_access", s->is_random_access, 0);
                const std::string name(s->section_name, strnlen(s->section_name, sizeof s->section_name));
                spy->LogArgumentString("settings->section_name", name.c_str(), 0);
                spy->LogArgumentSignedLong("settings->resolution_x", s->resolution_x, 0);
                spy->LogArgumentSignedLong("settings->resolution_y", s->resolution_y, 0);
                spy->LogArgumentSignedLong("settings->reset", s->reset, 0);
                spy->LogArgumentSignedLong("settings->inputtray", s->inputtray, 0);
                spy->LogArgumentSignedLong("settings->maximumPlotLength", s->maximumPlotLength, 0);
            }
            spy->LogArgumentSignedLong("size", size, 0);
        }
        if (m_frameAdmin && s)
            m_frameAdmin->handleSettings(*s);
    });
}

void QzPdlQuorb::pdlSetQuorbLanguage(tagQZ_PDL_EMULATION language, const QZ_PDL_SECTION_CONTEXT* context)
{
    pdlSetQuorbLanguageEx(language, context, SECTION_CONTEXT_EXTENSIONS {});
}

void QzPdlQuorb::pdlSetQuorbLanguageEx(tagQZ_PDL_EMULATION language, const QZ_PDL_SECTION_CONTEXT* c,
    const SECTION_CONTEXT_EXTENSIONS& extensions)
{
    guarded("pdlSetQuorbLanguage", [&] {
        QZ_SPY_CALL("pdlSetQuorbLanguage");
        if (spy) {
            spy->LogArgumentEnum("language", language, 0);
            spy->LogArgumentVoidPointer("context", c, 0);
            if (c) {
                spy->LogArgumentEnum("context->global.colorMode", c->global.colorMode, 0);
                spy->LogArgumentSignedShort("context->global.dithering_method", c->global.dithering_method, 0);
                spy->LogArgumentSignedShort("context->global.pattern_set", c->global.pattern_set, 0);
                spy->LogArgumentVoidPointer("context->global.pixel_translation_table", c->global.pixel_translation_table, 0);
                spy->LogArgumentSignedLong("context->global.number_of_pens", c->global.number_of_pens, 0);
                spy->LogArgumentVoidPointer("context->global.pen_array", c->global.pen_array, 0);
                spy->LogArgumentEnum("context->global.pen_copy_required", c->global.pen_copy_required, 0);
                spy->LogArgumentEnum("context->global.processRasterDitheringAtInterpretation",
                    c->global.processRasterDitheringAtInterpretation, 0);
                spy->LogArgumentEnum("context->global.reversePageOrder", c->global.reversePageOrder, 0);
                const int pens = c->global.pen_array ? std::min(std::max(c->global.number_of_pens, 0), 1000) : 0;
                char name[96];
                for (int i = 0; i < pens; ++i) {
                    std::snprintf(name, sizeof name, "context->global.pen_array[%d].width", i);
                    spy->LogArgumentFloat(name, c->global.pen_array[i].width, 0);
                    std::snprintf(name, sizeof name, "context->global.pen_array[%d].color.mode", i);
                    spy->LogArgumentEnum(name, c->global.pen_array[i].colorMode, 0);
                }
            }
            spy->LogArgumentEnum("extensions.bw_plot_render", extensions.bw_plot_render, 0);
            spy->LogArgumentEnum("extensions.color_plot_render", extensions.color_plot_render, 0);
        }
        if (m_frameAdmin && c)
            m_frameAdmin->setLanguage(language, *c, extensions);
    });
}

void QzPdlQuorb::pdlHandleData()
{
    guarded("pdlHandleData", [&] {
        QZ_SPY_CALL("pdlHandleData");
        (void)spy;
        if (m_frameAdmin)
            m_frameAdmin->handleData();
    });
}

void QzPdlQuorb::pdlFrameScheduled(QZ_LONG frameId)
{
    guarded("pdlFrameScheduled", [&] {
        QZ_SPY_CALL("pdlFrameScheduled");
        if (spy)
            spy->LogArgumentSignedLong("frameId", frameId, 0);
        if (m_frameAdmin)
            m_frameAdmin->frameScheduled(frameId);
    });
}

void QzPdlQuorb::pdlRenderFrame(const tagQZ_PDL_RENDER_FRAME_PARMS* parms)
{
    guarded("pdlRenderFrame", [&] {
        if (!parms)
            return;
        QZ_CMM_ENTRY entry { 0, parms->cmmParms };
        QZ_PDL_RENDER_FRAME_PARMS_EXTENDED extended { parms->frame_id, parms->render_parms, 1, 1, &entry };
        pdlRenderFrameExtended(extended);
    });
}

void QzPdlQuorb::pdlRenderFrameExtended(const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& rp)
{
    guarded("pdlRenderFrameExtended", [&] {
        QZ_SPY_CALL("pdlRenderFrameExtended");
        if (spy) {
            const QZ_RENDER_PARMS& r = rp.render_parms;
            spy->LogArgumentSignedLong("&rp->frame_id", rp.frame_id, 0);
            for (int i = 0; i < 4; ++i) {
                char name[64];
                std::snprintf(name, sizeof name, "&rp->render_parms.bitmap.address[%d]", i);
                spy->LogArgumentVoidPointer(name, r.bitmap.address[i], 0);
            }
            const struct {
                const char* name;
                int32_t value;
            } fields[] = { { "&rp->render_parms.color_mode", r.color_mode },
                { "&rp->render_parms.ink_reduction", r.ink_reduction }, { "&rp->render_parms.pa_x_size", r.pa_x_size },
                { "&rp->render_parms.pa_y_size", r.pa_y_size }, { "&rp->render_parms.pa_org_x", r.pa_org_x },
                { "&rp->render_parms.pa_org_y", r.pa_org_y }, { "&rp->render_parms.image_min_x", r.image_min_x },
                { "&rp->render_parms.image_min_y", r.image_min_y }, { "&rp->render_parms.image_max_x", r.image_max_x },
                { "&rp->render_parms.image_max_y", r.image_max_y }, { "&rp->render_parms.tumble_min_x", r.tumble_min_x },
                { "&rp->render_parms.tumble_min_y", r.tumble_min_y }, { "&rp->render_parms.tumble_max_x", r.tumble_max_x },
                { "&rp->render_parms.tumble_max_y", r.tumble_max_y }, { "&rp->render_parms.tumble", r.tumble },
                { "&rp->render_parms.state", r.state }, { "&rp->colorManagementStrategy", rp.colorManagementStrategy },
                { "&rp->nbCmms", rp.nbCmms } };
            for (const auto& f : fields)
                spy->LogArgumentSignedLong(f.name, f.value, 0);
            for (int i = 0; rp.cmms && i < rp.nbCmms; ++i) {
                char name[64];
                std::snprintf(name, sizeof name, "&rp->cmms[%d].scope", i);
                spy->LogArgumentEnum(name, rp.cmms[i].scope, 0);
                std::snprintf(name, sizeof name, "&rp->cmms[%d].cmmParms.intent", i);
                spy->LogArgumentEnum(name, rp.cmms[i].cmmParms.intent, 0);
            }
        }
        if (m_frameAdmin)
            m_frameAdmin->renderFrame(rp);
    });
}

void QzPdlQuorb::pdlTransformFrame(QZ_LONG frameId, const tagQZ_PDL_TRANSFORMATION* tr, QZ_LONG width, std::iostream* swapArea)
{
    guarded("pdlTransformFrame", [&] {
        QZ_SPY_CALL("pdlTransformFrame");
        if (spy) {
            spy->LogArgumentSignedLong("frame_id", frameId, 0);
            spy->LogArgumentVoidPointer("tr", tr, 0);
            if (tr) {
                spy->LogArgumentSignedLong("tr->reset", tr->reset, 0);
                spy->LogArgumentSignedLong("tr->lineWidthScaling", tr->lineWidthScaling, 0);
                spy->LogArgumentFloat("tr->scaling.x", tr->scaling.x, 0);
                spy->LogArgumentFloat("tr->scaling.y", tr->scaling.y, 0);
                spy->LogArgumentFloat("tr->resolutionConversion.x", tr->resolutionConversion.x, 0);
                spy->LogArgumentFloat("tr->resolutionConversion.y", tr->resolutionConversion.y, 0);
                spy->LogArgumentFloat("tr->rasterizationAnisotropyRatio", tr->rasterizationAnisotropyRatio, 0);
                spy->LogArgumentEnum("tr->symmetry", tr->symmetry, 0);
                spy->LogArgumentEnum("tr->rotation", tr->rotation, 0);
                spy->LogArgumentSignedLong("tr->auto_shift", tr->auto_shift, 0);
                spy->LogArgumentSignedLong("tr->shift.x", tr->shift.x, 0);
                spy->LogArgumentSignedLong("tr->shift.y", tr->shift.y, 0);
                spy->LogArgumentEnum("tr->scaling_method", tr->scaling_method, 0);
                spy->LogArgumentEnum("tr->halftoning_method", tr->halftoning_method, 0);
            }
            spy->LogArgumentSignedLong("width", width, 0);
            spy->LogArgumentVoidPointer("swap_area", swapArea, 0);
        }
        if (m_frameAdmin)
            m_frameAdmin->transformFrame(frameId, tr, width);
    });
}

void QzPdlQuorb::pdlFrameSecured(QZ_LONG frameId)
{
    guarded("pdlFrameSecured", [&] {
        QZ_SPY_CALL("pdlFrameSecured");
        if (spy)
            spy->LogArgumentSignedLong("frameId", frameId, 0);
        if (m_frameAdmin)
            m_frameAdmin->frameSecured(frameId);
    });
}

void QzPdlQuorb::pdlAbortFrame(QZ_LONG frameId)
{
    guarded("pdlAbortFrame", [&] {
        QZ_SPY_CALL("pdlAbortFrame");
        if (spy)
            spy->LogArgumentSignedLong("frameId", frameId, 0);
    });
}

void QzPdlQuorb::pdlAbortSection()
{
    guarded("pdlAbortSection", [&] {
        QZ_SPY_CALL("pdlAbortSection");
        (void)spy;
        if (m_frameAdmin)
            m_frameAdmin->abortSection();
    });
}

void QzPdlQuorb::pdlInteractionResponse(const tagQZ_PDL_INTERACTION_RSP_PARMS* response)
{
    guarded("pdlInteractionResponse", [&] {
        QZ_SPY_CALL("pdlInteractionResponse");
        if (spy) {
            spy->LogArgumentVoidPointer("response", response, 0);
            if (response) {
                spy->LogArgumentEnum("response->response", response->response, 0);
                const std::string answer(response->answer, strnlen(response->answer, sizeof response->answer));
                spy->LogArgumentString("response->answer", answer.c_str(), 0);
            }
        }
    });
}

tagQZ_PDL_INFO_TYPE QzPdlQuorb::pdlGetInformation(const tagQZ_PDL_INFO_REQ* request)
{
    guarded("pdlGetInformation", [&] {
        QZ_SPY_CALL("pdlGetInformation");
        if (spy) {
            spy->LogArgumentVoidPointer("request", request, 0);
            if (request) {
                spy->LogArgumentEnum("request->info_req_type", request->info_req_type, 0);
                const std::string file(request->info_filename, strnlen(request->info_filename, sizeof request->info_filename));
                spy->LogArgumentString("request->info_filename", file.c_str(), 0);
            }
            spy->LogReturnEnum(1);
        }
    });
    return 1;
}

const char* QzPdlQuorb::quorbGetKernelVersion()
{
    guarded("quorbGetKernelVersion", [&] {
        QZ_SPY_CALL("quorbGetKernelVersion");
        if (spy)
            spy->LogReturnString(kKernelId + 26);
    });
    return kKernelId + 26;
}

const char* QzPdlQuorb::quorbGetPdlVersion()
{
    guarded("quorbGetPdlVersion", [&] {
        QZ_SPY_CALL("quorbGetPdlVersion");
        if (spy)
            spy->LogReturnString(kPdlId + 23);
    });
    return kPdlId + 23;
}
