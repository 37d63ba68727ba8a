// The folding window and the folding tile. The shipped printers' folder is optional and not
// installed in their default device configuration, so the window runs on strategies of the
// test's own with every fold value offered, over a QW7000's printer configuration.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "SampleDialog.h"
#include "ToolkitTestSupport.h"

#include "toolkit/components/ComboComponents.h"
#include "toolkit/components/Component.h"
#include "toolkit/components/ListComponents.h"
#include "device/IUserConfig.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "layoutwin/FoldingPresenterCallback.h"
#include "layoutwin/FoldingSecondaryWindowPresenter.h"
#include "uimodel/Strategies.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"
#include "resources/ResourceManager.h"
#include "toolkit/windows/MainDialog.h"

namespace {

using layout_test::Click;
using layout_test::Pick;
using layout_test::RunWindow;
using layout_test::Type;
using W = FoldingSecondaryWindowPresenter;

// A discrete setting: its values and their names, the value, the fold programs.
class FakeDiscrete final : public DiscreteSettingStrategy {
public:
    // The starting value goes straight into the field and not through SetValue, so writes begins
    // at 0 and counts only what the code under test sets.
    FakeDiscrete(std::wstring name, std::vector<std::pair<int, std::wstring>> values, int value)
        : DiscreteSettingStrategy(std::move(name), StrategyTraits {}), m_values(std::move(values)), value(value)
    {
    }
    // Computed, previous and user value are all the one field, so the fake cannot show which of
    // the three a caller asked for.
    int GetComputedValue() override { return value; }
    int GetPreviousValue() override { return value; }
    void RestorePreviousValue() override {}
    int GetUserValue() override { return value; }
    void SetValue(int v) override
    {
        // The value is taken unchecked, even when GetAllowedValues does not list it, and the
        // counter rises also when the same value is set again. That lets a test tell "written back
        // unchanged" from "not written".
        value = v;
        ++writes;
    }
    std::wstring ValueToText(int v) override
    {
        // A linear search in which the first row with the id wins; an id without a row comes back
        // as its digits, so 7 gives "7".
        for (const auto& [id, name] : m_values)
            if (id == v)
                return name;
        return std::to_wstring(v);
    }
    std::vector<int> GetAllowedValues() override
    {
        std::vector<int> ids;
        for (const auto& row : m_values)
            ids.push_back(row.first);
        return ids;
    }
    // Programs live beside the plain value: setting one does not raise writes, so
    // FolderPrinter::Writes does not notice a changed program.
    std::vector<DynamicValue> GetDynamicValues() override { return programs; }
    DynamicValue GetComputedDynamicValue() override { return program; }
    void SetDynamicValue(const DynamicValue& v) override { program = v; }
    // True for a non-zero value while programs are filled in. Value 1 with an empty list gives
    // false, and so does value 0 with a full one; the second argument plays no part.
    bool SelectsDynamicValue(int v, bool) override { return v != 0 && !programs.empty(); }

    std::vector<std::pair<int, std::wstring>> m_values;
    // Public so that a test can prepare a state by assignment, which leaves the write counter
    // alone.
    int value;
    int writes { 0 };
    std::vector<DynamicValue> programs;
    DynamicValue program;
};

// A length setting in thousandths of a millimetre: 210400 is 210.4 mm. The limits are only
// reported to the caller; SetValue does not clamp, so a value out of range would be stored and
// show up in the test.
class FakeLength final : public NumericSettingStrategy {
public:
    FakeLength(std::wstring name, int minimum, int maximum, int value)
        : NumericSettingStrategy(std::move(name), StrategyTraits {}), minimum(minimum), maximum(maximum), value(value)
    {
    }
    int GetComputedValue() override { return value; }
    int GetPreviousValue() override { return value; }
    void RestorePreviousValue() override {}
    int GetUserValue() override { return value; }
    void SetValue(int v) override
    {
        value = v;
        ++writes;
    }
    // The raw number without unit or conversion: 210400 becomes "210400", not "210.4".
    std::wstring ValueToText(int v) override { return std::to_wstring(v); }
    int GetMaximum() override { return maximum; }
    int GetMinimum() override { return minimum; }

    int minimum, maximum, value;
    int writes { 0 };
};

// A model that holds just the strategies a test adds. It has no dependency handler and no original
// settings, and applying the default template changes nothing, so no value moves through these
// three.
class FakeModel final : public Model {
public:
    explicit FakeModel(vexa::IPrinterConfig* config) : Model(config) {}
    vexa::IDependencyHandler* GetDependencyHandler() override { return nullptr; }
    void ApplyDefaultTemplate() override { }
    vexa::IOriginalSettings* GetOriginalSettings() override { return nullptr; }
    template <class S>
    S* Add(std::unique_ptr<S> strategy)
    {
        // The raw pointer is read before the move, because the unique_ptr is empty afterwards. It
        // keeps the concrete fake type, which gives tests access to value and writes.
        S* raw = strategy.get();
        File(std::move(strategy));
        return raw;
    }
};

// A printer whose folder offers everything: folding on, DIN cross fold with a binding strip onto
// the stacker, printer defaults used, package and edges that are no whole millimetres.
struct FolderPrinter {
    // The comma expression sets the units in the user configuration before the Model is
    // constructed on it. Units 0 makes the boxes show millimetres, 1 inches. Without methods only
    // folding and defaults are added, and the other setting pointers stay null.
    explicit FolderPrinter(bool withMethods = true, int units = 0)
        : printer(L"QW7000"), model((printer.Config()->GetUserConfig()->SetUnits(units), printer.Config())),
          dialog(L"Preferences", L"", L"", 0, nullptr, nullptr, nullptr, false, false, nullptr, nullptr,
              model.GetLanguage()),
          presenter(&model, &dialog)
    {
        folding = model.Add(std::make_unique<FakeDiscrete>(L"folding",
            std::vector<std::pair<int, std::wstring>> { { 0, L"0" }, { 1, L"1" } }, 1));
        defaults = model.Add(std::make_unique<FakeDiscrete>(L"usePrinterDefaults",
            std::vector<std::pair<int, std::wstring>> { { 0, L"Off" }, { 1, L"On" } }, 1));
        if (!withMethods)
            return;
        // The tests pick by these ids, in the window and in their expectations: method 3 is
        // ERICSSON and 4 the printer's own, binding 3 is PUNCHING. Renumbering a row here means
        // changing the step tables too.
        method = model.Add(std::make_unique<FakeDiscrete>(L"foldMethod",
            std::vector<std::pair<int, std::wstring>> {
                { 1, L"DIN" }, { 2, L"AFNOR" }, { 3, L"ERICSSON" }, { 4, L"PRINTER_DEFAULT" } }, 1));
        option = model.Add(std::make_unique<FakeDiscrete>(L"foldOption",
            std::vector<std::pair<int, std::wstring>> { { 1, L"FAN_FOLD" }, { 2, L"CROSS_FOLD" } }, 2));
        binding = model.Add(std::make_unique<FakeDiscrete>(L"binding",
            std::vector<std::pair<int, std::wstring>> { { 0, L"NONE" }, { 1, L"BINDING_STRIP" },
                { 2, L"REINFORCE_STRIP" }, { 3, L"PUNCHING" }, { 4, L"PRINTER_DEFAULT" } }, 1));
        deposit = model.Add(std::make_unique<FakeDiscrete>(L"foldDeposit",
            std::vector<std::pair<int, std::wstring>> {
                { 1, L"STACKER" }, { 2, L"BELT_1" }, { 3, L"BELT_2" }, { 4, L"EITHER_BELT" } }, 1));
        // Off at the start, so the package width and length boxes are open for typing until a test
        // ticks the box.
        defaultSize = model.Add(std::make_unique<FakeDiscrete>(L"printerDefaultFoldPackageSize",
            std::vector<std::pair<int, std::wstring>> { { 0, L"Off" }, { 1, L"On" } }, 0));
        // The odd 400 is deliberate test data: the edge of 20400 shows as "20", so a window that
        // wrote an untouched box back would store 20000 and be caught. Values with whole
        // millimetres would hide that.
        width = model.Add(std::make_unique<FakeLength>(L"foldPackageWidth", 190000, 230000, 210400));
        length = model.Add(std::make_unique<FakeLength>(L"foldPackageLength", 280000, 310000, 297300));
        edge = model.Add(std::make_unique<FakeLength>(L"bindingEdge", 0, 40000, 20400));
        punchEdge = model.Add(std::make_unique<FakeLength>(L"bindingEdgeForPunch", 0, 30000, 12000));
    }
    // The call is static and reaches beyond this object, so the tests keep one FolderPrinter alive
    // at a time. It runs before the members are destroyed, as a destructor's body does.
    ~FolderPrinter() { ResourceManager::DestroyInstance(); }
    // Adds up the SetValue calls of the listed settings; a setting that was not added is null and
    // counts as 0. The usePrinterDefaults setting is not in the sum.
    int Writes() const
    {
        int sum = 0;
        for (const FakeDiscrete* s : { folding, method, option, binding, deposit, defaultSize })
            sum += s ? s->writes : 0;
        for (const FakeLength* s : { width, length, edge, punchEdge })
            sum += s ? s->writes : 0;
        return sum;
    }

    // Members are initialised in this order, whatever the constructor's list says: the folder
    // first, then the printer whose configuration the model takes, then the dialog that asks the
    // model for its language, and the presenter that points to both. Moving one up would use an
    // object not yet built.
    ui_test::UiFolder& folder { layout_test::Folder() };
    ui_test::DataModelPrinter printer;
    FakeModel model;
    MorvuiDialog dialog;
    layout_test::TestPresenter presenter;
    // Borrowed pointers: the model was given the strategies, so these must not be deleted here.
    FakeDiscrete* folding { nullptr };
    FakeDiscrete* defaults { nullptr };
    FakeDiscrete* method { nullptr };
    FakeDiscrete* option { nullptr };
    FakeDiscrete* binding { nullptr };
    FakeDiscrete* deposit { nullptr };
    FakeDiscrete* defaultSize { nullptr };
    FakeLength* width { nullptr };
    FakeLength* length { nullptr };
    FakeLength* edge { nullptr };
    FakeLength* punchEdge { nullptr };
};

class FoldingWindow : public qelan::test::ToolkitTest {
protected:
    // The base fixture comes first; the folder and the graphics manager follow, so both exist
    // before a test body builds its printer and window.
    void SetUp() override
    {
        ToolkitTest::SetUp();
        layout_test::Folder();
        qelan::CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    }
    static bool Enabled(W& window, int id)
    {
        // EXPECT_NE reports a missing control but does not end the test, so the return line still
        // checks the pointer. A missing control then reads as disabled instead of crashing.
        qelan::IWidget* control = window.GetFrame().GetControl(id);
        EXPECT_NE(control, nullptr) << id;
        return control && control->IsEnabled();
    }
    static bool Shown(W& window, int id)
    {
        // Visibility is asked of Component, not of the IWidget that GetControl gives. The cast
        // yields null both for a missing control and for one of another type, and either is
        // reported with its id.
        auto* control = dynamic_cast<qelan::Component*>(window.GetFrame().GetControl(id));
        EXPECT_NE(control, nullptr) << id;
        return control && control->IsVisible();
    }
};

// One change after the other, as a user makes them: the bindings and deposits left, and the
// controls each state allows.
TEST_F(FoldingWindow, ControlsFollowTheChoices)
{
    // One row holds an action and the state expected after it: the selected ids of binding and
    // deposit, then which controls are enabled, and last whether the deposit is shown.
    struct Step {
        const char* what;
        std::function<void(W&, plat::HWND)> act;
        int binding, deposit;
        bool option, bindingBox, width, length, edge, defaultSize, depositShown;
    };
    // Each row starts from the state the row before left, so the order matters. Picking punching
    // also moves the deposit from 1 to 2, and Ericsson drops the binding from 3 to 0 while the
    // deposit stays 2. Later rows still expect 0 and 2, since nothing picks them again.
    const Step steps[] = {
        { "as opened", [](W&, plat::HWND) {}, 1, 1, true, true, true, true, true, true, true },
        { "punching", [](W& w, plat::HWND) { EXPECT_TRUE(Pick(w.GetFrame(), W::kBinding, 3)); },
            3, 2, true, true, true, true, true, true, true },
        { "Ericsson", [](W& w, plat::HWND) { EXPECT_TRUE(Pick(w.GetFrame(), W::kMethod, 3)); },
            0, 2, true, true, true, true, false, true, true },
        { "fan fold", [](W& w, plat::HWND) { EXPECT_TRUE(Pick(w.GetFrame(), W::kOption, 1)); },
            0, 2, true, true, true, false, false, true, false },
        { "printer's method", [](W& w, plat::HWND) { EXPECT_TRUE(Pick(w.GetFrame(), W::kMethod, 4)); },
            0, 2, false, false, false, false, false, false, false },
        { "DIN cross fold, printer's size",
            [](W& w, plat::HWND h) {
                // The method has to come first: under the printer's method the option and the
                // package size check box are disabled, as the row before expects. The click then
                // turns the printer's size on, which closes the width and length boxes.
                EXPECT_TRUE(Pick(w.GetFrame(), W::kMethod, 1));
                EXPECT_TRUE(Pick(w.GetFrame(), W::kOption, 2));
                Click(h, W::kDefaultPackageSize);
            },
            0, 2, true, true, false, false, false, true, true },
        { "folding off", [](W&, plat::HWND h) { Click(h, W::kFolding); },
            0, 2, false, false, false, false, false, false, true },
    };
    FolderPrinter f;
    W window(&f.model, &f.presenter, qelan::ActionEvent {});
    int result = RunWindow(window.GetFrame(), [&] { return window.ShowModal(); }, [&](plat::HWND h) {
        for (const Step& step : steps) {
            step.act(window, h);
            SettingWindowHelper& frame = window.GetFrame();
            EXPECT_EQ(frame.GetSelectedItem(W::kBinding).id, step.binding) << step.what;
            EXPECT_EQ(frame.GetSelectedItem(W::kDeposit).id, step.deposit) << step.what;
            EXPECT_EQ(Enabled(window, W::kOption), step.option) << step.what;
            EXPECT_EQ(Enabled(window, W::kBinding), step.bindingBox) << step.what;
            EXPECT_EQ(Enabled(window, W::kWidth), step.width) << step.what;
            EXPECT_EQ(Enabled(window, W::kLength), step.length) << step.what;
            EXPECT_EQ(Enabled(window, W::kBindingEdge), step.edge) << step.what;
            EXPECT_EQ(Enabled(window, W::kDefaultPackageSize), step.defaultSize) << step.what;
            // The deposit list and the output control share one expected flag, because they must
            // appear and vanish together.
            EXPECT_EQ(Shown(window, W::kDeposit), step.depositShown) << step.what;
            EXPECT_EQ(Shown(window, W::kOutput), step.depositShown) << step.what;
        }
        Click(h, plat::IDOK);
    });
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(window.Commit(result));
    // The choices, the bindings and deposits the window chose itself, folding off and the
    // printer's size; the lengths nobody typed stay exact.
    EXPECT_EQ(f.method->value, 1);
    // Folding is off when OK is clicked, yet the other choices are still saved: binding went from
    // 1 to 0 and deposit from 1 to 2.
    EXPECT_EQ(f.option->value, 2);
    EXPECT_EQ(f.binding->value, 0);
    EXPECT_EQ(f.deposit->value, 2);
    EXPECT_EQ(f.folding->value, 0);
    EXPECT_EQ(f.defaultSize->value, 1);
    EXPECT_EQ(f.width->value, 210400);
    EXPECT_EQ(f.length->value, 297300);
    EXPECT_EQ(f.edge->value, 20400);
    // Equal values alone would not reveal a write of the same number; the counters do.
    EXPECT_EQ(f.width->writes + f.length->writes + f.edge->writes + f.punchEdge->writes, 0);
}

// What was typed for the binding strip and for punching is kept while the binding switches, and
// OK writes both; typed package sizes are written, and a Cancel writes nothing at all.
TEST_F(FoldingWindow, TypedLengths)
{
    for (bool confirm : { true, false }) {
        FolderPrinter f;
        W window(&f.model, &f.presenter, qelan::ActionEvent {});
        int result = RunWindow(window.GetFrame(), [&] { return window.ShowModal(); }, [&](plat::HWND h) {
            SettingWindowHelper& frame = window.GetFrame();
            EXPECT_EQ(frame.GetText(W::kBindingEdge), L"20");
            Type(frame, W::kBindingEdge, L"25", W::kBinding);
            // One edge box serves two settings. With punching it shows bindingEdgeForPunch, 12000
            // as "12"; back on the strip it must show the "25" typed before, not the stored 20400.
            EXPECT_TRUE(Pick(frame, W::kBinding, 3));
            EXPECT_EQ(frame.GetText(W::kBindingEdge), L"12");
            Type(frame, W::kBindingEdge, L"15", W::kBinding);
            EXPECT_TRUE(Pick(frame, W::kBinding, 1));
            EXPECT_EQ(frame.GetText(W::kBindingEdge), L"25");
            Type(frame, W::kWidth, L"200", W::kLength);
            Type(frame, W::kLength, L"300", W::kWidth);
            Click(h, confirm ? plat::IDOK : plat::IDCANCEL);
        });
        EXPECT_EQ(result, confirm ? 0 : 1);
        // Commit reports whether it wrote, so its result has to match the way the window was
        // closed.
        EXPECT_EQ(window.Commit(result), confirm);
        if (!confirm) {
            EXPECT_EQ(f.Writes(), 0) << "a cancelled window wrote settings";
            continue;
        }
        EXPECT_EQ(f.edge->value, 25000);
        // The strip is the binding chosen at the end, but the punching edge typed in between is
        // written as well: "15" becomes 15000.
        EXPECT_EQ(f.punchEdge->value, 15000);
        EXPECT_EQ(f.width->value, 200000);
        EXPECT_EQ(f.length->value, 300000);
        EXPECT_EQ(f.binding->value, 1);
    }
}

// In inches the boxes show tenths; a typed width is written, the boxes left alone write nothing.
TEST_F(FoldingWindow, LengthsInInches)
{
    FolderPrinter f(true, 1);
    W window(&f.model, &f.presenter, qelan::ActionEvent {});
    int result = RunWindow(window.GetFrame(), [&] { return window.ShowModal(); }, [&](plat::HWND h) {
        SettingWindowHelper& frame = window.GetFrame();
        // 210400 / 25400 is 8.28, shown as "8.3"; the edge of 20400 gives 0.803, shown as "0.8".
        EXPECT_EQ(frame.GetText(W::kWidth), L"8.3");
        EXPECT_EQ(frame.GetText(W::kBindingEdge), L"0.8");
        Type(frame, W::kWidth, L"8.5", W::kLength);
        Click(h, plat::IDOK);
    });
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(window.Commit(result));
    // 8.5 inches times 25400 is 215900. The length shows as 11.7, which would turn 297300 into
    // 297180 if the untouched box were written back.
    EXPECT_EQ(f.width->value, 215900);
    EXPECT_EQ(f.length->value, 297300);
    EXPECT_EQ(f.edge->value, 20400);
    EXPECT_EQ(f.length->writes + f.edge->writes + f.punchEdge->writes, 0);
}

// Compares the window as first opened with a stored picture. The image is saved while the window
// is still up, and the comparison waits until it has been closed by Cancel.
TEST_F(FoldingWindow, Picture)
{
    FolderPrinter f;
    W window(&f.model, &f.presenter, qelan::ActionEvent {});
    const std::string png = (m_root.tmp() / "folding.png").string();
    int result = RunWindow(window.GetFrame(), [&] { return window.ShowModal(); }, [&](plat::HWND h) {
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(h, png));
        Click(h, plat::IDCANCEL);
    });
    EXPECT_EQ(result, 1);
    window.Commit(result);
    layout_test::ExpectPngGolden(png, "folding_window");
}

// A printer with fold programs and no fold methods: the list, and what a choice in it writes.
TEST_F(FoldingWindow, FoldProgramList)
{
    const std::wstring printerDefault = FoldingStrategy::kPrinterDefaultProgram;
    struct Row {
        int on;
        DynamicValue current;
        int printerDefaults;
        std::vector<std::pair<int, std::wstring>> expected; // id, text; the selected one starred
    };
    // "Flat" with id 0 is put in by the list builder, not by the programs. It is the selected
    // entry while folding is off. With the printer defaults at 0 the entry for the printer's
    // program is left out, and the other ids keep their numbers.
    const Row rows[] = {
        { 0, {}, 1, { { 0, L"*Flat" }, { 1, L"Z-fold" }, { 2, L"The printer's fold program" }, { 3, L"Z-fold 297" } } },
        { 1, { 3, L"Z-fold 297" }, 0, { { 0, L"Flat" }, { 1, L"Z-fold" }, { 3, L"*Z-fold 297" } } },
        { 1, { 2, printerDefault }, 1,
            { { 0, L"Flat" }, { 1, L"Z-fold" }, { 2, L"*The printer's fold program" }, { 3, L"Z-fold 297" } } },
    };
    for (const Row& row : rows) {
        FolderPrinter f(false);
        f.folding->programs = { { 1, L"Z-fold" }, { 2, printerDefault }, { 3, L"Z-fold 297" } };
        f.folding->value = row.on;
        f.folding->program = row.current;
        f.defaults->value = row.printerDefaults;
        bool hasPrograms = false;
        qelan::ItemList items = FoldingPresenterCallback::BuildFoldProgramList(
            f.model, *f.folding, ResourceManager::GetInstance(f.model.GetLanguage()), hasPrograms);
        EXPECT_TRUE(hasPrograms);
        std::vector<std::pair<int, std::wstring>> shown;
        for (const qelan::Item& item : items)
            shown.emplace_back(item.id, (item.selected ? L"*" : L"") + item.text);
        EXPECT_EQ(shown, row.expected) << row.on;
    }

    // A choice of the entry already chosen writes nothing; another writes folding and program.
    FolderPrinter f(false);
    f.folding->programs = { { 1, L"Z-fold" }, { 3, L"Z-fold 297" } };
    f.folding->value = 1;
    f.folding->program = { 1, L"Z-fold" };
    FoldingPresenterChangeCallback change(&f.presenter, &f.dialog, &f.model);
    // An event carries the old list with its selected entry and the new list with the picked one.
    // Here both name id 1, so nothing may be recorded.
    qelan::ChangeEvent<qelan::ItemList> same { { qelan::Item(0, 0, L"Flat"), qelan::Item(1, 0, L"Z-fold", true) },
        { qelan::Item(1, 0, L"Z-fold") } };
    EXPECT_EQ(change.Execute(nullptr, &same), 0);
    EXPECT_TRUE(f.presenter.changes.empty());
    qelan::ChangeEvent<qelan::ItemList> other { same.oldValue, { qelan::Item(3, 0, L"Z-fold 297") } };
    change.Execute(nullptr, &other);
    qelan::ChangeEvent<qelan::ItemList> flat { { qelan::Item(0, 0, L"Flat"), qelan::Item(3, 0, L"Z-fold 297", true) },
        { qelan::Item(0, 0, L"Flat") } };
    change.Execute(nullptr, &flat);
    using C = layout_test::TestPresenter::Change;
    // Each record holds the folding value, then the new id and text, then the old ones. Picking
    // program 3 keeps folding at 1; picking Flat sets it to 0 with 3 as the old entry.
    EXPECT_EQ(f.presenter.changes, (std::vector<C> { { L"folding", 1, 3, L"Z-fold 297", 1, L"Z-fold" },
                                       { L"folding", 0, 0, L"Flat", 3, L"Z-fold 297" } }));
    EXPECT_EQ(f.folding->value, 0);
}

// A click on the tile opens what the folder offers. Reported fold programs come as their list,
// also beside fold methods (folding is on only with a program chosen, which the window cannot
// do); fold methods alone open the folding window, whose OK switches folding on; without either
// each click switches folding.
TEST_F(FoldingWindow, TheTileOpensWhatTheFolderOffers)
{
    enum Opens { kList, kWindow, kSwitch };
    const struct {
        const char* what;
        bool methods;
        bool programs;
        Opens opens;
    } rows[] = {
        { "programs and methods", true, true, kList },
        { "programs only", false, true, kList },
        { "methods only", true, false, kWindow },
        { "neither", false, false, kSwitch },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FolderPrinter f(row.methods);
        // Folding starts off, so that a click which switches it on can be seen in the value.
        f.folding->value = 0;
        if (row.programs)
            f.folding->programs = { { 1, L"Z-fold" }, { 3, L"Z-fold 297" } };
        std::function<void(const std::string&)> ignore = [](const std::string&) {};
        f.dialog.SetCommandHandler(ignore);
        // A cast to a reference throws when the type does not fit, so no null check follows.
        auto& main = dynamic_cast<qelan::MainDialog&>(*f.dialog.GetMainDialog());
        FoldingPresenterCallback tile(&f.dialog, &f.model, &f.presenter);
        std::string window;
        std::size_t listed = 0;
        std::vector<int> folding;
        qelan::test::RunModalWith(main, [&] { return f.dialog.Show(); }, [&] {
            // Two clicks are needed to tell the cases apart: after one, the window and the plain
            // switch both leave folding at 1; after the second, the window still has 1 and the
            // switch is back at 0.
            for (int click = 0; click < 2; ++click) {
                qelan::ActionEvent event;
                layout_test::RunOpening([&] { return tile.Execute(nullptr, &event); }, [&](plat::HWND w) {
                    window = plat::ui::DumpTree(w).substr(0, 40);
                    // Only ticked while folding is off. At the second opening it is already on,
                    // and another click would switch it off again before OK.
                    if (f.folding->value == 0)
                        Click(w, W::kFolding);
                    Click(w, plat::IDOK);
                });
                qelan::test::PumpModal();
                if (qelan::DropDownPopup* popup = main.OpenPopup()) {
                    auto* list = dynamic_cast<qelan::ListBoxComponent*>(popup->List());
                    listed = list ? list->GetValue().size() : 0;
                    // The list is closed without a pick, so folding must stay 0, and the next
                    // click starts with no popup open.
                    main.ClosePopup();
                    qelan::test::PumpModal();
                }
                folding.push_back(f.folding->value);
            }
        });
        // Every entry of the list, no folding first.
        EXPECT_EQ(listed, row.opens == kList ? 3u : 0u);
        EXPECT_EQ(window.find("\"Folding\"") != std::string::npos, row.opens == kWindow) << window;
        const std::vector<int> expected = row.opens == kList ? std::vector<int> { 0, 0 }
            : row.opens == kWindow                           ? std::vector<int> { 1, 1 }
                                                             : std::vector<int> { 1, 0 };
        EXPECT_EQ(folding, expected);
        if (row.opens == kWindow) {
            // OK was clicked twice with nothing typed, so the package sizes must not have been
            // written even once.
            EXPECT_EQ(f.width->writes + f.length->writes, 0);
        }
        if (row.opens == kList) {
            EXPECT_TRUE(f.presenter.changes.empty());
        }
    }
}

} // namespace
