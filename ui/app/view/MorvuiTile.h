#pragma once
// The application-side handle of one tile of the main dialog: which toolkit component stands
// behind it, of which kind it is, the widgets enabled and disabled with it, and the callbacks it
// owns. The components belong to their toolkit panes and are never deleted here.
#include <memory>
#include <string>
#include <vector>

#include "toolkit/components/Widget.h"

namespace qelan {
class IContainerTile;
class ISpinnerTile;
class IStaticContent;
class IToggleTile;
} // namespace qelan

// The tile callbacks are kept through the toolkit interfaces they implement, so that a tile can
// own and delete any of them: NumericTileCallback (an integer change), DiscreteTileCallback,
// BooleanTileCallback and ComposedTileCallback (actions), and the destination tile's
// DestinationCheckboxCallback and DestinationComboboxCallback (item-list changes).
class MorvuiTile {
public:
    enum Kind { kNumeric = 0, kDiscrete = 1, kComposedToggle = 4, kContainer = 5 };

    // A container tile (kind 5) with its value line.
    MorvuiTile(qelan::IContainerTile* container, qelan::IStaticContent* staticContent);
    // A numeric tile (kind 0).
    explicit MorvuiTile(qelan::ISpinnerTile* spinner);
    // A discrete (1) or composed toggle (4) tile.
    MorvuiTile(qelan::IToggleTile* toggle, int kind);
    virtual ~MorvuiTile();
    MorvuiTile(const MorvuiTile&) = delete;
    MorvuiTile& operator=(const MorvuiTile&) = delete;

    bool IsNumericTile() const { return m_kind == kNumeric; }
    bool IsDiscreteTile() const { return m_kind == kDiscrete; }
    bool IsComposedToggleTile() const { return m_kind == kComposedToggle; }
    bool IsContainerTile() const { return m_kind == kContainer; }

    void AddWidget(qelan::IWidget* widget);
    // Kinds 1 and 4: the text of the toggle's first item; empty otherwise.
    std::wstring GetText() const;
    // Kinds 1 and 4 with a toggle: the toggle's state; true otherwise.
    bool IsEnabled() const;
    void SetEnabled(bool enabled, bool componentLevel = false);
    void SetWidgetsEnabled(bool enabled);
    void SetEnableLock(bool locked) { m_enableLock = locked; }
    // State 0 disabled, 1 enabled and refreshed after a change, 2 enabled otherwise.
    void SetToggleValue(const std::wstring& text, unsigned short value, int state);
    void SetContainerValue(const std::wstring& text, unsigned short value);
    void SetSpinnerValue(int value, int state);
    void MarkFirstItem();
    void SetFirstCheckBoxItems(const qelan::ItemList& items);
    void SetSecondCheckBoxItems(const qelan::ItemList& items);
    void SetSecondCheckBoxEnabled(bool enabled);

    // The tile owns each callback from here on.
    void SetNumericCallback(qelan::IntChangedCallback* callback);
    void SetDiscreteCallback(qelan::ItemsActionCallback* callback);
    void SetBooleanCallback(qelan::ItemsActionCallback* callback);
    void SetComposedCallback(qelan::ItemsActionCallback* callback);
    void SetDestinationCheckBoxCallback(qelan::ItemsChangedCallback* callback);
    void SetSecondDestinationCheckBoxCallback(qelan::ItemsChangedCallback* callback);
    void SetDestinationComboBoxCallback(qelan::ItemsChangedCallback* callback);

    // The components behind the tile (null when the toolkit refused them).
    qelan::ISpinnerTile* GetSpinner() const { return m_spinner; }
    qelan::IToggleTile* GetToggle() const { return m_toggle; }
    qelan::IContainerTile* GetContainer() const { return m_container; }
    qelan::IStaticContent* GetStaticContent() const { return m_staticContent; }
    const std::vector<qelan::IWidget*>& GetWidgets() const { return m_widgets; }
    int GetKind() const { return m_kind; }
    bool IsEnableLocked() const { return m_enableLock; }

private:
    std::unique_ptr<qelan::IntChangedCallback> m_numericCallback;
    std::unique_ptr<qelan::ItemsActionCallback> m_discreteCallback;
    std::unique_ptr<qelan::ItemsActionCallback> m_booleanCallback;
    std::unique_ptr<qelan::ItemsActionCallback> m_composedCallback;
    qelan::ISpinnerTile* m_spinner { nullptr };
    qelan::IToggleTile* m_toggle { nullptr };
    qelan::IContainerTile* m_container { nullptr };
    int m_kind { kDiscrete };
    qelan::IStaticContent* m_staticContent { nullptr };
    std::vector<qelan::IWidget*> m_widgets;
    std::unique_ptr<qelan::ItemsChangedCallback> m_firstDestinationCheckBoxCallback;
    std::unique_ptr<qelan::ItemsChangedCallback> m_secondDestinationCheckBoxCallback;
    std::unique_ptr<qelan::ItemsChangedCallback> m_destinationComboBoxCallback;
    bool m_enableLock { false };
};
