/*
 * Fills the externs table, a map from a name to a list of typed values, from the client's request,
 * the string properties that request enumerates, and the two raster worlds. The RenderingRequest
 * constructor runs these sources in a fixed order and logs the finished table. Filling appends, so
 * a name given twice keeps both values in order of arrival. The worlds are needed only during
 * construction, whereas the geometry, colour and delete area getters go on forwarding to the
 * source request, which the object holds until it is destroyed. EnumerateExterns later passes the
 * stored values to a visitor, filtered by kind if asked.
 */
#include "RenderingRequest.h"

#include <array>
#include <sstream>

#include "vortel/FrameworkLog.h"

namespace quorb::rde {

using namespace processing;
using namespace processing::rendering;

namespace {

// Ties the type number of a chain entry to the extern it fills; shifted marks the entries whose
// value is multiplied by the chain's ShiftFactor().
struct Transformation {
    std::int32_t type;
    const char* name;
    bool shifted;
};
constexpr std::array<Transformation, 7> kTransformations { {
    { 1, "geometrictransfo.rotation", false },
    { 2, "geometrictransfo.scaling.X", false },
    { 3, "geometrictransfo.scaling.Y", false },
    { 4, "geometrictransfo.shift.X", true },
    { 5, "geometrictransfo.shift.Y", true },
    { 6, "geometrictransfo.shear.X", false },
    { 7, "geometrictransfo.shear.Y", false },
} };

// Appends and never replaces, so calling it again for a name adds a second value behind the first.
void Set(externs_map& externs, const char* name, const operand_variant& value) { externs[name].push_back(value); }

void SetString(externs_map& externs, const char* name, const char* value)
{
    // Wrapped in a std::string because a bare const char* could choose the variant's bool
    // alternative: the built-in pointer-to-bool conversion ranks before the user-defined one to
    // std::string.
    Set(externs, name, std::string(value));
    QEL_FRAMEWORK_LOG(100, "[RDE] Set extern \"%s\" with value \"%s\"", name, value);
}

void SetInt(externs_map& externs, const char* name, std::int32_t value, bool logged)
{
    Set(externs, name, value);
    if (logged)
        QEL_FRAMEWORK_LOG(100, "[RDE] Set extern \"%s\" with value %d", name, value);
}

// Stores a length as two externs, the value in its own unit and the metres per unit; their product
// is the length in metres, so 10 with a coefficient of 0.001 means 0.01 m. Both line arguments
// serve as printf formats and must each take exactly one double.
void SetLength(externs_map& externs, const ILength& length, const char* name, const char* coefficient,
    const char* valueLine, const char* coefficientLine)
{
    Set(externs, name, length.Value());
    QEL_FRAMEWORK_LOG(100, valueLine, length.Value());
    Set(externs, coefficient, length.MetersPerUnit());
    QEL_FRAMEWORK_LOG(100, coefficientLine, length.MetersPerUnit());
}

// Without transformations or without a chain, this adds no geometrictransfo name at all, not even
// one with a neutral value.
void SetGeometry(IRenderingRequest& request, externs_map& externs)
{
    IGeometricTransformations* transformations = request.GeometricTransformations();
    if (!transformations) {
        QEL_FRAMEWORK_LOG(100, "No geometric transformations requested");
        return;
    }
    IGeometricTransformationChain* chain = transformations->Chain();
    if (!chain) {
        QEL_FRAMEWORK_LOG(100, "No geometric transformations chain defined - default values will be applied");
        return;
    }
    for (std::uint32_t index = 0; index < chain->Count(); ++index) {
        std::int32_t type = 0;
        double value = 0.0;
        // An entry the chain does not deliver is passed over, as is one with a type outside 1 to 7
        // further down; the entries after it still count.
        if (!chain->Get(index, type, value))
            continue;
        const Transformation* found = nullptr;
        for (const Transformation& entry : kTransformations)
            if (entry.type == type)
                found = &entry;
        if (!found) {
            QEL_FRAMEWORK_LOG(100, "[RDE] Bad transfo type");
            continue;
        }
        // With a ShiftFactor() of 0.5, type 4 and value 5 store 2.5 as geometrictransfo.shift.X,
        // while type 1 and value 90 store 90 unchanged. Two entries of the same type leave two
        // values under one name.
        const double product = value * (found->shifted ? chain->ShiftFactor() : 1.0);
        Set(externs, found->name, product);
        QEL_FRAMEWORK_LOG(100, "[RDE] Set extern \"%s\" with value \"%f\"", found->name, product);
    }
}

void SetColour(IRenderingRequest& request, externs_map& externs)
{
    IColorTransformations* colour = request.ColorTransformations();
    if (!colour) {
        QEL_FRAMEWORK_LOG(100, "No color transformations requested");
        return;
    }
    // The request's intent goes in under two names. The one beginning with "output." comes from
    // the request as well, not from the output world.
    SetInt(externs, "output.renderingintent", colour->RenderingIntent(), true);
    SetInt(externs, "colortransfo.renderingintent", colour->RenderingIntent(), true);
    Set(externs, "colortransfo.blackpointcompensation", colour->BlackPointCompensation());
    Set(externs, "colortransfo.invertcolors", colour->InvertColors());
    IColorProfile* profile = colour->ColorProfile(1, nullptr);
    if (!profile)
        QEL_FRAMEWORK_LOG(100, "No transfo profile defined");
    else if (!profile->URL())
        QEL_FRAMEWORK_LOG(100, "[RDE] No transfo profile URL defined");
    else
        SetString(externs, "colortransfo.profile", profile->URL());
}

// The count extern keeps the number requested, while position and size describe area 0 only: a
// request for 3 areas stores 3 and a single rectangle. For a count of 0 or a null area the count
// stands alone, so a count above 0 does not prove that the other externs exist.
void SetDeleteArea(IRenderingRequest& request, externs_map& externs)
{
    const std::uint32_t count = request.DeleteAreaCount();
    Set(externs, "deleteArea.count", static_cast<std::int32_t>(count));
    if (count > 1)
        QEL_FRAMEWORK_LOG(100, "requested delete area count = %d, only the first one is accepted", static_cast<int>(count));
    if (count == 0)
        return;
    QEL_FRAMEWORK_LOG(100, "delete area requested");
    IDeleteArea* area = request.DeleteArea(0);
    if (!area) {
        QEL_FRAMEWORK_LOG(100, "delete area requested, but the RR sent a null pointer");
        return;
    }
    SetLength(externs, area->Position().X(), "deleteArea.position.x", "deleteArea.position.x.coef",
        "delete area requested position x = %f", "delete area requested coef position x = %f");
    SetLength(externs, area->Position().Y(), "deleteArea.position.y", "deleteArea.position.y.coef",
        "delete area requested position y = %f", "delete area requested coef position y = %f");
    SetLength(externs, area->Size().Width(), "deleteArea.size.width", "deleteArea.size.width.coef",
        "delete area requested width %f", "delete area requested coef width = %f");
    SetLength(externs, area->Size().Height(), "deleteArea.size.height", "deleteArea.size.height.coef",
        "delete area requested height %f", "delete area requested coef height = %f");
}

// Serves both worlds; none and noUrl are the log lines for a missing profile and for a profile
// without a URL. In both cases the extern stays out of the table.
void SetProfile(IRasterWorld& world, const char* name, const char* none, const char* noUrl, externs_map& externs)
{
    IColorProfile* profile = world.ColorProfile(1, nullptr);
    if (!profile)
        QEL_FRAMEWORK_LOG(100, "%s", none);
    else if (!profile->URL())
        QEL_FRAMEWORK_LOG(100, "%s", noUrl);
    else
        SetString(externs, name, profile->URL());
}

// Used for the log only. The stream prints a bool as 1 or 0, so there it cannot be told from an
// integer.
std::string ValueText(const operand_variant& value)
{
    std::ostringstream text;
    boost::apply_visitor([&](const auto& held) { text << held; }, value);
    return text.str();
}

} // namespace

void SetRequestExterns(IRenderingRequest& request, externs_map& externs)
{
    SetGeometry(request, externs);
    SetColour(request, externs);
    SetDeleteArea(request, externs);
}

// output chooses the name prefix and also how far the function goes, as an input world is finished
// after its profile; sizes adds nothing but the two pixel dimensions.
void SetWorldExterns(IRasterWorld& world, bool output, bool sizes, externs_map& externs)
{
    const std::string prefix = output ? "output." : "input.";
    // A world without a bitmap description gives none of its bitmap externs.
    if (const image::IBitmapInfo* bitmap = world.BitmapDescription()) {
        SetInt(externs, (prefix + "resolution.X").c_str(), bitmap->Resolution().X(), true);
        SetInt(externs, (prefix + "resolution.Y").c_str(), bitmap->Resolution().Y(), true);
        // The variant has no unsigned alternative, so the format is stored as a signed integer:
        // 0x80000001 becomes -2147483647 in the table, while the log line shows it in hexadecimal.
        const auto format = static_cast<std::uint32_t>(bitmap->PixelFormat());
        Set(externs, (prefix + "format").c_str(), static_cast<std::int32_t>(format));
        QEL_FRAMEWORK_LOG(100, "[RDE] Set extern \"%sformat\" with value 0x%0x", prefix.c_str(), format);
        if (sizes) {
            SetInt(externs, (prefix + "bitmap.size.width.pixel").c_str(),
                static_cast<std::int32_t>(bitmap->SizeInPixels().Width()), false);
            SetInt(externs, (prefix + "bitmap.size.height.pixel").c_str(),
                static_cast<std::int32_t>(bitmap->SizeInPixels().Height()), false);
        }
    }
    if (!output) {
        SetProfile(world, "input.profile", "No input profile defined", "No input profile URL defined", externs);
        return;
    }
    // From here on a missing resource is logged and its extern left out, so the selector finds no
    // such name rather than an empty string.
    if (IHalftoneInfo* halftone = world.HalftoneInfo(0)) {
        if (const char* curves = halftone->TransferCurves())
            SetString(externs, "output.transfercurves", curves);
        else
            QEL_FRAMEWORK_LOG(100, "No transfer curves defined");
        if (const char* matrices = halftone->Matrices())
            SetString(externs, "output.matrices", matrices);
        else
            QEL_FRAMEWORK_LOG(100, "No halftoning matrices defined");
    } else {
        QEL_FRAMEWORK_LOG(100, "No halftone info defined");
    }
    if (IContoneInfo* contone = world.ContoneInfo(0)) {
        if (const char* curves = contone->BlackGenerationCurves())
            SetString(externs, "output.blackgenerationcurves", curves);
        else
            QEL_FRAMEWORK_LOG(100, "No black generation resources defined");
    } else {
        QEL_FRAMEWORK_LOG(100, "No contone info defined");
    }
    SetProfile(world, "output.profile", "No output profile defined", "No output profile URL defined", externs);
}

// The result counts values handed to the visitor, not names, and leaves out those the selector
// filters away. A name with two strings adds 2 here but only 1 to SettingsCount().
std::uint32_t EnumerateExterns(
    const externs_map& externs, dadiz::IRenderingSettingsVisitor& visitor, void* context, std::int32_t selector)
{
    std::uint32_t count = 0;
    bool goOn = true;
    for (const auto& [name, stored] : externs) {
        if (!goOn)
            break;
        // Iterating over a copy keeps the loop valid even if the callback leads to another value
        // being appended under this name.
        const std::vector<operand_variant> values = stored;
        for (const operand_variant& value : values) {
            // which() is the zero-based position of the held type in the variant, so wanted must
            // list the kinds in the variant's own order. Reordering the variant's types would
            // break the filter without any compile error.
            const int kind = value.which(); // int, bool, double, string
            const std::int32_t wanted[] = { dadiz::settings_integers, dadiz::settings_booleans, dadiz::settings_reals,
                dadiz::settings_strings };
            // A selector below settings_booleans or above settings_strings turns the filter off
            // instead of suppressing everything.
            if (selector >= dadiz::settings_booleans && selector <= dadiz::settings_strings && wanted[kind] != selector)
                continue;
            // The pointer form of boost::get yields null for another type, which drives this
            // chain. The last branch uses the reference form, which throws if the value is not a
            // string, so a new variant type needs a branch of its own as well as an entry in
            // wanted.
            if (const auto* integer = boost::get<std::int32_t>(&value))
                goOn = visitor.Visit(name.c_str(), *integer, context);
            else if (const auto* flag = boost::get<bool>(&value))
                goOn = visitor.Visit(name.c_str(), *flag, context);
            else if (const auto* real = boost::get<double>(&value))
                goOn = visitor.Visit(name.c_str(), *real, context);
            else
                goOn = visitor.Visit(name.c_str(), boost::get<std::string>(value).c_str(), context);
            ++count;
        }
    }
    return count;
}

RenderingRequest::RenderingRequest(
    IRenderingRequest* source, IRasterWorld& input, IRasterWorld& output, const RdeConfig& configuration)
    : m_source(source)
{
    Set(m_externs, "resourcepath", configuration.resourcePath);
    if (m_source) {
        SetRequestExterns(*m_source, m_externs);
        // The object is its own visitor: string properties come back through Visit() and land
        // behind whatever the request has already stored under the same name.
        m_source->EnumProperties(*this, nullptr);
    }
    // The worlds come last, so a property called input.format would stand before the world's own
    // value in that list.
    SetWorldExterns(input, false, true, m_externs);
    SetWorldExterns(output, true, true, m_externs);
    QEL_FRAMEWORK_LOG(100, "%s", "[RDE] the following externs have been set:\n");
    for (const auto& [name, values] : m_externs)
        for (std::size_t index = 0; index < values.size(); ++index) {
            // A single value is logged under the bare name; two values appear as name[1] and
            // name[2], counted from 1.
            const std::string line = values.size() == 1
                ? name + " --> " + ValueText(values[index])
                : name + "[" + std::to_string(index + 1) + "] --> " + ValueText(values[index]);
            QEL_FRAMEWORK_LOG(100, "%s", line.c_str());
        }
}

RenderingRequest::~RenderingRequest()
{
    if (m_source)
        m_source->Discard();
}

// This getter and the ones after it treat a null source as an empty request, answering null or a
// count of 0.
IGeometricTransformations* RenderingRequest::GeometricTransformations()
{
    return m_source ? m_source->GeometricTransformations() : nullptr;
}

IColorTransformations* RenderingRequest::ColorTransformations()
{
    return m_source ? m_source->ColorTransformations() : nullptr;
}

std::uint32_t RenderingRequest::DeleteAreaCount() { return m_source ? m_source->DeleteAreaCount() : 0; }

IDeleteArea* RenderingRequest::DeleteArea(std::uint32_t index)
{
    return m_source ? m_source->DeleteArea(index) : nullptr;
}

// A null value is stored as an empty string, so the name is present either way. The name must not
// be null, since it becomes the map key.
bool RenderingRequest::Visit(const char* name, const char* value, void*)
{
    std::vector<operand_variant>& values = m_externs[name];
    values.push_back(std::string(value ? value : ""));
    if (values.size() == 1)
        QEL_FRAMEWORK_LOG(100, "[RDE] Set extern \"%s\" with value \"%s\"", name, value ? value : "");
    else
        QEL_FRAMEWORK_LOG(100, "[RDE] Set extern \"%s[%d]\" with value \"%s\"", name, static_cast<int>(values.size()),
            value ? value : "");
    return true;
}

} // namespace quorb::rde
