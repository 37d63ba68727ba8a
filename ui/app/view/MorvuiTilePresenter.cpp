#include "view/MorvuiTilePresenter.h"

std::wstring MorvuiTilePresenter::GetValueText(const std::wstring&, ResourceManager*) const { return {}; }
unsigned short MorvuiTilePresenter::GetValueIcon(const std::wstring&, ResourceManager*) const { return 0; }
std::wstring MorvuiTilePresenter::GetSettingValueText(const std::wstring&, ResourceManager*, const std::wstring&) const
{
    return {};
}
std::wstring MorvuiTilePresenter::GetMediaSourceText(ResourceManager*, int) const { return {}; }
unsigned short MorvuiTilePresenter::GetTileIcon(const std::wstring&, bool) const { return 0; }
std::wstring MorvuiTilePresenter::GetTileTitle(const std::wstring&, bool) const { return {}; }
std::vector<qelan::Item> BuildDestinationItems(Model&) { return {}; }
std::vector<qelan::Item> BuildSecondDestinationItems(Model&) { return {}; }
std::vector<qelan::Item> BuildPivtrayNameItems(const std::vector<std::wstring>&, const std::wstring&) { return {}; }
