// The stand-in user-interface library: a gateway whose accounting and soft-proof "windows" are
// threads that close as the script says, calling the caller's close callback, and a trace of
// every call.
//
// Script keys (see standin/Script.h):
//   ui.softproof = submit | abort | never      how the soft-proof window closes (default submit)
//   ui.softproof.after_page = K                it closes once page K was announced (PageEvent);
//                                              without it, at DocumentComplete
//   ui.accounting = submit | abort | never     the same for the accounting window (default submit)
//   ui.accounting.after_page = K               without it, the accounting window closes at once
//   ui.softproof.wait_thumbnails = 1           the soft-proof window closing at DocumentComplete
//                                              waits (up to 20 s) until every announced page's
//                                              thumbnail was reported, as a user looking at them
//   ui.driver = ok | cancel | fail             the result of OpenDriverUI (default ok)
//   ui.driver.custom_page_size = NAME          the dialog selects the printer's custom page size
//                                              NAME as the page size
//   ui.driver.ready = FILE                     the dialog writes FILE once it is up, then waits
//   ui.driver.go = FILE                        (up to 60 s) for FILE before it answers
// "never" keeps a window open until Signal, which closes every open window with its scripted
// answer (never counts as submit). Release closes what is still open without calling back.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <set>
#include <thread>

#include "foundation/ModuleNaming.h"
#include "plat/Imaging.h"
#include "plat/Text.h"
#include "plat/WinTypes.h"
#include "device/IUserConfig.h"
#include "families/IOriginalSettings.h"
#include "device/CustomPageSizeConfig.h"
#include "device/PageSize.h"
#include "roots/IDocumentSettings.h"
#include "roots/IPrintSettings.h"
#include "settings/IPrinterConfig.h"
#include "standin/Script.h"
#include "uigateway/IMorvui.h"

namespace {

enum class Answer { Submit, Abort, Never };

// The page size a user picks from the printer's custom page sizes: the entry of the store.
bool SelectCustomPageSize(vexa::IPrintSettings* settings, vexa::IPrinterConfig* config, const std::string& name)
{
    try {
        vexa::IUserConfig* user = config ? config->GetUserConfig() : nullptr;
        vexa::IOriginalSettings* original = settings ? settings->GetOriginalSettings() : nullptr;
        if (!user || !original)
            return false;
        const std::wstring wide = plat::FromUtf8(name);
        const vexa::ICustomPageSize* entry = user->GetCustomPageSizeConfig().GetCustomPageSize(wide.c_str());
        vexa::ICustomPageSize* target = original->getCustomPageSize();
        if (!entry || !target)
            return false;
        original->getPageSize()->setValue(dm::CEnumerations::FORMAT_ID_ENUM_CUSTOM);
        target->SetName(entry->GetName());
        target->SetWidth(entry->GetWidth());
        target->SetLength(entry->GetLength());
        target->SetIndex(entry->GetIndex());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

constexpr auto kThumbnailPatience = std::chrono::seconds(20);

Answer ParseAnswer(const std::string& text)
{
    if (text == "abort")
        return Answer::Abort;
    if (text == "never")
        return Answer::Never;
    return Answer::Submit;
}

std::string Narrow(const wchar_t* text)
{
    return text ? plat::ToUtf8(text) : std::string("(null)");
}

class StandinMorvui final : public IMorvui {
public:
    StandinMorvui()
        : m_script(standin::Script::FromEnvironment())
    {
        m_script.Trace("ui GetClass");
    }

    void SetModule(plat::HMODULE module) override { m_module = module; }
    plat::HMODULE GetModule() override { return m_module; }

    void Release() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_releasing = true;
        }
        m_changed.notify_all();
        for (Window& window : m_windows)
            if (window.thread.joinable())
                window.thread.join();
        if (m_lateCallback.joinable())
            m_lateCallback.join();
        m_script.Trace("ui Release");
        delete this;
    }

    void OpenSplash() override { m_script.Trace("ui OpenSplash"); }
    void CloseSplash() override { m_script.Trace("ui CloseSplash"); }

    std::int32_t OpenDriverUI(vexa::IPrintSettings* settings, vexa::IPrinterConfig* config, const wchar_t* caption,
        std::int32_t mode) override
    {
        m_script.Trace("ui OpenDriverUI caption=" + Narrow(caption) + " mode=" + std::to_string(mode));
        const std::string custom = m_script.GetOr("ui.driver.custom_page_size", "");
        if (!custom.empty())
            m_script.Trace(
                "ui custom page size " + custom + (SelectCustomPageSize(settings, config, custom) ? "" : " unknown"));
        const std::string ready = m_script.GetOr("ui.driver.ready", "");
        const std::string go = m_script.GetOr("ui.driver.go", "");
        if (!ready.empty())
            std::ofstream(ready) << "up\n";
        if (!go.empty()) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!std::filesystem::exists(go) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const std::string answer = m_script.GetOr("ui.driver", "ok");
        if (answer == "cancel")
            return morvui_result::Cancelled;
        if (answer == "fail")
            return morvui_result::Failed;
        return morvui_result::Confirmed;
    }

    void OpenSoftProofUI(std::int32_t mode, vexa::IDocumentSettings* documentSettings, vexa::IPrinterConfig*,
        const wchar_t* printerName, ICloseCallback* callback) override
    {
        std::wstring uniqueId;
        try {
            if (documentSettings && documentSettings->GetJobFilePrefix())
                uniqueId = documentSettings->GetJobFilePrefix();
        } catch (...) {
        }
        m_script.Trace("ui OpenSoftProofUI mode=" + std::to_string(mode) + " printer=" + Narrow(printerName)
            + " uid=" + plat::ToUtf8(uniqueId));
        const int kind = mode == morvui_mode::Accounting ? 0 : 1;
        std::lock_guard lock(m_mutex);
        if (!m_opened)
            m_uniqueId = uniqueId;
        m_opened = true;
        Window& window = m_windows[kind];
        if (window.thread.joinable() && !window.closed) {
            window.callback = callback; // a later request replaces the callback of the open window
            return;
        }
        if (window.closed) {
            // The window was there and is gone: the new callback hears its result at once.
            if (m_lateCallback.joinable())
                m_lateCallback.join();
            const std::int32_t result = window.result;
            m_lateCallback = std::thread([this, callback, result, kind] {
                m_script.Trace(std::string("ui OnClosed ") + KindName(kind) + " " + std::to_string(result));
                if (callback)
                    callback->OnClosed(result);
            });
            return;
        }
        const char* name = KindName(kind);
        window.callback = callback;
        window.answer = ParseAnswer(m_script.GetOr(std::string("ui.") + name, "submit"));
        window.afterPage = m_script.GetNumber(std::string("ui.") + name + ".after_page");
        window.waitThumbnails = m_script.GetNumber(std::string("ui.") + name + ".wait_thumbnails").value_or(0) != 0;
        window.thread = std::thread([this, kind] { RunWindow(kind); });
    }

    void PageEvent(std::uint32_t pageNumber) override
    {
        m_script.Trace("ui PageEvent " + std::to_string(pageNumber));
        {
            std::lock_guard lock(m_mutex);
            if (!m_opened)
                return;
            if (pageNumber > m_lastPage)
                m_lastPage = pageNumber;
        }
        m_changed.notify_all();
    }

    void ThumbnailReady(std::uint32_t pageNumber) override
    {
        std::wstring uniqueId;
        {
            std::lock_guard lock(m_mutex);
            if (!m_opened) {
                m_script.Trace("ui ThumbnailReady " + std::to_string(pageNumber) + " ignored");
                return;
            }
            uniqueId = m_uniqueId;
        }
        if (uniqueId.empty()) {
            m_script.Trace("ui ThumbnailReady " + std::to_string(pageNumber)
                + " Cannot add thumbnail, invalid UUID supplied");
            return;
        }
        wchar_t path[300] = {};
        if (pageNumber > 0x7fffffffu
            || BuildTempThumbnailPath(path, std::size(path), uniqueId.c_str(), 1, static_cast<int>(pageNumber)) != 1) {
            m_script.Trace("ui ThumbnailReady " + std::to_string(pageNumber)
                + " Cannot add thumbnail, path creation service failed");
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_thumbnails.insert(pageNumber);
        }
        m_changed.notify_all();
        const auto image = plat::imaging::ReadTiff(path);
        std::ostringstream line;
        line << "ui ThumbnailReady " << pageNumber << " path=" << plat::ToUtf8(path);
        if (image)
            line << " width=" << image->width << " height=" << image->height;
        else
            line << " unreadable";
        m_script.Trace(line.str());
    }

    void SetCurrentPage(std::uint32_t pageNumber) override
    {
        m_script.Trace("ui SetCurrentPage " + std::to_string(pageNumber));
    }

    void DocumentComplete() override
    {
        m_script.Trace("ui DocumentComplete");
        {
            std::lock_guard lock(m_mutex);
            if (!m_opened)
                return;
            m_complete = true;
            m_completeAt = std::chrono::steady_clock::now();
        }
        m_changed.notify_all();
    }

    void Signal() override
    {
        m_script.Trace("ui Signal");
        {
            std::lock_guard lock(m_mutex);
            if (!m_opened)
                return;
            m_signalled = true;
        }
        m_changed.notify_all();
    }

    std::int32_t ShowMessageBox(std::int32_t kind, const wchar_t* caption, const wchar_t* text,
        std::uint32_t flags) override
    {
        m_script.Trace("ui ShowMessageBox kind=" + std::to_string(kind) + " caption=" + Narrow(caption)
            + " text=" + Narrow(text) + " flags=" + std::to_string(flags));
        return 1;
    }

private:
    struct Window {
        ICloseCallback* callback { nullptr };
        Answer answer { Answer::Submit };
        std::optional<std::int64_t> afterPage;
        bool waitThumbnails { false };
        std::thread thread;
        bool closed { false };
        std::int32_t result { 0 };
    };

    static const char* KindName(int kind) { return kind == 0 ? "accounting" : "softproof"; }

    bool ClosesNow(const Window& window, int kind) const
    {
        if (m_signalled)
            return true;
        if (window.answer == Answer::Never)
            return false;
        if (window.afterPage)
            return static_cast<std::int64_t>(m_lastPage) >= *window.afterPage;
        if (kind == 0)
            return true;
        if (!m_complete)
            return false;
        return !window.waitThumbnails || m_thumbnails.size() >= m_lastPage
            || std::chrono::steady_clock::now() - m_completeAt > kThumbnailPatience;
    }

    void RunWindow(int kind)
    {
        ICloseCallback* callback = nullptr;
        std::int32_t result = 0;
        {
            std::unique_lock lock(m_mutex);
            Window& window = m_windows[kind];
            // Polled: the patience for thumbnails runs out without a notification.
            while (!m_releasing && !ClosesNow(window, kind))
                m_changed.wait_for(lock, std::chrono::milliseconds(100));
            window.closed = true;
            if (m_releasing && !ClosesNow(window, kind))
                return;
            result = window.answer == Answer::Abort ? 1 : 0;
            window.result = result;
            callback = window.callback;
        }
        m_script.Trace(std::string("ui OnClosed ") + KindName(kind) + " " + std::to_string(result));
        if (callback)
            callback->OnClosed(result);
    }

    standin::Script m_script;
    plat::HMODULE m_module { nullptr };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Window m_windows[2];
    std::thread m_lateCallback;
    std::wstring m_uniqueId;
    std::uint32_t m_lastPage { 0 };
    std::set<std::uint32_t> m_thumbnails;
    std::chrono::steady_clock::time_point m_completeAt;
    bool m_opened { false };
    bool m_complete { false };
    bool m_signalled { false };
    bool m_releasing { false };
};

} // namespace

extern "C" QEL_EXPORT IMorvui* GetClass()
{
    try {
        return new StandinMorvui;
    } catch (...) {
        return nullptr;
    }
}
