/*
 * Passes the host's calls into the PDL kernel: an entry point runs its body inside guarded, writes
 * its arguments to the spy log if one is open, and hands the work to the frame administrator. The
 * constructor decides whether there is a spy log, and quorbInit creates the administrator and
 * gives it the host's IPil, directly or through the spy wrapper. Until quorbInit has succeeded,
 * quorbStart and quorbExit report an error and the calls that need the administrator do nothing
 * more than log. The strip renderer calls stay out of the log, and two of them are refused while
 * it is open. The destructor takes everything down in the reverse order of its making.
 */
#include "kernel/include/QzPdlQuorb.h"

#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "kernel/InterfaceSpy.h"
#include "kernel/KernelMessages.h"
#include "kernel/QzPdlFrameAdministrator.h"
#include "kernel/include/QzLanguages.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <new>

namespace {
// The version getters and the spy log skip the prefix by a fixed count of characters. Here
// "@(#)Quorb Kernel library: " is 26 long, so kKernelId + 26 reads "13.2.8_RC1". If the wording
// before the number changes, each + 26 must change with it.
const char kKernelId[] = "@(#)Quorb Kernel library: 13.2.8_RC1";
// The same scheme with a shorter prefix: "@(#)Quorb Pdl library: " is 23 characters, so kPdlId +
// 23 reads "2.5.8_RC1".
const char kPdlId[] = "@(#)Quorb Pdl library: 2.5.8_RC1";

// Process-wide: the host's IPil (or the spy wrapper around it).
IPil* g_pil = nullptr;
// Null unless quorbInit made a wrapper for an open spy log. The wrapper is owned here and deleted
// by the destructor, whereas the host's own IPil is only pointed to and is not deleted here.
PdlPilSpy* g_pilSpy = nullptr;

// Wraps one name and one text value, stored at index 0, in a parameter object, the form in which
// startSpy feeds its sets.
PtrOf<IParameter> textParameter(const char* name, const char* value)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, 1, 4);
    p->SetString(0, value);
    return p;
}

// Like textParameter, but the value is a whole parameter set, which is how startSpy nests one set
// inside another.
PtrOf<IParameter> setParameter(const char* name, ParameterSet* set)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, 1, 4);
    // The set is first taken as IParameterSet and only then as the CBA_IBase that SetObject is
    // given, so the conversion goes through that interface and not straight from the concrete
    // class.
    p->SetObject(0, PtrOf<CBA_IBase>(static_cast<IParameterSet*>(set)));
    return p;
}

// Builds the spy from a log file and a configuration set, or returns null when the log or one of
// the sets cannot be made; the caller then runs without a spy. The configuration holds two nested
// sets: the type translation table and the miscellaneous information.
InterfaceSpyGenerator* startSpy(const char* path)
{
    PtrOf<ILog> log(InterfaceSpyLogger::create(path));
    if (!log)
        return nullptr;
    // Each pair gives a C++ type name and the name the log uses for it. Both int and long map to
    // the 32-bit names, so "signed long" and "signed int" come out as QZ_INT32.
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
    // These are plain pointers to the concrete class, needed for addParameter. The PtrOf variables
    // above keep the objects alive while they are used.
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
    // The table is entered twice, here inside the miscellaneous set and below directly in the
    // configuration. Both entries refer to the same set object.
    miscSet->addParameter(setParameter("TypeTranslationTable Used", tableSet));
    configSet->addParameter(setParameter("TypeTranslationTable", tableSet));
    configSet->addParameter(setParameter("MiscellaneousInformation", miscSet));
    InterfaceSpyGenerator* g = InterfaceSpyGenerator::create(log, config);
    // The local references end with this function, so the spy gets one of its own before the raw
    // pointer is returned. The destructor of QzPdlQuorb gives that reference back with Release.
    if (g)
        g->AddRef();
    return g;
}

// Fields of the language blocks as the spy log names them: kind 0 enum, 1 u32, 2 i32, 3 u8,
// 4 u16, 5 float, 6 char pointer.
struct BlockField {
    // Printed after the prefix given to logBlock, so it may itself contain dots to show nested
    // groups.
    const char* name;
    // Byte position within the parameter block. It must belong to the same struct that is passed
    // to logBlock, since the pointer there is untyped and the compiler cannot check the match.
    size_t offset;
    // Fixes how many bytes are read: four for 0, 1, 2 and 5, one for 3, two for 4, and a pointer's
    // size for 6. A kind that does not fit the member's real width would read its neighbours or
    // only part of it.
    int kind;
};
// The member name serves as both the log name and the offset, so renaming a struct member also
// renames it in the log.
#define QZ_F(block, field, kind) { #field, offsetof(block, field), kind }
constexpr BlockField kHp2Fields[] = { QZ_F(QZ_HP2_PARAMS, origin, 0), QZ_F(QZ_HP2_PARAMS, default_limits_x, 1),
    QZ_F(QZ_HP2_PARAMS, default_limits_y, 1), QZ_F(QZ_HP2_PARAMS, sp0_type, 0), QZ_F(QZ_HP2_PARAMS, pen_priority, 0),
    QZ_F(QZ_HP2_PARAMS, fusion, 0), QZ_F(QZ_HP2_PARAMS, ps_type, 3), QZ_F(QZ_HP2_PARAMS, emulation_level, 0),
    QZ_F(QZ_HP2_PARAMS, lineAttributesSupported, 0), QZ_F(QZ_HP2_PARAMS, shared_hp2_rtl_palette, 0),
    QZ_F(QZ_HP2_PARAMS, kanjiFontStandard, 0), QZ_F(QZ_HP2_PARAMS, pattern_rotation_supported, 0),
    QZ_F(QZ_HP2_PARAMS, nativeResolution, 4) };
constexpr BlockField kHpFields[] = { QZ_F(QZ_HP_PARAMS, origin, 0), QZ_F(QZ_HP_PARAMS, default_limits_x, 1),
    QZ_F(QZ_HP_PARAMS, default_limits_y, 1), QZ_F(QZ_HP_PARAMS, merge, 0), QZ_F(QZ_HP_PARAMS, sp0_type, 0),
    QZ_F(QZ_HP_PARAMS, kanjiFontStandard, 0), QZ_F(QZ_HP_PARAMS, pattern_rotation_supported, 0) };
constexpr BlockField kCcFields[] = { QZ_F(QZ_CC_PARAMS, origin, 0), QZ_F(QZ_CC_PARAMS, default_limits_x, 1),
    QZ_F(QZ_CC_PARAMS, default_limits_y, 1), QZ_F(QZ_CC_PARAMS, synchro_character, 2),
    QZ_F(QZ_CC_PARAMS, synchro_type, 0), QZ_F(QZ_CC_PARAMS, end_of_message, 2), QZ_F(QZ_CC_PARAMS, checksum, 2),
    QZ_F(QZ_CC_PARAMS, step, 0), QZ_F(QZ_CC_PARAMS, pen_priority, 0), QZ_F(QZ_CC_PARAMS, merge_mode, 3),
    QZ_F(QZ_CC_PARAMS, pen_palette, 0), QZ_F(QZ_CC_PARAMS, kanjiFontStandard, 0),
    QZ_F(QZ_CC_PARAMS, fontNumber3IsJapanese, 0) };
constexpr BlockField kCalsFields[] = { QZ_F(QZ_CALS_PARAMS, supportOrientation, 0) };
constexpr BlockField kTiffFields[] = { QZ_F(QZ_TIFF_PARAMS, tiffPhotometricInterpretation, 0),
    QZ_F(QZ_TIFF_PARAMS, supportOrientation, 0) };
// The same member name can have another width in another block: font_size is read as four bytes
// here but as two in kTextFields. Take the kind from the struct in question, not from a similar
// table.
constexpr BlockField kAsciiFields[] = { QZ_F(QZ_ASCII_PARAMS, tab_size, 1), QZ_F(QZ_ASCII_PARAMS, font_size, 1),
    QZ_F(QZ_ASCII_PARAMS, eol_type, 0), QZ_F(QZ_ASCII_PARAMS, line_wrap, 0), QZ_F(QZ_ASCII_PARAMS, pen_width, 5),
    QZ_F(QZ_ASCII_PARAMS, top_margin, 5), QZ_F(QZ_ASCII_PARAMS, bottom_margin, 5),
    QZ_F(QZ_ASCII_PARAMS, left_margin, 5), QZ_F(QZ_ASCII_PARAMS, right_margin, 5),
    QZ_F(QZ_ASCII_PARAMS, default_limits_x, 1), QZ_F(QZ_ASCII_PARAMS, default_limits_y, 1) };
// Spelled out without QZ_F because the log names carry a group that the flat struct members lack:
// fit_page_to_text is logged as "page_layout.fit_page_to_text", and red as
// "font_description.color.red".
constexpr BlockField kTextFields[] = { { "page_layout.fit_page_to_text", offsetof(QZ_TEXT_PARAMS, fit_page_to_text), 0 },
    { "page_layout.top_margin", offsetof(QZ_TEXT_PARAMS, top_margin), 5 },
    { "page_layout.bottom_margin", offsetof(QZ_TEXT_PARAMS, bottom_margin), 5 },
    { "page_layout.left_margin", offsetof(QZ_TEXT_PARAMS, left_margin), 5 },
    { "page_layout.right_margin", offsetof(QZ_TEXT_PARAMS, right_margin), 5 },
    { "page_layout.default_limits_x", offsetof(QZ_TEXT_PARAMS, default_limits_x), 1 },
    { "page_layout.default_limits_y", offsetof(QZ_TEXT_PARAMS, default_limits_y), 1 },
    { "page_layout.line_wrap", offsetof(QZ_TEXT_PARAMS, line_wrap), 0 },
    { "text_description.tab_size", offsetof(QZ_TEXT_PARAMS, tab_size), 1 },
    { "text_description.eol_type", offsetof(QZ_TEXT_PARAMS, eol_type), 0 },
    { "text_description.pen_width", offsetof(QZ_TEXT_PARAMS, pen_width), 5 },
    { "text_description.orientation", offsetof(QZ_TEXT_PARAMS, orientation), 0 },
    { "text_description.alignment", offsetof(QZ_TEXT_PARAMS, alignment), 0 },
    { "text_description.rotation", offsetof(QZ_TEXT_PARAMS, rotation), 4 },
    { "text_description.merge_mode", offsetof(QZ_TEXT_PARAMS, merge_mode), 3 },
    { "font_description.font_size", offsetof(QZ_TEXT_PARAMS, font_size), 4 },
    { "font_description.font.type", offsetof(QZ_TEXT_PARAMS, font_type), 0 },
    { "font_description.font.file_path_name", offsetof(QZ_TEXT_PARAMS, font_file_path_name), 6 },
    { "font_description.color.red", offsetof(QZ_TEXT_PARAMS, red), 3 },
    { "font_description.color.green", offsetof(QZ_TEXT_PARAMS, green), 3 },
    { "font_description.color.blue", offsetof(QZ_TEXT_PARAMS, blue), 3 } };
constexpr BlockField kDwfFields[] = { QZ_F(QZ_DWF_PARAMS, tmpDirPath, 6), QZ_F(QZ_DWF_PARAMS, flag, 2),
    QZ_F(QZ_DWF_PARAMS, spare, 2) };
#undef QZ_F

// Walks a field table over an untyped block. The table is taken by reference to an array, so its
// length N is deduced and a new row is logged without any count to update. For example, the prefix
// "context->language.hp." and the row for origin give "context->language.hp.origin".
template <size_t N>
void logBlock(IFunctionCall& spy, const char* prefix, const void* block, const BlockField (&fields)[N])
{
    const auto* base = static_cast<const uint8_t*>(block);
    for (const BlockField& f : fields) {
        // The joined name must stay in a named variable, because the pointer taken from it on the
        // next line is used until the end of the switch.
        const std::string full = std::string(prefix) + f.name;
        const char* name = full.c_str();
        const uint8_t* at = base + f.offset;
        int32_t i = 0;
        uint16_t h = 0;
        float fl = 0;
        const char* text = nullptr;
        switch (f.kind) {
        // Values are copied out with memcpy because the address is only a byte pointer; a copy is
        // valid whatever the member's type and alignment.
        case 0: std::memcpy(&i, at, 4), spy.LogArgumentEnum(name, i, 0); break;
        // The four bytes are copied into a signed variable and turned back to unsigned for the
        // log: all bits set is -1 in i and is logged as 4294967295.
        case 1: std::memcpy(&i, at, 4), spy.LogArgumentUnsignedLong(name, uint32_t(i), 0); break;
        case 2: std::memcpy(&i, at, 4), spy.LogArgumentSignedLong(name, i, 0); break;
        case 3: spy.LogArgumentUnsignedChar(name, *at, 0); break;
        case 4: std::memcpy(&h, at, 2), spy.LogArgumentUnsignedShort(name, h, 0); break;
        case 5: std::memcpy(&fl, at, 4), spy.LogArgumentFloat(name, fl, 0); break;
        // Kind 6 ends here, and so does any number not listed above. The bytes are then taken as a
        // char pointer, so a new kind needs its own case before a table uses it.
        default: std::memcpy(&text, at, sizeof text), spy.LogArgumentString(name, text, 0); break;
        }
    }
}

// Logs only the parameter block that belongs to the chosen language; the other members of
// context->language are not read.
void logLanguageBlock(IFunctionCall& spy, tagQZ_PDL_EMULATION language, const QZ_PDL_SECTION_CONTEXT& c)
{
    const qz::Language* row = qz::languageByEmulation(language);
    // A language with no row in the table counts as one without parameters, so nothing is logged
    // for it and no null row is followed.
    switch (row ? row->params : qz::LanguageParams::kNone) {
    case qz::LanguageParams::kCc: logBlock(spy, "context->language.cc.", &c.language.cc, kCcFields); break;
    case qz::LanguageParams::kCals: logBlock(spy, "context->language.cals.", &c.language.cals, kCalsFields); break;
    case qz::LanguageParams::kAscii: logBlock(spy, "context->language.ascii.", &c.language.ascii, kAsciiFields); break;
    case qz::LanguageParams::kHp2: logBlock(spy, "context->language.hp2.", &c.language.hp2, kHp2Fields); break;
    case qz::LanguageParams::kHp: logBlock(spy, "context->language.hp.", &c.language.hp, kHpFields); break;
    case qz::LanguageParams::kTiff: logBlock(spy, "context->language.tiff.", &c.language.tiff, kTiffFields); break;
    case qz::LanguageParams::kText: logBlock(spy, "context->language.text.", &c.language.text, kTextFields); break;
    case qz::LanguageParams::kDwf: logBlock(spy, "context->language.dwf.", &c.language.dwf, kDwfFields); break;
    case qz::LanguageParams::kNone: break;
    }
}

void logDitheringInfo(IFunctionCall& spy, const std::string& prefix, const QZ_DITHERING_INFO* info)
{
    // The pointer is logged before the null test, so an absent table still shows in the log as a
    // null pointer.
    spy.LogArgumentVoidPointer(prefix.c_str(), info, 0);
    if (!info)
        return;
    spy.LogArgumentUnsignedShort((prefix + "->masterDitheringMatrixWidth").c_str(), info->masterDitheringMatrixWidth, 0);
    spy.LogArgumentUnsignedShort((prefix + "->masterDitheringMatrixHeight").c_str(), info->masterDitheringMatrixHeight, 0);
    spy.LogArgumentVoidPointer((prefix + "->ditheringLevelTable").c_str(), info->ditheringLevelTable, 0);
    spy.LogArgumentVoidPointer((prefix + "->masterDitheringMatrix.coordinates").c_str(), info->masterDitheringMatrixCoordinates, 0);
    spy.LogArgumentUnsignedShort((prefix + "->numberOfDitheringLevels").c_str(), info->numberOfDitheringLevels, 0);
}

// Runs an entry point's body; nothing thrown inside leaves the library.
template <class F> void guarded(const char* operation, F&& body)
{
    try {
        // A return inside the body leaves only the body, not the entry point. Results therefore
        // have to be kept in a variable outside it or returned after guarded, as
        // pdlOpenStripRenderers and the version getters do.
        body();
    } catch (const CBA_Exception& e) {
        // Has a handler of its own because the text comes from message() and not from what(). In
        // each of the three handlers the failure becomes a message naming the operation, and the
        // host's call then returns normally.
        qz::message(1, "QzPdlQuorb::%s: %s", operation, e.message());
    } catch (const std::exception& e) {
        qz::message(1, "QzPdlQuorb::%s: %s", operation, e.what());
    } catch (...) {
        // Reached for a thrown value of any other type, which offers no text to report.
        qz::message(1, "QzPdlQuorb::%s: unexpected failure", operation);
    }
}
} // namespace

// Opens a record in the spy log and leaves a local variable spy, null when logging is off, for the
// arguments that follow. The record is opened before the arguments so that they belong to it.
// Because it declares a variable, it can stand only once in a scope; bodies with nothing more to
// log cast spy to void to avoid an unused-variable warning.
#define QZ_SPY_CALL(op)                                                                                                \
    IFunctionCall* spy = m_spy ? static_cast<IFunctionCall*>(m_spy) : nullptr;                                         \
    if (spy)                                                                                                           \
        spy->BeginCall(op, "QzPdlQuorb");

QzPdlQuorb::QzPdlQuorb()
{
    guarded("QzPdlQuorb", [&] {
        // Read once, at construction, so setting the variable later has no effect on this object.
        // An unset or empty value means no spy, and if startSpy fails, m_spy stays null and all
        // calls run unlogged.
        const char* path = std::getenv("QZ_PDLNQZ_SPYLOG_FILE");
        if (path && *path)
            m_spy = startSpy(path);
        // Comes after the spy has been made, so the constructor's own call is the first record in
        // the log.
        QZ_SPY_CALL("QzPdlQuorb");
    });
}

QzPdlQuorb::~QzPdlQuorb()
{
    guarded("~QzPdlQuorb", [&] {
        QZ_SPY_CALL("~QzPdlQuorb");
        (void)spy;
        // The administrator goes first because it was given g_pil at initialization, and that may
        // be the wrapper deleted next. The wrapper in turn was built with a reference to the spy,
        // so the spy is released only after it.
        delete m_frameAdmin;
        m_frameAdmin = nullptr;
        delete g_pilSpy;
        g_pilSpy = nullptr;
        g_pil = nullptr;
        if (m_spy)
            static_cast<IFunctionCall*>(m_spy)->Release();
        m_spy = nullptr;
        // The message log is detached last, so messages raised while the objects above are being
        // destroyed can still reach the host.
        qz::setMessageLog(nullptr);
    });
}

void QzPdlQuorb::quorbInit(QZ_LONG maxHeapSize, QZ_LONG maxSwapAreaSize, const tagQZ_PDL_INITIALIZATION* init,
    IPil* pil, IMsgLog* msgLog)
{
    guarded("quorbInit", [&] {
        // Set before anything else so that the errors reported further down already go to the
        // host's log. This happens on every call, even one that is then turned away for a missing
        // IPil or an existing administrator.
        qz::setMessageLog(msgLog);
        QZ_SPY_CALL("quorbInit");
        // The arguments are written before they are checked, so a refused call appears in the log
        // too. Structures are opened only after their pointer has been tested.
        if (spy) {
            spy->LogArgumentSignedLong("maxHeapSize", maxHeapSize, 0);
            spy->LogArgumentSignedLong("maxSwapAreaSize", maxSwapAreaSize, 0);
            spy->LogArgumentVoidPointer("parmsPtr", init, 0);
            if (init) {
                spy->LogArgumentEnum("parmsPtr->colorModeSupported", init->colorModeSupported, 0);
                spy->LogArgumentSignedLong("parmsPtr->max_strip_width", init->max_strip_width, 0);
                spy->LogArgumentSignedLong("parmsPtr->max_strip_height", init->max_strip_height, 0);
                spy->LogArgumentSignedLong("parmsPtr->min_sorting_buffer_size", init->min_sorting_buffer_size, 0);
                spy->LogArgumentSignedLong("parmsPtr->max_image_width_with_rotation", init->max_image_width_with_rotation, 0);
                spy->LogArgumentSignedLong("parmsPtr->min_number_of_vertices_in_polygons", init->min_number_of_vertices_in_polygons, 0);
                spy->LogArgumentSignedLong("parmsPtr->max_number_of_vertices_in_polygons", init->max_number_of_vertices_in_polygons, 0);
                spy->LogArgumentSignedShort("parmsPtr->dithering_max_methods", init->dithering_max_methods, 0);
                spy->LogArgumentVoidPointer("parmsPtr->dithering_method_info", init->dithering_method_info, 0);
                spy->LogArgumentSignedLong("parmsPtr->dithering_permanent_data", init->dithering_permanent_data, 0);
                spy->LogArgumentSignedShort("parmsPtr->pattern_sets_number", init->pattern_sets_number, 0);
                spy->LogArgumentVoidPointer("parmsPtr->pattern_sets", init->pattern_sets, 0);
                spy->LogArgumentVoidPointer("parmsPtr->inks_generation_infos", init->inks_generation_infos, 0);
                spy->LogArgumentString("parmsPtr->dl_storage_path", init->dl_storage_path, 0);
                char name[160];
                // The null test is part of the loop condition, so a missing method array gives no
                // passes whatever dithering_max_methods says. The pattern sets and the
                // colour-management entries are guarded in the same way.
                for (int m = 0; init->dithering_method_info && m < init->dithering_max_methods; ++m) {
                    const QZ_DITHERING_METHOD& dm = init->dithering_method_info[m];
                    std::snprintf(name, sizeof name, "parmsPtr->dithering_method_info[%d].useSameDitheringInfoForAllPlanes", m);
                    spy->LogArgumentEnum(name, dm.useSameDitheringInfoForAllPlanes, 0);
                    std::snprintf(name, sizeof name, "parmsPtr->dithering_method_info[%d].halftoneMethodClass", m);
                    spy->LogArgumentEnum(name, dm.halftoneMethodClass, 0);
                    const struct {
                        const char* field;
                        const QZ_DITHERING_INFO* info;
                    } infos[] = { { "monoDitheringInfo", dm.monoDitheringInfo },
                        { "cyanDitheringInfoInCMY", dm.cyanDitheringInfoInCMY },
                        { "magentaDitheringInfoInCMY", dm.magentaDitheringInfoInCMY },
                        { "yellowDitheringInfoInCMY", dm.yellowDitheringInfoInCMY },
                        { "cyanDitheringInfo", dm.cyanDitheringInfo }, { "magentaDitheringInfo", dm.magentaDitheringInfo },
                        { "yellowDitheringInfo", dm.yellowDitheringInfo }, { "blackDitheringInfo", dm.blackDitheringInfo } };
                    // Each method has eight tables, logged even when
                    // useSameDitheringInfoForAllPlanes is set. For method 0 the first one is named
                    // "parmsPtr->dithering_method_info[0].monoDitheringInfo".
                    for (const auto& in : infos)
                        logDitheringInfo(*spy, "parmsPtr->dithering_method_info[" + std::to_string(m) + "]." + in.field, in.info);
                }
                // A set is read as exactly 40 pattern pointers, so the host must supply that many,
                // with null for unused ones. A null is logged as a pointer and its width, height
                // and raster are skipped.
                for (int set = 0; init->pattern_sets && set < init->pattern_sets_number; ++set)
                    for (int k = 0; k < 40; ++k) {
                        const QZ_PATTERN* pattern = init->pattern_sets[set][k];
                        std::snprintf(name, sizeof name, "parmsPtr->pattern_sets[%d][%d]", set, k);
                        spy->LogArgumentVoidPointer(name, pattern, 0);
                        if (!pattern)
                            continue;
                        std::snprintf(name, sizeof name, "parmsPtr->pattern_sets[%d][%d]->width", set, k);
                        spy->LogArgumentUnsignedShort(name, pattern->width, 0);
                        std::snprintf(name, sizeof name, "parmsPtr->pattern_sets[%d][%d]->height", set, k);
                        spy->LogArgumentUnsignedShort(name, pattern->height, 0);
                        std::snprintf(name, sizeof name, "parmsPtr->pattern_sets[%d][%d]->raster", set, k);
                        spy->LogArgumentVoidPointer(name, pattern->raster, 0);
                    }
            }
            spy->LogArgumentVoidPointer("pIPil", pil, 0);
            spy->LogArgumentVoidPointer("pIMsg", msgLog, 0);
        }
        // Without an IPil no administrator is created, so a later quorbStart reports that the
        // objects are not initialized. The host may call quorbInit again with a valid pointer.
        if (!pil) {
            qz::message(1, "QzPdlQuorb::quorbInit: ERROR: No IPil interface address was provided!");
            return;
        }
        // A repeated call changes nothing in the running administrator: it keeps the limits and
        // the IPil of the first call. Only the message log has been replaced by now.
        if (m_frameAdmin)
            return;
        // The nothrow form returns null when memory runs out, so that case gets its own message
        // below and does not end in the general handler of guarded.
        auto* admin = new (std::nothrow) QzPdlFrameAdministrator();
        if (!admin) {
            qz::message(0, "QzPdlQuorb::quorbInit: new operator failed");
            return;
        }
        setFrameAdmin(admin);
        g_pil = pil;
        if (m_spy) {
            // The wrapper stands between the administrator and the host's IPil and shares the spy
            // used for incoming calls. If it cannot be allocated, g_pil stays the host's own
            // object and work goes on without it.
            g_pilSpy = new (std::nothrow) PdlPilSpy(pil, PtrOf<IFunctionCall>(static_cast<IFunctionCall*>(m_spy)));
            if (g_pilSpy)
                g_pil = g_pilSpy;
        }
        // Receives g_pil and not pil, otherwise the administrator would bypass the wrapper. The
        // choice above must therefore be complete before this call.
        m_frameAdmin->initialization(init, maxHeapSize, maxSwapAreaSize, g_pil);
    });
}

void QzPdlQuorb::quorbStart()
{
    guarded("quorbStart", [&] {
        QZ_SPY_CALL("quorbStart");
        (void)spy;
        // A start without a successful quorbInit is reported, whereas the data and frame calls
        // below ignore a missing administrator silently.
        if (!m_frameAdmin) {
            qz::message(1, "QzPdlQuorb::quorbStart: ERROR: PDL internal objects not initialized.");
            return;
        }
        // Runs on the caller's thread, so quorbStart returns only when the loop ends. An exception
        // that leaves the loop also ends it and is turned into a message by guarded.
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
        // The administrator is told to exit but not deleted here; the destructor does that. A
        // quorbInit after this call still finds it and returns early.
        m_frameAdmin->exit();
    });
}

// Logs the settings and passes them on by reference; size is only logged and is not compared with
// the structure. A null pointer is logged and otherwise ignored.
void QzPdlQuorb::pdlHandleSettings(const tagQZ_PDL_SETTINGS* s, QZ_LONG size)
{
    guarded("pdlHandleSettings", [&] {
        QZ_SPY_CALL("pdlHandleSettings");
        if (spy) {
            spy->LogArgumentVoidPointer("settings", s, 0);
            if (s) {
                spy->LogArgumentEnum("settings->is_random_access", s->is_random_access, 0);
                // The section name is a fixed array that may be filled to its last byte with no
                // terminator. strnlen stops at the array's size, and the copy gives the log a
                // terminated string.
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
    // Callers without extensions get a value-initialized set, so both entry points share one path.
    // The log shows them under the same name, pdlSetQuorbLanguage, with the extension values
    // included.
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
                // Limits only what is logged: no array or a negative count gives 0, and a count of
                // 5000 gives 1000. The administrator still receives the context with its full
                // count.
                const int pens = c->global.pen_array ? std::min(std::max(c->global.number_of_pens, 0), 1000) : 0;
                char name[96];
                for (int i = 0; i < pens; ++i) {
                    std::snprintf(name, sizeof name, "context->global.pen_array[%d].width", i);
                    spy->LogArgumentFloat(name, c->global.pen_array[i].width, 0);
                    std::snprintf(name, sizeof name, "context->global.pen_array[%d].color.mode", i);
                    spy->LogArgumentEnum(name, c->global.pen_array[i].colorMode, 0);
                    std::snprintf(name, sizeof name, "context->global.pen_array[%d].color.data", i);
                    // Eight bytes at two digits each make 16 characters and a terminator, 17 in
                    // all, so 24 is enough. All eight are printed whatever the pen's colour mode,
                    // and a byte of 10 appears as "0a".
                    char hex[24];
                    const uint8_t* d = c->global.pen_array[i].colorData;
                    std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x%02x%02x%02x%02x", d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
                    spy->LogArgumentString(name, hex, 0);
                }
                logLanguageBlock(*spy, language, *c);
            }
            spy->LogArgumentEnum("extensions.bw_plot_render", extensions.bw_plot_render, 0);
            spy->LogArgumentEnum("extensions.color_plot_render", extensions.color_plot_render, 0);
        }
        // The context is passed by reference, so a null one has to stop here; the language then
        // stays as it was.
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

namespace {
// A strip's render parameters in the spy log, under `record` ("&rp" or "parmsPtr").
void logRenderParms(IFunctionCall& spy, const char* record, const QZ_RENDER_PARMS& r)
{
    char name[96];
    // All four plane addresses are logged whatever the colour mode.
    for (int i = 0; i < 4; ++i) {
        std::snprintf(name, sizeof name, "%s->render_parms.bitmap.address[%d]", record, i);
        spy.LogArgumentVoidPointer(name, r.bitmap.address[i], 0);
    }
    // Collecting the values in a table of int32_t lets one loop log them all as signed long. The
    // braces do not allow narrowing, so a member made wider than 32 bits would fail to compile
    // here instead of being cut in the log.
    const struct {
        const char* name;
        int32_t value;
    } fields[] = { { "color_mode", r.color_mode }, { "ink_reduction", r.ink_reduction }, { "pa_x_size", r.pa_x_size },
        { "pa_y_size", r.pa_y_size }, { "pa_org_x", r.pa_org_x }, { "pa_org_y", r.pa_org_y },
        { "image_min_x", r.image_min_x }, { "image_min_y", r.image_min_y }, { "image_max_x", r.image_max_x },
        { "image_max_y", r.image_max_y }, { "tumble_min_x", r.tumble_min_x }, { "tumble_min_y", r.tumble_min_y },
        { "tumble_max_x", r.tumble_max_x }, { "tumble_max_y", r.tumble_max_y }, { "tumble", r.tumble },
        { "state", r.state } };
    for (const auto& f : fields) {
        std::snprintf(name, sizeof name, "%s->render_parms.%s", record, f.name);
        spy.LogArgumentSignedLong(name, f.value, 0);
    }
}

// Colour-management parameters in the spy log, under `prefix` ("&rp->cmms[0].cmmParms", ...).
void logCmmParms(IFunctionCall& spy, const std::string& prefix, const QZ_CMM_PARMS& cp)
{
    const struct {
        const char* field;
        const char* text;
    } profiles[] = { { "inputRGB24Profile", cp.inputRGB24Profile }, { "inputCMYK32Profile", cp.inputCMYK32Profile },
        { "outputRGB24Profile", cp.outputRGB24Profile }, { "outputCMYK32Profile", cp.outputCMYK32Profile } };
    for (const auto& pr : profiles)
        spy.LogArgumentString((prefix + "." + pr.field).c_str(), pr.text, 0);
    spy.LogArgumentEnum((prefix + ".intent").c_str(), cp.intent, 0);
    spy.LogArgumentEnum((prefix + ".quality").c_str(), cp.quality, 0);
    spy.LogArgumentEnum((prefix + ".cmmModule").c_str(), cp.cmmModule, 0);
}
} // namespace

// Turns the plain parameters into the extended form and joins the path of pdlRenderFrameExtended
// at the administrator's renderFrame. It does not call that entry point, so the log has one
// record, under the name the host used.
void QzPdlQuorb::pdlRenderFrame(const tagQZ_PDL_RENDER_FRAME_PARMS* parms)
{
    guarded("pdlRenderFrame", [&] {
        QZ_SPY_CALL("pdlRenderFrame");
        if (spy) {
            spy->LogArgumentVoidPointer("parmsPtr", parms, 0);
            if (parms) {
                spy->LogArgumentSignedLong("parmsPtr->frame_id", parms->frame_id, 0);
                logRenderParms(*spy, "parmsPtr", parms->render_parms);
                logCmmParms(*spy, "parmsPtr->cmmParms", parms->cmmParms);
            }
        }
        if (!parms || !m_frameAdmin)
            return;
        // The inline colour-management parameters are one entry of scope 0, taken first.
        QZ_CMM_ENTRY entry { 0, parms->cmmParms };
        // Both this record and the entry it points to live on the stack, so the pointer to the
        // colour-management entry is valid only until renderFrame returns.
        const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED extended { parms->frame_id, parms->render_parms, 1, 1, &entry };
        m_frameAdmin->renderFrame(extended);
    });
}

void QzPdlQuorb::pdlRenderFrameExtended(const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& rp)
{
    guarded("pdlRenderFrameExtended", [&] {
        QZ_SPY_CALL("pdlRenderFrameExtended");
        if (spy) {
            spy->LogArgumentSignedLong("&rp->frame_id", rp.frame_id, 0);
            logRenderParms(*spy, "&rp", rp.render_parms);
            spy->LogArgumentSignedLong("&rp->colorManagementStrategy", rp.colorManagementStrategy, 0);
            spy->LogArgumentSignedLong("&rp->nbCmms", rp.nbCmms, 0);
            for (int i = 0; rp.cmms && i < rp.nbCmms; ++i) {
                char name[64];
                std::snprintf(name, sizeof name, "&rp->cmms[%d].scope", i);
                spy->LogArgumentEnum(name, rp.cmms[i].scope, 0);
                std::snprintf(name, sizeof name, "&rp->cmms[%d].cmmParms", i);
                logCmmParms(*spy, name, rp.cmms[i].cmmParms);
            }
        }
        if (m_frameAdmin)
            m_frameAdmin->renderFrame(rp);
    });
}

// Returns the number the administrator reports. The result is 0 without an administrator, with a
// spy log open, or when opening throws, so the host must be ready to render without strip
// renderers.
int QzPdlQuorb::pdlOpenStripRenderers(const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& first, int count)
{
    int made = 0;
    guarded("pdlOpenStripRenderers", [&] {
        if (m_frameAdmin && !m_spy)
            made = m_frameAdmin->openStripRenderers(first, count);
    });
    return made;
}

// Passes a strip to the renderer numbered worker. It writes no log record; while a spy log is
// open, pdlOpenStripRenderers opens no renderers for it to use.
void QzPdlQuorb::pdlRenderStripWith(int worker, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms)
{
    guarded("pdlRenderStripWith", [&] {
        if (m_frameAdmin)
            m_frameAdmin->renderStripWith(worker, parms);
    });
}

void QzPdlQuorb::pdlRenderWhileInterpreting(int on)
{
    guarded("pdlRenderWhileInterpreting", [&] {
        // Any value other than 0 switches it on. With a spy log open the request is dropped, and
        // the host is not told because the call returns nothing.
        if (m_frameAdmin && !m_spy)
            m_frameAdmin->renderWhileInterpreting(on != 0);
    });
}

void QzPdlQuorb::pdlCloseStripRenderers()
{
    guarded("pdlCloseStripRenderers", [&] {
        // Has no test for the spy, unlike the opening call, so closing reaches the administrator
        // in either case.
        if (m_frameAdmin)
            m_frameAdmin->closeStripRenderers();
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
        // A null tr is passed on as it is, unlike the null settings and context above, which are
        // stopped before the administrator. The stream remains the host's; this function only
        // hands over the pointer.
        if (m_frameAdmin)
            m_frameAdmin->transformFrame(frameId, tr, width, swapArea);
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
                // The answer is a fixed array read with the same bound as the section name in
                // pdlHandleSettings, so a full array without a terminator is not overrun.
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
            // The value logged is written separately from the one returned below, so the two must
            // be changed together.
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
    // Stands outside guarded, so the version is returned even if logging throws. The pointer leads
    // into a constant array that lasts as long as the library is loaded, and the host must not
    // free it.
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
