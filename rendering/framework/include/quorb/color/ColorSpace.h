#pragma once
#include <map>
#include <string>
#include <vector>

#include "quorb/IObject.h"
#include "quorb/RurorExport.h"

namespace quorb::color {

enum predef_color_space_type : std::int32_t {
    color_space_xyz = 16,
    color_space_rgb = 17,
    color_space_cmy = 18,
    color_space_cmyk = 19,
    color_space_gray = 20,
    color_space_hls = 21,
    color_space_hsv = 22,
    color_space_lab = 23,
    color_space_luv = 24,
    color_space_ycbcr = 25,
    color_space_yxy = 26,
};

class QUORB_API IColorSpace : public extends<IObject> {
public:
    virtual predef_color_space_type Type() const = 0;
    virtual const char* Name() const = 0;
    virtual unsigned int NumberOfComponents() const = 0;
    // Null for an index not below the number of components.
    virtual const char* ComponentName(unsigned int index) const = 0;
};

class QUORB_API ColorSpace : public virtual IColorSpace {
public:
    ColorSpace(const predef_color_space_type& type, const std::vector<std::string>& components,
        const char* name);
    ColorSpace(const ColorSpace& other);
    ColorSpace& operator=(const ColorSpace& other);
    ~ColorSpace() override;

    predef_color_space_type Type() const override;
    const char* Name() const override;
    unsigned int NumberOfComponents() const override;
    const char* ComponentName(unsigned int index) const override;

private:
    std::vector<std::string> m_components;
    predef_color_space_type m_type;
    std::string m_name;
};

// The eleven standard colour spaces, by type.
class QUORB_API StandardColorSpaces {
public:
    static StandardColorSpaces& GetInstance();
    virtual ~StandardColorSpaces();
    StandardColorSpaces(const StandardColorSpaces&) = delete;
    StandardColorSpaces& operator=(const StandardColorSpaces&) = delete;

    // ArgumentOutOfRangeException "familyType" for a type without a standard space.
    const IColorSpace& GetColorSpace(const predef_color_space_type& type) const;

private:
    StandardColorSpaces();
    std::map<predef_color_space_type, IColorSpace*> m_spaces;
};

} // namespace quorb::color
