#include "dsui/EditableSettingsDialog.h"

#include <boost/property_tree/ptree.hpp>

#include <algorithm>

#include "dsui/HostNameConnection.h"
#include "toolkit/graphics/Metrics.h"
#include "plat/Controls.h"
#include "plat/Gdi.h"
#include "plat/WinUser.h"
#include "plat/mfc/AfxGdi.h"

namespace EditableDeviceSettings {

namespace {

using Tree = dsui::ConfigTree;

struct RowIds {
    int name, type, size, orientation;
};
constexpr RowIds RowTable[] = { { 1031, 1029, 1030, 1064 }, { 1034, 1032, 1033, 1065 }, { 1037, 1035, 1036, 1066 },
    { 1040, 1038, 1039, 1067 }, { 1043, 1041, 1042, 1068 }, { 1046, 1044, 1045, 1069 }, { 1047, 1048, 1049, 1072 },
    { 1050, 1060, 1061, 1073 }, { 1062, 1070, 1071, 1074 } };
constexpr int StaticIds[] = { 1051, 1052, 1057, 1020, 1021, 1022, 1026, 1027, 1028, 1063, 1082, 1058, 1059 };
constexpr int CheckIds[] = { 1054, 1055, 1075, 1076, 1077, 1079 };

Tree* Child(Tree& node, const wchar_t* path)
{
    auto found = node.get_child_optional(path);
    return found ? &*found : nullptr;
}

// A count node read as an integer; nothing when missing or not a number.
std::optional<int> Count(const Tree& node, const wchar_t* path)
{
    auto value = node.get_optional<int>(path);
    return value ? std::optional<int>(*value) : std::nullopt;
}

} // namespace

BEGIN_MESSAGE_MAP(Dialog, plat::mfc::CDialogEx)
ON_WM_PAINT()
ON_MESSAGE(plat::WM_CONTEXTMENU, OnContextMenu)
ON_MESSAGE(plat::WM_HELP, OnHelp)
END_MESSAGE_MAP()

Dialog::Dialog(Tree& tree, plat::mfc::CWnd* parent)
    : m_tree(tree)
{
    InitModalIndirect(dsui::LibraryDialogTemplate(1019), parent);
    for (int id : StaticIds)
        m_statics[id] = std::make_unique<StaticText>(this);
    for (int id : CheckIds)
        m_checks[id] = std::make_unique<CheckBox>(this);
    for (int id : { 1078, 1081 })
        m_combos[id] = std::make_unique<ComboBox>(this);
    for (int r = 0; r < 9; ++r) {
        const RowIds& ids = RowTable[r];
        m_statics[ids.name] = std::make_unique<StaticText>(this);
        for (int id : { ids.type, ids.size, ids.orientation })
            m_combos[id] = std::make_unique<ComboBox>(this);
        m_rows[r + 1] = { &Static(ids.name), &Combo(ids.type), &Combo(ids.size), &Combo(ids.orientation) };
    }
    m_finishers = { { 1, &Check(1054) }, { 2, &Check(1055) }, { 3, &Check(1075) } };
    BuildMedia();
    BuildFinishers();
    BuildFolder();
    BuildFoldPrograms();
}

Dialog::~Dialog()
{
    for (ControlManager* binder : m_binders)
        delete binder;
    m_binders.clear();
}

StaticText& Dialog::Static(int id) { return *m_statics.at(id); }
ComboBox& Dialog::Combo(int id) { return *m_combos.at(id); }
CheckBox& Dialog::Check(int id) { return *m_checks.at(id); }

template <typename M, typename... A> M* Dialog::Bind(Control& control, A&&... arguments)
{
    auto* binder = new M(std::forward<A>(arguments)...);
    m_binders.push_back(binder);
    control.SetManager(binder);
    return binder;
}

void Dialog::AddDependents(const Tree& dependencies, Control& dependent)
{
    for (const auto& [key, child] : dependencies) {
        (void)key;
        const auto master = m_masters.find(child.get<std::wstring>(L"id", L""));
        if (master == m_masters.end())
            continue;
        m_dependents[master->second].push_back(&dependent);
        if (master->second->m_hWnd)
            dependent.SetEnabled(master->second->IsChecked());
    }
}

void Dialog::BuildMedia()
{
    try {
        for (auto [path, id] :
            { std::pair { L"Config.MediaConfig.title", 1051 }, std::pair { L"Config.MediaConfig.infoHeader", 1020 },
                std::pair { L"Config.MediaConfig.FeedPreferenceText", 1082 } })
            Bind<StaticTextManager>(Static(id), m_tree.get_child(path), Static(id));
    } catch (const std::exception&) {
    }
    try {
        Tree& feederConfig = m_tree.get_child(L"Config.MediaConfig.FeederConfig");
        const int count = feederConfig.get<int>(L"<xmlattr>.count");
        if (count <= 9) {
            int n = 0;
            for (auto& [key, feeder] : feederConfig.get_child(L"Feeders")) {
                (void)key;
                ++n;
                const std::wstring type = feeder.get<std::wstring>(L"type");
                m_feederKinds[n] = type == dsui::FeederKindText(0) ? 0 : 1;
                const auto row = m_rows.find(n);
                if (row == m_rows.end())
                    continue;
                Bind<StaticTextManager>(*row->second.name, feeder.get_child(L"name"), *row->second.name);
                Bind<ComboBoxManager>(*row->second.type, m_tree.get_child(L"Config.MediaConfig.MediaTypeCatalog.Items"),
                    feeder.get_child(L"mediaTypeID"), *row->second.type, true);
                Bind<ComboBoxManager>(*row->second.size, m_tree.get_child(L"Config.MediaConfig.MediaSizeCatalog.Items"),
                    feeder.get_child(L"mediaSizeID"), *row->second.size, true);
                Tree* orientation = Child(feeder, L"orientation");
                Tree* catalog = Child(m_tree, L"Config.MediaConfig.MediaOrientationCatalog.Items");
                if (orientation && catalog) {
                    Bind<ComboBoxManager>(
                        *row->second.orientation, *catalog, *orientation, *row->second.orientation, true);
                    m_orientationColumn = true;
                }
            }
            if (m_orientationColumn) {
                Tree& items = m_tree.get_child(L"Config.MediaConfig.feedPreferenceCatalog.Items");
                if (items.empty())
                    m_feedPreferenceFilled = false;
                Bind<ComboBoxManager>(Combo(1081), items,
                    m_tree.get_child(L"Config.MediaConfig.feedPreferenceCatalog.feedPreferenceID"), Combo(1081), false);
            }
        }
        try {
            for (auto [path, id] : { std::pair { L"Config.MediaConfig.FeederHeader.source", 1026 },
                     std::pair { L"Config.MediaConfig.FeederHeader.type", 1027 },
                     std::pair { L"Config.MediaConfig.FeederHeader.size", 1028 } })
                Bind<StaticTextManager>(Static(id), m_tree.get_child(path), Static(id));
            if (m_orientationColumn)
                Bind<StaticTextManager>(
                    Static(1063), m_tree.get_child(L"Config.MediaConfig.FeederHeader.orientation"), Static(1063));
        } catch (const std::exception&) {
        }
    } catch (const std::exception&) {
    }
    m_mediaHelp = m_tree.get<std::wstring>(L"Config.MediaConfig.help", L"");
}

// The section's title on its group box, its info header on the icon (shown only) and the text.
void Dialog::BindSectionHead(Tree& section, int group, int icon, int text)
{
    Bind<StaticTextManager>(Static(group), section.get_child(L"title"), Static(group));
    Tree& info = section.get_child(L"infoHeader");
    Bind<StaticTextManager>(Static(icon), info, Static(icon), false);
    Bind<StaticTextManager>(Static(text), info, Static(text));
}

void Dialog::BuildFinishers()
{
    try {
        Tree& section = m_tree.get_child(L"Config.FinisherConfig");
        BindSectionHead(section, 1052, 1058, 1021);
        const int count = section.get<int>(L"Finishers.<xmlattr>.count");
        if (count <= 3) {
            int n = 0;
            for (auto& [key, item] : section.get_child(L"Finishers.Finishers")) {
                (void)key;
                const auto box = m_finishers.find(++n);
                if (box == m_finishers.end())
                    continue;
                Bind<CheckBoxManager>(*box->second, item, *box->second);
                if (auto id = item.get_optional<std::wstring>(L"<xmlattr>.id"))
                    m_masters[*id] = box->second;
            }
        }
        m_finisherHelp = section.get<std::wstring>(L"help");
    } catch (const std::exception&) {
    }
}

void Dialog::BuildFolder()
{
    try {
        Tree& folder = m_tree.get_child(L"Config.FolderConfig");
        Tree& deposits = folder.get_child(L"FoldDeposits.FoldDeposits");
        const int count = folder.get<int>(L"FoldDeposits.<xmlattr>.count");
        const Tree* dependencies = Child(folder, L"Dependencies");
        auto depend = [&](Control& control) {
            if (dependencies)
                AddDependents(*dependencies, control);
        };
        if (count == 1) {
            for (auto& [key, item] : deposits) {
                (void)key;
                Bind<CheckBoxManager>(Check(1076), item, Check(1076));
                if (auto id = item.get_optional<std::wstring>(L"<xmlattr>.id"))
                    m_masters[*id] = &Check(1076);
                depend(Check(1076));
            }
        } else if (count > 1) {
            Bind<ComboBoxManager>(Combo(1078),
                m_tree.get_child(L"Config.FolderConfig.FoldDeposits.FoldDeposits."
                                 L"BeltCatalog.BeltCatalog"),
                deposits.get_child(L"beltID"), Combo(1078), false);
            depend(Combo(1078));
        }
        int n = 0;
        for (auto& [key, item] : folder.get_child(L"FoldBindingElements.FoldBindingElements")) {
            (void)key;
            if (++n > 2)
                break;
            CheckBox& box = Check(n == 1 ? 1077 : 1079);
            Bind<CheckBoxManager>(box, item, box);
            if (auto id = item.get_optional<std::wstring>(L"<xmlattr>.id"))
                m_masters[*id] = &box;
            depend(box);
        }
    } catch (const std::exception&) {
    }
}

void Dialog::BuildFoldPrograms()
{
    try {
        Tree& section = m_tree.get_child(L"Config.FoldProgramConfig");
        BindSectionHead(section, 1057, 1059, 1022);
        AddDependents(section.get_child(L"Dependencies"), m_list);
        auto* binder
            = Bind<ListManager>(m_list, section.get_child(L"FoldPrograms.FoldPrograms"), m_list, L"foldProgram");
        const std::wstring message = section.get<std::wstring>(L"ErrorMessage.message");
        binder->SetDuplicateMessage(section.get<std::wstring>(L"ErrorMessage.title"), message);
        m_foldProgramHelp = section.get<std::wstring>(L"help");
    } catch (const std::exception&) {
    }
}

void Dialog::DoDataExchange(plat::mfc::CDataExchange* dx)
{
    for (auto& [id, control] : m_statics)
        plat::mfc::DDX_Control(dx, id, *control);
    for (auto& [id, control] : m_combos)
        plat::mfc::DDX_Control(dx, id, *control);
    for (auto& [id, control] : m_checks)
        plat::mfc::DDX_Control(dx, id, *control);
    plat::mfc::DDX_Control(dx, 1056, m_list);
}

bool Dialog::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    qelan::InitializeMetrics(4);
    try {
        SetWindowText(m_tree.get<std::wstring>(L"Config.title"));
        for (const auto& [key, button] : m_tree.get_child(L"Config.Buttons")) {
            (void)key;
            const std::wstring id = button.get<std::wstring>(L"<xmlattr>.id");
            const int control = id == L"BTN_OK" ? 1 : id == L"BTN_CANCEL" ? 2 : 0;
            if (control)
                GetDlgItem(control)->SetWindowText(button.get<std::wstring>(L"name"));
        }
    } catch (const std::exception&) {
    }
    if (!m_orientationColumn) {
        Combo(1081).Show(false);
        Static(1082).Show(false);
    }
    for (ControlManager* binder : m_binders) {
        try {
            binder->Load();
        } catch (const std::exception&) {
            // A node the builder always writes is missing: the control keeps its
            // template state.
        }
    }
    CompactLayout();
    const bool feedPreference = m_orientationColumn && m_feedPreferenceFilled;
    Combo(1081).Show(feedPreference);
    Static(1082).Show(feedPreference);
    m_list.SetButtonImages();
    const int iconSize = SmallIconSize();
    for (int id : { 1053, 1058, 1059 })
        if (Shown(id)) {
            const plat::RECT r = Placement(id);
            Move(id, 0, r.top + iconSize - r.bottom, 0, r.left + iconSize - r.right);
        }
    dsui::CentreOnOpener(m_hWnd); // at its compacted size
    Invalidate(true);
    return true;
}

void Dialog::OnControlChanged(int id)
{
    for (auto& [master, dependents] : m_dependents)
        if (master->m_hWnd && master->GetDlgCtrlID() == id)
            for (Control* dependent : dependents)
                dependent->SetEnabled(master->IsChecked());
    for (const auto& [number, row] : m_rows) {
        if (row.type->GetDlgCtrlID() != id && row.size->GetDlgCtrlID() != id && row.orientation->GetDlgCtrlID() != id)
            continue;
        const auto kind = m_feederKinds.find(number);
        if (kind == m_feederKinds.end())
            break;
        bool chosen = row.type->HasNonEmptySelection() && row.size->HasNonEmptySelection();
        if (kind->second != 0)
            chosen = chosen && row.orientation->HasNonEmptySelection();
        row.name->SetEnabled(chosen);
        break;
    }
}

plat::RECT Dialog::Placement(int id) const
{
    plat::RECT r {};
    plat::HWND control = plat::GetDlgItem(m_hWnd, id);
    if (!control)
        return r;
    plat::GetWindowRect(control, &r);
    plat::POINT topLeft { r.left, r.top }, bottomRight { r.right, r.bottom };
    plat::ScreenToClient(m_hWnd, &topLeft);
    plat::ScreenToClient(m_hWnd, &bottomRight);
    return { topLeft.x, topLeft.y, bottomRight.x, bottomRight.y };
}

void Dialog::Move(int id, int top, int bottom, int left, int right)
{
    plat::HWND control = plat::GetDlgItem(m_hWnd, id);
    if (!control)
        return;
    const plat::RECT r = Placement(id);
    plat::MoveWindow(control, r.left + left, r.top + top, (r.right + right) - (r.left + left),
        (r.bottom + bottom) - (r.top + top), plat::TRUE_);
}

bool Dialog::Shown(int id) const
{
    plat::HWND control = plat::GetDlgItem(m_hWnd, id);
    return control && (plat::GetWindowLongW(control, plat::GWL_STYLE) & plat::WS_VISIBLE);
}

void Dialog::CompactLayout()
{
    auto height = [&](int id) {
        const plat::RECT r = Placement(id);
        return r.bottom - r.top;
    };
    // 1. The feeder rows that have no feeder, and the feed-preference line
    // without orientations.
    int m = 0;
    if (const auto count = Count(m_tree, L"Config.MediaConfig.FeederConfig.<xmlattr>.count")) {
        const int pitch = Placement(1034).top - Placement(1031).top;
        m = (9 - *count) * pitch;
        if (!m_orientationColumn)
            m += height(1081);
        Move(1051, 0, -m, 0, 0);
        Move(1082, -m, -m, 0, 0);
        Move(1081, -m, -m, 0, 0);
        const bool trays
            = std::any_of(m_feederKinds.begin(), m_feederKinds.end(), [](auto& k) { return k.second != 0; });
        m_grid.left = Placement(1026).left - 7;
        m_grid.top = Placement(1026).top - 4;
        m_grid.headerLine = Placement(1026).bottom + 4;
        m_grid.right = Placement(trays ? 1063 : 1028).right + 7;
        m_grid.bottom = Placement(1051).bottom - 10;
    }
    // 2. The orientation column when every feeder is a roll feeder.
    const bool trays = std::any_of(m_feederKinds.begin(), m_feederKinds.end(), [](auto& k) { return k.second != 0; });
    int c = trays ? 0 : Placement(1064).right - Placement(1030).right;
    // 3. The finisher frame.
    int f = 0;
    const int finisherPitch = Placement(1055).top - Placement(1054).top;
    if (const auto count = Count(m_tree, L"Config.FinisherConfig.Finishers.<xmlattr>.count")) {
        if (*count != 0) {
            int options = 0;
            if (const auto deposits = Count(m_tree, L"Config.FolderConfig.FoldDeposits.<xmlattr>.count")) {
                options = std::min(*deposits, 1);
                if (const auto bindings = Count(m_tree, L"Config.FolderConfig.FoldBindingElements.<xmlattr>.count"))
                    options += *bindings;
            }
            f = (3 - *count) * finisherPitch + (options != 0 ? 1 : 3) * finisherPitch;
            // The frame keeps its bottom margin under the lowest control it shows: a belt and
            // two binding elements take one line more than the reduction leaves.
            const int margin = Placement(1052).bottom - Placement(1079).bottom;
            for (int id : { 1058, 1021, 1054, 1055, 1075, 1076 })
                if (Shown(id))
                    Move(id, 0, 0, -c, -c);
            for (int id : { 1078, 1077, 1079 })
                if (Shown(id))
                    Move(id, -finisherPitch, -finisherPitch, -c, -c);
            int lowest = Placement(1052).top;
            for (int id : { 1058, 1021, 1054, 1055, 1075, 1076, 1077, 1079 })
                if (Shown(id))
                    lowest = std::max<int>(lowest, Placement(id).bottom);
            if (Shown(1078)) // a combo's window holds its list: its line is the edit part
                lowest = std::max<int>(lowest, Placement(1078).top + finisherPitch);
            f = std::clamp(f, 0, std::max(0, Placement(1052).bottom - margin - lowest));
            if (Shown(1052))
                Move(1052, 0, -f, -c, -c);
        }
    } else {
        f = height(1052);
    }
    // 4. The fold-program frame.
    int g = 0;
    if (m_tree.get_child_optional(L"Config.FoldProgramConfig.FoldPrograms")) {
        for (int id : { 1057, 1059, 1022, 1056 })
            if (Shown(id))
                Move(id, -f, -f, -c, -c);
    } else {
        g = height(1057);
    }
    // 5. to 9.
    const int v = std::min(m, f + g);
    for (int id : { 1051, 1020 })
        if (Shown(id))
            Move(id, 0, 0, 0, -c);
    if (!Shown(1052) && !Shown(1057)) {
        plat::RECT r {};
        plat::GetWindowRect(plat::GetDlgItem(m_hWnd, 1052), &r);
        c += r.right - r.left;
    }
    for (int id : { 1, 2 })
        Move(id, -v, -v, -c, -c);
    plat::RECT window {};
    plat::GetWindowRect(m_hWnd, &window);
    plat::MoveWindow(
        m_hWnd, window.left, window.top, window.right - window.left - c, window.bottom - window.top - v, plat::TRUE_);
    // The feeder grid stays inside its group box.
    if (Shown(1051))
        m_grid.right = std::min<int>(m_grid.right, Placement(1051).right - 4);
    // 10. The help areas.
    m_mediaArea = Placement(1051);
    m_finisherArea = Placement(1052);
    m_foldProgramArea = Placement(1057);
}

void Dialog::OnPaint()
{
    plat::mfc::CPaintDC dc(this);
    plat::mfc::CPen pen(plat::PS_SOLID, 1, plat::RGB(106, 106, 106));
    // By handle: the wrapper overload hands back a base object as a pen.
    plat::HGDIOBJ old = dc.SelectObject(static_cast<plat::HGDIOBJ>(pen.m_hObject));
    dc.MoveTo(m_grid.left, m_grid.top);
    dc.LineTo(m_grid.right, m_grid.top);
    dc.LineTo(m_grid.right, m_grid.bottom);
    dc.LineTo(m_grid.left, m_grid.bottom);
    dc.LineTo(m_grid.left, m_grid.top);
    dc.MoveTo(m_grid.left, m_grid.headerLine);
    dc.LineTo(m_grid.right, m_grid.headerLine);
    dc.SelectObject(old);
}

std::wstring Dialog::HelpTopicAt(plat::POINT screen) const
{
    plat::ScreenToClient(m_hWnd, &screen);
    auto inside = [&](const plat::RECT& r) {
        return screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom;
    };
    std::wstring topic;
    if (inside(m_mediaArea))
        topic = m_mediaHelp;
    if (inside(m_finisherArea))
        topic = m_finisherHelp;
    if (inside(m_foldProgramArea))
        topic = m_foldProgramHelp;
    return topic;
}

plat::LRESULT Dialog::OnContextMenu(plat::WPARAM window, plat::LPARAM point)
{
    const plat::POINT screen { static_cast<short>(point & 0xFFFF), static_cast<short>((point >> 16) & 0xFFFF) };
    const std::wstring topic = HelpTopicAt(screen);
    if (!topic.empty())
        plat::HtmlHelpW(reinterpret_cast<plat::HWND>(window), topic.c_str(), 0, 0);
    return 0;
}

// F1: the topic at the mouse position, for the control that had the focus.
plat::LRESULT Dialog::OnHelp(plat::WPARAM, plat::LPARAM info)
{
    const auto* help = reinterpret_cast<const plat::HELPINFO*>(info);
    if (help) {
        const std::wstring topic = HelpTopicAt(help->MousePos);
        if (!topic.empty())
            plat::HtmlHelpW(static_cast<plat::HWND>(help->hItemHandle), topic.c_str(), 0, 0);
    }
    return 1;
}

} // namespace EditableDeviceSettings
