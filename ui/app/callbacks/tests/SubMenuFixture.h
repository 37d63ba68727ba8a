#pragma once
// The help and options menus' tests share: a dialog of the toolkit without a screen, a model
// without printer whose language document holds the menus' texts, and a script run inside the
// modal loop of a window the menu opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "CallbackTestSupport.h"
#include "ScriptedModal.h"
#include "uimodel/Model.h"
#include "plat/UiDriver.h"
#include "resources/ResourceManager.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "view/MorvuiDialog.h"

namespace callback_test {

using uitestkit::RunScripted;

// A model without printer: language 0, no strategies.
class BareModel : public Model {
public:
    BareModel() : Model(nullptr) { }
    vexa::IDependencyHandler* GetDependencyHandler() override { return nullptr; }
    void ApplyDefaultTemplate() override { }
    vexa::IOriginalSettings* GetOriginalSettings() override { return nullptr; }
};

class SubMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::ui::UseVirtualClock(1000);
        plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
        qelan::SetOwnResourcePack(
            (std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
        auto& folder = callback_test::SharedUiFolder();
        // CS_CZ is the bare model's language; "text.menu.support" is left out on purpose.
        folder.WriteLanguage("CS_CZ",
            { { "text.menu.onlinehelp", "Online help" }, { "text.howto.video.link", "How-to videos" },
                { "text.menu.about", "About" }, { "text.menu.regionalSettings", "Regional settings" },
                { "text.general.template", "Template" }, { "text.general.customPageSize", "Custom page size" },
                { "text.general.advancedOptions", "Advanced options" }, { "text.general.about.content.part1", "P1" },
                { "text.general.about.content.part2", "P2" }, { "text.general.about.content.part3", "P3" },
                { "text.general.about.content.part5", "P5" }, { "text.general.about.content.part6", "P6" },
                { "text.general.about.content.part7", "P7" }, { "text.general.about.content.part8", "P8" },
                { "text.general.about.content.part10", "P10" },
                { "text.general.support.printerDriverSupportLink", "Printer driver" },
                { "text.general.support.printerSupportLink", "Printer" } });
        m_resources = ResourceManager::GetInstance(0);
        m_dialog = std::make_unique<MorvuiDialog>(
            L"Printing preferences", L"", L"", 0, nullptr, nullptr, nullptr, false, false, nullptr, nullptr, 0);
        plat::ui::ClearRecords();
    }

    void TearDown() override
    {
        m_dialog.reset();
        ResourceManager::DestroyInstance();
        qelan::CGraphicalResourceManager::Release();
        plat::ui::PumpUntilIdle();
    }

    qelan::ActionEvent Anchor(int left)
    {
        qelan::ActionEvent anchor;
        anchor.controlRect = { left, 10, left + 20, 30 };
        return anchor;
    }

    // The position of the first line with the message (and source), or -1.
    static int IndexOf(const LogRecorder& log, const std::wstring& source, const std::wstring& message)
    {
        const auto& lines = log.Lines();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].source == source && lines[i].message == message)
                return static_cast<int>(i);
        }
        return -1;
    }

    // The platform root is the shared UI folder's: the text manager, once loaded, keeps to it.
    BareModel m_model;
    ResourceManager* m_resources { nullptr };
    std::unique_ptr<MorvuiDialog> m_dialog;
};

} // namespace callback_test
