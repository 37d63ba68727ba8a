#pragma once
// The texts of page sizes on the page-setup button and in the page-setup list: standard format
// names by orientation, custom and user-defined sizes with their lengths in the model's units.
#include <cstdint>
#include <string>

class Model;
namespace vexa {
class ICustomPageSize;
class IUserDefinedPageSize;
} // namespace vexa

class PaperSizeText {
public:
    explicit PaperSizeText(const Model& model) : m_model(model) { }

    // The standard format's name in that orientation (0 portrait, else landscape); empty for an
    // unknown id.
    std::wstring FormatName(int formatId, int orientation) const;
    // Width before length in portrait, length before width otherwise.
    std::wstring FormatDimensions(const vexa::ICustomPageSize& size, int orientation) const;
    // Width before length whatever the orientation.
    std::wstring FormatUserDefined(const vexa::IUserDefinedPageSize& size) const;
    // A page-size entry's dimensions without orientation (the same text).
    std::wstring FormatSize(const vexa::IUserDefinedPageSize& size) const { return FormatUserDefined(size); }
    // name<BR/>(a x b unit), lengths in micrometres.
    std::wstring FormatSizeText(const std::wstring& name, double first, double second) const;
    static std::uint16_t GetOrientationIcon(int orientation);

private:
    const Model& m_model;
};
