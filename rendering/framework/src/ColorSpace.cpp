#include "quorb/color/ColorSpace.h"

#include "quorb/Exceptions.h"

namespace quorb::color {

ColorSpace::ColorSpace(const predef_color_space_type& type, const std::vector<std::string>& components,
    const char* name)
    : m_components(components), m_type(type), m_name(name ? name : "")
{
}

ColorSpace::ColorSpace(const ColorSpace& other)
    : IInterface(other), IStringProperties(other), IProperties(other), IDiscardable(other),
      IObject(other), IColorSpace(other), m_components(other.m_components), m_type(other.m_type),
      m_name(other.m_name)
{
}

ColorSpace& ColorSpace::operator=(const ColorSpace& other)
{
    m_type = other.m_type;
    m_components = other.m_components;
    m_name = other.m_name;
    return *this;
}

ColorSpace::~ColorSpace() = default;

predef_color_space_type ColorSpace::Type() const { return m_type; }
const char* ColorSpace::Name() const { return m_name.c_str(); }
unsigned int ColorSpace::NumberOfComponents() const { return static_cast<unsigned int>(m_components.size()); }
const char* ColorSpace::ComponentName(unsigned int index) const
{
    return index < m_components.size() ? m_components[index].c_str() : nullptr;
}

namespace {

struct StandardSpace {
    predef_color_space_type type;
    const char* name;
    std::vector<std::string> components;
};

} // namespace

StandardColorSpaces::StandardColorSpaces()
{
    const StandardSpace table[] = {
        { color_space_xyz, "XYZ", { "X", "Y", "Z" } },
        { color_space_rgb, "RGB", { "Red", "Green", "Blue" } },
        { color_space_cmy, "CMY", { "Cyan", "Magenta", "Yellow" } },
        { color_space_cmyk, "CMYK", { "Cyan", "Magenta", "Yellow", "Black" } },
        { color_space_gray, "GRAY", { "Gray" } },
        { color_space_hls, "HLS", { "Hue", "Lightness", "Saturation" } },
        { color_space_hsv, "HSV", { "Hue", "Saturation", "Value" } },
        { color_space_lab, "Lab", { "Luminance", "a", "b" } },
        { color_space_luv, "Luv", { "Luminance", "u", "v" } },
        { color_space_ycbcr, "YCbCr", { "Luminance", "Blue chrominance", "Red chrominance" } },
        { color_space_yxy, "Yxy", { "Y", "x", "y" } },
    };
    for (const StandardSpace& row : table)
        m_spaces.emplace(row.type, new ColorSpace(row.type, row.components, row.name));
}

StandardColorSpaces::~StandardColorSpaces()
{
    for (auto& entry : m_spaces)
        delete entry.second;
}

StandardColorSpaces& StandardColorSpaces::GetInstance()
{
    // Thread-safe first use.
    static StandardColorSpaces instance;
    return instance;
}

const IColorSpace& StandardColorSpaces::GetColorSpace(const predef_color_space_type& type) const
{
    const auto found = m_spaces.find(type);
    if (found == m_spaces.end())
        throw ArgumentOutOfRangeException("familyType");
    return *found->second;
}

} // namespace quorb::color
