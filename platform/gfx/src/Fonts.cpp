// The private fontconfig set: only the pinned font files, fixed rendering options, and the
// aliases the dialogs ask for.
#include "FontSet.h"

#include "plat/Fonts.h"
#include "plat/Text.h"

#include <fontconfig/fontconfig.h>
#include <fstream>
#include <mutex>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

namespace plat::gfx {

namespace {

// Families dialogs name, mapped onto the pinned faces; the CJK fallback follows each.
struct Alias {
    const char* family;
    const char* face;
};
constexpr Alias kAliases[] = {
    { "MS Shell Dlg", "Tahoma" },
    { "MS Shell Dlg 2", "Tahoma" },
    { "Segoe UI", "Tahoma" },
    { "Arial", "DejaVu Sans" },
    { "Verdana", "DejaVu Sans" },
    { "Microsoft Sans Serif", "MS Sans Serif" },
    { "Courier New", "DejaVu Sans Mono" },
    { "Times New Roman", "DejaVu Serif" },
    { "sans-serif", "Tahoma" },
    { "serif", "DejaVu Serif" },
    { "monospace", "DejaVu Sans Mono" },
};

constexpr const char* kFontFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/tahomabd.ttf",
    "/usr/share/wine/fonts/ms_sans_serif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
};

// The configuration is ours: its reference is given back when the module is unloaded or the
// process ends, after the threads' font maps (which hold references of their own) are gone.
struct SharedConfigHolder {
    FcConfig* config;
    ~SharedConfigHolder() { FcConfigDestroy(config); }
};

FcConfig* SharedConfig()
{
    static SharedConfigHolder holder { [] {
        FcInit();
        FcConfig* c = FcConfigCreate();
        std::string text = PinnedFontConfig();
        FcConfigParseAndLoadFromMemory(c, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue);
        for (const char* file : kFontFiles)
            FcConfigAppFontAddFile(c, reinterpret_cast<const FcChar8*>(file));
        FcConfigBuildFonts(c);
        return c;
    }() };
    return holder.config;
}

} // namespace

std::string PinnedFontConfig()
{
    std::string s = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
    for (const char* file : kFontFiles) {
        std::string f = file;
        s += "  <dir>" + f.substr(0, f.rfind('/')) + "</dir>\n";
    }
    s += "  <cachedir>/tmp/qel-fontconfig-cache</cachedir>\n";
    // Only the pinned files, whatever else the folders hold.
    s += "  <selectfont><rejectfont><glob>*</glob></rejectfont><acceptfont>\n";
    for (const char* file : kFontFiles)
        s += std::string("    <glob>") + file + "</glob>\n";
    s += "  </acceptfont></selectfont>\n";
    for (const Alias& a : kAliases)
        s += std::string("  <alias binding=\"same\"><family>") + a.family + "</family><prefer><family>" + a.face
            + "</family><family>Droid Sans Fallback</family></prefer></alias>\n";
    for (const char* face : { "Tahoma", "MS Sans Serif", "DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono" })
        s += std::string("  <alias><family>") + face + "</family><default><family>Droid Sans Fallback</family></default></alias>\n";
    s += "  <match target=\"font\">\n"
         "    <edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>\n"
         "    <edit name=\"hinting\" mode=\"assign\"><bool>true</bool></edit>\n"
         "    <edit name=\"hintstyle\" mode=\"assign\"><const>hintslight</const></edit>\n"
         "    <edit name=\"autohint\" mode=\"assign\"><bool>false</bool></edit>\n"
         "    <edit name=\"rgba\" mode=\"assign\"><const>none</const></edit>\n"
         "    <edit name=\"lcdfilter\" mode=\"assign\"><const>lcdnone</const></edit>\n"
         "    <edit name=\"embeddedbitmap\" mode=\"assign\"><bool>false</bool></edit>\n"
         "  </match>\n";
    s += "</fontconfig>\n";
    return s;
}

std::string ResolveFamily(const std::string& family)
{
    FcConfig* c = SharedConfig();
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(c, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult r;
    FcPattern* m = FcFontMatch(c, p, &r);
    std::string out;
    FcChar8* name = nullptr;
    if (m && FcPatternGetString(m, FC_FAMILY, 0, &name) == FcResultMatch)
        out = reinterpret_cast<const char*>(name);
    if (m)
        FcPatternDestroy(m);
    FcPatternDestroy(p);
    return out;
}

namespace detail {

std::wstring StripPrefixes(std::wstring_view text, std::vector<std::size_t>& marked)
{
    std::wstring shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != L'&')
                marked.push_back(shown.size());
        } else if (text[i] == L'&') {
            continue;
        }
        shown += text[i];
    }
    return shown;
}

void UnderlineMarked(PangoAttrList* attrs, const std::wstring& shown, const std::vector<std::size_t>& marked)
{
    for (std::size_t index : marked) {
        PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        a->start_index = static_cast<guint>(ToUtf8(shown.substr(0, index)).size());
        a->end_index = static_cast<guint>(ToUtf8(shown.substr(0, index + 1)).size());
        pango_attr_list_insert(attrs, a);
    }
}

PangoFontMap* ThreadFontMap()
{
    struct Holder {
        PangoFontMap* map { nullptr };
        ~Holder()
        {
            if (map)
                g_object_unref(map);
        }
    };
    thread_local Holder holder;
    if (!holder.map) {
        holder.map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(holder.map), SharedConfig());
    }
    return holder.map;
}

PangoContext* ThreadContext()
{
    struct Holder {
        PangoContext* context { nullptr };
        ~Holder()
        {
            if (context)
                g_object_unref(context);
        }
    };
    thread_local Holder holder;
    if (!holder.context) {
        holder.context = pango_font_map_create_context(ThreadFontMap());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
        pango_cairo_context_set_font_options(holder.context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(holder.context, 96);
        pango_context_set_round_glyph_positions(holder.context, TRUE);
    }
    return holder.context;
}

} // namespace detail

} // namespace plat::gfx

// Fontconfig and Pango keep their caches for the life of the process; under
// LeakSanitizer those are no leaks of ours.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\nleak:libpangocairo-1.0.so\n"
           "leak:libcairo.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libharfbuzz.so\nleak:libfreetype.so\n";
}

// Only the drawing libraries' own frames: Pango starts a thread of its own to initialise
// fontconfig for each new font map, and shapes text of every thread in one cached HarfBuzz
// buffer, both guarded by GLib locks (futexes); cairo recycles its solid patterns through a
// lock-free pool of its own. ThreadSanitizer sees neither the locks nor the atomics of these
// uninstrumented libraries. Our code keeps one font map and context per thread and is not
// suppressed.
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions()
{
    return "race:libfontconfig.so\nrace:libpangoft2-1.0.so\nrace:libpango-1.0.so\nrace:libglib-2.0.so\n"
           "race:libgobject-2.0.so\nrace:libharfbuzz.so\nrace:libcairo.so\n";
}
