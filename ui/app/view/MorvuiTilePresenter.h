#pragma once
// Value texts and icons of the main view's tiles, read from the model's setting strategies and
// resolved through the resource manager. Changes nothing in the model; holds only the model.
#include "toolkit/components/Widget.h"

#include <string>
#include <vector>

class Model;
class ResourceManager;

class MorvuiTilePresenter {
public:
    explicit MorvuiTilePresenter(Model& model) : m_model(&model) {}

    // The value text of a simple setting's tile: one line, or the requested value's text, CR LF
    // and the current value's text when the dependency rules forced them apart.
    std::wstring GetValueText(const std::wstring& settingName, ResourceManager* resources) const;
    // The icon of a simple discrete setting's tile; 0 without a strategy.
    unsigned short GetValueIcon(const std::wstring& settingName, ResourceManager* resources) const;
    // The text of "text." + setting name + "." + value name.
    std::wstring GetSettingValueText(const std::wstring& settingName, ResourceManager* resources,
                                     const std::wstring& valueName) const;
    // A media source with the media loaded in its feeder; empty when the feeder does not exist.
    std::wstring GetMediaSourceText(ResourceManager* resources, int sourceId) const;

    // Composed tiles: 0 and the empty text mean no icon and no title.
    unsigned short GetTileIcon(const std::wstring& compositeName, bool softProof) const;
    std::wstring GetTileTitle(const std::wstring& compositeName, bool softProof) const;

private:
    Model* m_model { nullptr };
};

// The check-box items of the destination tile.
std::vector<qelan::Item> BuildDestinationItems(Model& model);
std::vector<qelan::Item> BuildSecondDestinationItems(Model& model);
// The entries of the destination tile's combo box: one item per pivtray name, the current one
// marked.
std::vector<qelan::Item> BuildPivtrayNameItems(const std::vector<std::wstring>& names, const std::wstring& current);
