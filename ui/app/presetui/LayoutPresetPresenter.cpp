/*
 * Composes the layout card as a stack of icons appended to m_cardIcons. GetCardIcons reads the
 * preset values once and hands the same map to one helper per aspect, so the order of the calls is
 * the order of the layers. The helpers read settings with at(), so a missing one throws out of
 * them and GetCardIcons replaces the partial stack with a default icon. Automatic rotation and the
 * printer-default scale mark also depend on the state of the model.
 */
#include "presetui/LayoutPresetPresenter.h"

#include <iterator>
#include <stdexcept>

#include "uimodel/Model.h"
#include "uimodel/PresetModel.h"
#include "resources/UiConstants.h"
#include "settings/IPrinterConfig.h"

namespace {

// Alignment (0 top left ... 8 bottom right) as the vertical and horizontal marks it shows.
struct AlignmentMarks {
    const wchar_t* vertical;
    const wchar_t* horizontal;
};
// The alignment value is the index, row by row: 5 is middle right and gives only the right mark, 4
// is the centre and gives none.
constexpr AlignmentMarks kAlignmentMarks[] = {
    { L"align.top", L"align.left" }, { L"align.top", nullptr }, { L"align.top", L"align.right" },
    { nullptr, L"align.left" }, { nullptr, nullptr }, { nullptr, L"align.right" },
    { L"align.bottom", L"align.left" }, { L"align.bottom", nullptr }, { L"align.bottom", L"align.right" },
};

// Rotation (ROTATION_ENUM) as the picture and mark it shows; RO_AUTO (4) depends on the model.
constexpr int kAutoRotation = 4;
// Rows are indexed by the rotation value, and AddRotationIcons also picks rows 5 and 7 by number,
// so a new row must keep these positions.
constexpr const wchar_t* kRotationParts[][2] = {
    { L"image", nullptr },                   // RO_0
    { L"image.rotated", L"rotate.90" },      // RO_90
    { L"image.rotated", L"rotate.180" },     // RO_180
    { L"image.rotated", L"rotate.270" },     // RO_270
    { nullptr, nullptr },                    // RO_AUTO
    { L"image", L"rotate.auto" },            // RO_SHORT_EDGE_FIRST
    { L"image", L"rotate.auto" },            // RO_LONG_EDGE_FIRST
    { L"image.mediasaving", L"mediasaving" }, // RO_MEDIA_SAVING
    { L"image", L"rotate.productive" },      // RO_PRODUCTIVE
    { L"image", L"rotate.printerdefault" },  // RO_PRINTER_DEFAULT
};

} // namespace

LayoutPresetPresenter::LayoutPresetPresenter(PresetModel* presetModel, int language, Model* model)
    : PresetPresenter(ui_const::kLayoutPreset, presetModel, language), m_model(model)
{
    Follow(model, { ui_const::kMediaPreset });
}

void LayoutPresetPresenter::Add(const wchar_t* part)
{
    m_cardIcons.push_back(Icon(std::wstring(L"icon.layoutPreset.card.") + part));
}

const std::vector<std::uint16_t>& LayoutPresetPresenter::GetCardIcons()
{
    m_cardIcons.clear();
    try {
        const std::map<std::wstring, int> values = m_presetModel->GetValues();
        AddMediaIcons(values);
        AddAlignmentIcons(values);
        AddRotationIcons(values);
        const int h = values.at(ui_const::kShiftHorizontal);
        const int v = values.at(ui_const::kShiftVertical);
        // Both 0 and -1 count as no shift on an axis: 0 with -1 adds nothing, while 5 with 0 adds
        // the mark.
        if (!((h == 0 || h == -1) && (v == 0 || v == -1)))
            Add(L"shift");
        AddScaleIcons(values);
        // Without a model or a printer configuration the printer model is taken as 0.
        const int printerModel = m_model && m_model->GetPrinterConfig() ? m_model->GetPrinterConfig()->GetPrinterModel() : 0;
        if (values.at(ui_const::kShiftEnabled) == 0 && !IsBaseTypeModel(printerModel))
            Add(L"scale.printerdefault");
    } catch (const std::out_of_range&) {
        LogFailure(L" Layout preset presenter", L"Setting value retrieval failed");
        // assign drops the layers collected before the exception, so the card never shows half a
        // stack.
        m_cardIcons.assign(1, Icon(L"icon.layoutPreset.card.default"));
    }
    return m_cardIcons;
}

void LayoutPresetPresenter::AddMediaIcons(const std::map<std::wstring, int>& values)
{
    const int defaults = values.at(ui_const::kUsePrinterDefaults);
    const int leading = values.at(ui_const::kLeadingStrip);
    const int leadingEnabled = values.at(ui_const::kLeadingStripEnabled);
    const int trailing = values.at(ui_const::kTrailingStrip);
    const int trailingEnabled = values.at(ui_const::kTrailingStripEnabled);
    const int cut = values.at(ui_const::kCutMethod);
    // With printer defaults on, the leading strip counts only if it is enabled; otherwise its
    // value alone decides.
    const int strip = defaults > 0 ? (leadingEnabled != 0 ? leading : 0) : leading;
    const wchar_t* paper = strip != 0 ? L"paper.strip" : L"paper";
    // A trailing strip puts the paper below a combined engine and cut icon; without one the engine
    // comes first and the cut is a layer of its own.
    if (trailing != 0 && !(defaults > 0 && trailingEnabled == 0)) {
        Add(paper);
        Add(cut == 0 ? L"engine.trailing.cut" : cut == 3 ? L"engine.trailing.printerdefaultcut" : L"engine.trailing");
    } else {
        Add(L"engine");
        Add(paper);
        if (cut == 0)
            Add(L"cut");
        else if (cut == 3)
            Add(L"printerdefaultcut");
    }
}

void LayoutPresetPresenter::AddAlignmentIcons(const std::map<std::wstring, int>& values)
{
    const int enabled = values.at(ui_const::kAlignmentEnabled);
    const int alignment = values.at(ui_const::kAlignment);
    const int defaults = values.at(ui_const::kUsePrinterDefaults);
    if (!(defaults != 0 && enabled < 1) && alignment >= 0 && alignment < 9) {
        const AlignmentMarks& marks = kAlignmentMarks[alignment];
        if (marks.vertical)
            Add(marks.vertical);
        if (marks.horizontal)
            Add(marks.horizontal);
    }
    if (enabled == 0)
        Add(L"scale.printerdefault");
}

void LayoutPresetPresenter::AddRotationIcons(const std::map<std::wstring, int>& values)
{
    const int rotation = values.at(ui_const::kRotation);
    if (rotation == kAutoRotation) {
        if (m_model && m_model->IsLegendOn() && m_model->IsFoldingOn()) {
            Add(L"image");
            Add(L"rotate.auto");
            m_cardIcons.push_back(Icon(L"icon.imagePreset.card.print.quality.auto"));
            return;
        }
        // RO_AUTO borrows the row of another rotation: 5 when the model has automatic rotation on,
        // 7 when it is off or there is no model.
        const bool mediaSaving = !(m_model && m_model->IsAutomaticRotationOn());
        for (const wchar_t* part : kRotationParts[mediaSaving ? 7 : 5])
            if (part)
                Add(part);
        return;
    }
    // The table has no row for a value outside its range, so such a rotation adds no layer.
    if (rotation < 0 || rotation >= static_cast<int>(std::size(kRotationParts)))
        return;
    for (const wchar_t* part : kRotationParts[rotation])
        if (part)
            Add(part);
}

void LayoutPresetPresenter::AddScaleIcons(const std::map<std::wstring, int>& values)
{
    const int mode = values.at(ui_const::kScaleMode);
    if (mode == 3) {
        Add(L"scale.printerdefault");
        return;
    }
    Add(L"scalebox");
    if (mode == 1) {
        Add(L"scale.max");
    } else if (mode == 0) {
        const int x = values.at(ui_const::kScaleXCustom);
        const int y = values.at(ui_const::kScaleYCustom);
        // A y of -1000 counts as equal to x: x 100000 with y -1000 shows scale.100, x 50000 with y
        // -1000 shows scale.any, and x 100000 with y 50000 shows scale.anisotropic.
        if (y == x || y == -1000)
            Add(x == 100000 ? L"scale.100" : L"scale.any");
        else
            Add(L"scale.anisotropic");
    }
}
