#pragma once
// The stamp window: the stamp on or off, its text (with fields the printing side fills in), its
// position on the page, inside or outside the page border, its font, font size and grey level.
// The choices stay in the presenter while the window is open; Close(0) writes them back through
// the dialog presenter.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/components/FieldComponents.h"
#include "toolkit/components/ListComponents.h"
#include "windows/DiscreteChoice.h"
#include "windows/SettingWindowHelper.h"

class Model;
class MorvuiPresenter;
class ResourceManager;
class StampingStrategy;
class StampFontNameStrategy;
class StampFontSizeStrategy;
class StampFontColorStrategy;
class StampLocationStrategy;
class StampPositionStrategy;
class StampTextStrategy;
class StampingWindowPresenter;

// Control ids of the window.
namespace stamp_ids {
inline constexpr int kStamp = 8800;
inline constexpr int kOptions = 8801;
inline constexpr int kPositions = 8802;
inline constexpr int kOutsideBorder = 8803;
inline constexpr int kContent = 8804;
inline constexpr int kFieldList = 8805;
inline constexpr int kAddField = 8806;
inline constexpr int kFont = 8807;
inline constexpr int kFontSize = 8808;
inline constexpr int kFirstPositionButton = 8809;
inline constexpr int kLastPositionButton = 8817;
inline constexpr int kCentreButton = 8813;
inline constexpr int kGreyLevel = 8818;
} // namespace stamp_ids

// A check box, combo box or button of the window: hands its items to the presenter. Narration
// mode 0 renews the check box's narration after each change; 1 and 2 leave it.
class ItemBasedCallback final : public qelan::ItemsChangedCallback, public qelan::ItemsActionCallback {
public:
    ItemBasedCallback(StampingWindowPresenter* presenter, ResourceManager* resources, int id, int narrationMode)
        : m_presenter(presenter), m_resources(resources), m_id(id), m_narrationMode(narrationMode)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    StampingWindowPresenter* m_presenter { nullptr };
    ResourceManager* m_resources { nullptr };
    int m_id { 0 };
    int m_narrationMode { 0 };
};

// One of the nine position buttons, by its stamp position value (0 to 8).
class PositionButtonCallback final : public qelan::ItemsActionCallback {
public:
    PositionButtonCallback(StampingWindowPresenter* presenter, int position)
        : m_presenter(presenter), m_position(position)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    StampingWindowPresenter* m_presenter { nullptr };
    int m_position { 0 };
};

// The stamp text's edit box.
class StampContentCallback final : public qelan::TextChangedCallback {
public:
    explicit StampContentCallback(StampingWindowPresenter* presenter) : m_presenter(presenter) { }
    int Execute(qelan::IStatefulWidget<std::wstring>* source, qelan::ChangeEvent<std::wstring>* event) override;

private:
    StampingWindowPresenter* m_presenter { nullptr };
};

// The table of field names.
class StampListCallback final : public qelan::RowsChangedCallback {
public:
    explicit StampListCallback(StampingWindowPresenter* presenter) : m_presenter(presenter) { }
    int Execute(qelan::IStatefulWidget<qelan::RowList>* source, qelan::ChangeEvent<qelan::RowList>* event) override;

private:
    StampingWindowPresenter* m_presenter { nullptr };
};

class StampingWindowPresenter {
public:
    // Stamp position values (the button order of the window is TOP first).
    enum Position { kBottom = 0, kTop = 1, kBottomRight = 2, kTopRight = 3, kCentre = 4, kCentreTop = 5,
                    kCentreBottom = 6, kCentreLeft = 7, kCentreRight = 8 };

    StampingWindowPresenter(ResourceManager* resources, Model* model, MorvuiPresenter* presenter,
                            const qelan::ActionEvent* placement);
    ~StampingWindowPresenter();
    StampingWindowPresenter(const StampingWindowPresenter&) = delete;
    StampingWindowPresenter& operator=(const StampingWindowPresenter&) = delete;

    int Show() { return m_window.ShowModal(); }
    // Writes the values back on result 0 (when the window was built); true when the result is 0
    // and a control changed.
    bool Close(int result);
    // Builds, shows and closes the window of the "stamping" tile (anchor null: no control).
    static bool Open(MorvuiPresenter& presenter, ResourceManager* resources, const qelan::ActionEvent* anchor);
    void OnItemChanged(int id, const qelan::ItemList& items);
    void UpdatePositionButtons();

    static std::wstring GetFontName(int value);
    std::wstring GetGreyLevelText(int value) const;
    // The button of a position value; the centre button for any value outside 0 to 8.
    static int ButtonOfPosition(int position);

    // What the window holds now.
    bool IsBuilt() const { return m_built; }
    int GetStamping() const { return m_stamping; }
    int GetPosition() const { return m_position; }
    int GetLocation() const { return m_location; }
    const std::wstring& GetStampText() const { return m_stampText; }
    int GetFontNameValue() const { return m_fontName; }
    int GetFontSize() const { return m_fontSize; }
    int GetFontColor() const { return m_fontColor; }
    SettingWindowHelper& Window() { return m_window; }

private:
    void Build();
    void SetStampControlsEnabled(bool enabled);
    void ShowPositionSelected(int button, bool selected);
    // The chosen look on the button of the stored position, before any picture is chosen.
    void SelectButton(int button);
    template<class Strategy, class TextOf>
    void AddChoiceBox(int id, const wchar_t* labelKey, Strategy* strategy, int current, ItemBasedCallback* callback,
                      std::vector<std::unique_ptr<DiscreteChoice>>& entries, TextOf textOf);

    MorvuiPresenter* m_presenter { nullptr };
    ResourceManager* m_resources { nullptr };
    Model* m_model { nullptr };
    SettingWindowHelper m_window;
    std::unique_ptr<ItemBasedCallback> m_stampCallback;
    std::vector<std::unique_ptr<DiscreteChoice>> m_stampEntries;
    std::unique_ptr<ItemBasedCallback> m_borderCallback;
    std::vector<std::unique_ptr<DiscreteChoice>> m_borderEntries;
    std::unique_ptr<StampContentCallback> m_contentCallback;
    std::unique_ptr<StampListCallback> m_fieldListCallback;
    qelan::RowList m_fieldRows;
    std::unique_ptr<ItemBasedCallback> m_addFieldCallback;
    std::unique_ptr<ItemBasedCallback> m_fontCallback;
    std::vector<std::unique_ptr<DiscreteChoice>> m_fontEntries;
    std::unique_ptr<ItemBasedCallback> m_fontSizeCallback;
    std::vector<std::unique_ptr<DiscreteChoice>> m_fontSizeEntries;
    std::unique_ptr<ItemBasedCallback> m_greyLevelCallback;
    std::vector<std::unique_ptr<DiscreteChoice>> m_greyLevelEntries;
    StampingStrategy* m_stampingStrategy { nullptr };
    StampFontNameStrategy* m_fontNameStrategy { nullptr };
    StampFontSizeStrategy* m_fontSizeStrategy { nullptr };
    StampFontColorStrategy* m_fontColorStrategy { nullptr };
    StampLocationStrategy* m_locationStrategy { nullptr };
    StampPositionStrategy* m_positionStrategy { nullptr };
    StampTextStrategy* m_textStrategy { nullptr };
    std::array<std::unique_ptr<PositionButtonCallback>, 9> m_positionCallbacks;
    int m_stamping { 0 };
    int m_position { 0 };
    int m_location { 0 };
    std::wstring m_stampText;
    std::wstring m_selectedField;
    int m_fontName { 0 };
    int m_fontSize { 0 };
    int m_fontColor { 0 };
    bool m_changed { false };
    // False when the stamp settings could not be read: nothing is shown and nothing written.
    bool m_built { false };
    const qelan::ActionEvent* m_placement { nullptr };
};
