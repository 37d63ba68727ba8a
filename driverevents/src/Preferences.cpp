/*
 * Runs one printing-preferences call: it loads the data model and the user interface from sibling
 * libraries, may show one error message, opens the dialog and, on confirmation, writes the
 * settings into the caller's DEVMODE. The facts for the message are first copied out of the
 * configuration into a plain struct, so choosing and showing it needs no access to the
 * configuration. Each loaded object carries the handle of its own library. Clean-up therefore
 * reads the handle, releases the object and frees the library, in that order, because the object's
 * code lives in that library.
 */
#include "Preferences.h"

#include <cstddef>
#include <cstring>
#include <exception>
#include <span>
#include <string>

#include "DataModelHolder.h"
#include "device/DynamicDeviceConfig.h"
#include "device/IUserConfig.h"
#include "device/PrinterStatus.h"
#include "foundation/ModuleNaming.h"
#include "accounting/IAccountingConfig.h"
#include "jub/ErrorCodes.h"
#include "jub/ErrorDescription.h"
#include "kvr/IKVR.h"
#include "device/CustomPageSizeConfig.h"
#include "model/DataModel.h"
#include "plat/Spooler.h"
#include "roots/IPrintSettings.h"
#include "settings/IPrinterConfig.h"
#include "uigateway/IMorvui.h"

namespace driverevents {
namespace {

// The DEVMODE's declared bytes: dmSize (offset 68) plus dmDriverExtra (70).
std::span<std::byte> DeclaredBytes(plat::DEVMODEW* devMode)
{
    // The two sizes are copied out as 16-bit values at their byte offsets and added as size_t. A
    // DEVMODE with 220 public and 3780 private bytes gives a span of 4000 bytes. The pointer must
    // not be null.
    auto* bytes = reinterpret_cast<std::byte*>(devMode);
    std::uint16_t size = 0;
    std::uint16_t extra = 0;
    std::memcpy(&size, bytes + 68, 2);
    std::memcpy(&extra, bytes + 70, 2);
    return { bytes, std::size_t(size) + extra };
}

// The text manager of qelkpx2kvr for one notice, released with its library.
class TextManagerHolder {
public:
    // Each failure leaves m_texts null instead of throwing, so a user of the holder has to test
    // texts(). Until m_kvr is set the constructor frees the library itself; from then on the
    // destructor does.
    explicit TextManagerHolder(std::int32_t language)
    {
        plat::HMODULE library = LoadSibling(module_id::TextManager);
        if (!library)
            return;
        auto getClass = reinterpret_cast<kvr::IKVR* (*)()>(plat::GetProcAddress(library, "GetClass"));
        if (!getClass) {
            plat::FreeLibrary(library);
            return;
        }
        m_kvr = getClass();
        if (!m_kvr) {
            plat::FreeLibrary(library);
            return;
        }
        m_kvr->SetModuleHandle(library);
        m_texts = m_kvr->CreateTextManager(language);
    }
    // The handle is fetched before Release, since the object may not be touched afterwards, and
    // the library is freed last.
    ~TextManagerHolder()
    {
        if (!m_kvr)
            return;
        plat::HMODULE library = m_kvr->GetModuleHandle();
        m_kvr->Release();
        if (library)
            plat::FreeLibrary(library);
    }
    // A copy would release the same object and free the same library twice.
    TextManagerHolder(const TextManagerHolder&) = delete;
    TextManagerHolder& operator=(const TextManagerHolder&) = delete;

    // Borrowed: the pointer is good only while this holder lives.
    kvr::ITextManager* texts() const { return m_texts; }

private:
    kvr::IKVR* m_kvr { nullptr };
    kvr::ITextManager* m_texts { nullptr };
};

} // namespace

// Parts the configuration does not have leave their defaults. An empty host name later suppresses
// the notice altogether.
NoticeFacts ReadNoticeFacts(vexa::IPrinterConfig& config)
{
    NoticeFacts facts;
    // The null test matters, since a wstring must not be assigned from a null pointer.
    if (vexa::IDynamicDeviceConfig* device = config.GetDynamicDeviceConfig())
        if (const wchar_t* host = device->getHostName())
            facts.hostName = host;
    if (const vexa::IPrinterStatus* status = config.GetPrinterStatus()) {
        facts.printerStatus = status->getConnectionState();
        facts.exchangeFailure = status->getExchangeFailure();
    }
    if (const vexa::IAccountingConfig* accounting = config.GetAccountingConfig())
        facts.accountingState = accounting->GetDownloadStatus();
    if (vexa::IUserConfig* user = config.GetUserConfig())
        facts.language = user->GetLanguage();
    // A failure to name the model costs only the name; the facts already gathered are kept.
    try {
        facts.modelName = config.GetPrinterModelName();
    } catch (const std::exception&) {
        facts.modelName.clear();
    }
    return facts;
}

std::int32_t ShowErrorNotice(const NoticeFacts& facts, IMorvui& gateway)
{
    try {
        if (facts.hostName.empty())
            return 0;
        // A printer whose answer could not be read did respond: "does not respond, restart the
        // printer" would send the user the wrong way, and the dialog's printer information pane
        // says what happened. No status notice for it; the accounting state still counts.
        std::int32_t code = facts.exchangeFailure == 2 ? 0 : jub::errorFromPrinterStatusCode(facts.printerStatus);
        // The connection state comes first, and the accounting state is asked only when that gave
        // no code. With exchangeFailure 2 and accountingState 1, the first step yields 0 and the
        // code comes from the accounting state.
        if (code == 0)
            code = jub::errorFromAccountingState(facts.accountingState);
        if (code == 0)
            return 0;
        // Declared before the description, which is given the text manager, so that it is
        // destroyed after it.
        TextManagerHolder manager(facts.language);
        kvr::ITextManager* texts = manager.texts();
        if (!texts)
            return 0;
        // The display name is looked up under a key such as "text.printerModel.QW4000". A null or
        // empty answer leaves the raw model name in the message.
        std::wstring model = facts.modelName;
        if (!facts.modelName.empty()) {
            const wchar_t* display = texts->GetText((L"text.printerModel." + facts.modelName).c_str());
            if (display && *display)
                model = display;
        }
        const jub::ErrorDescription description(code, texts, { facts.hostName, model });
        const std::wstring text = jub::formatZWKErrorDescription(description);
        gateway.ShowMessageBox(0, description.getTitle().c_str(), text.c_str(), 0);
        return code;
    } catch (...) {
        return 0;
    }
}

int ShowPreferences(plat::HANDLE printer, plat::DEVMODEW* devMode, plat::HWND /*parent*/,
    plat::CRITICAL_SECTION* section)
{
    // Stays 2 until the write-back has finished, so every earlier way out answers 2.
    int result = 2;
    vexa::IDataModel* model = nullptr;
    if (plat::HMODULE library = LoadSibling(module_id::DataModel)) {
        using Factory = vexa::IDataModel* (*)(plat::HANDLE);
        auto factory = reinterpret_cast<Factory>(plat::GetProcAddress(library, "GetClassFromHandle"));
        model = factory ? factory(printer) : nullptr;
        // The model keeps the library handle as its user data for the clean-up at the end; without
        // a model nothing would hold it, so it is freed here.
        if (model)
            model->SetUserData(library);
        else
            plat::FreeLibrary(library);
    }
    IMorvui* gateway = nullptr;
    if (plat::HMODULE library = LoadSibling(module_id::UserInterface)) {
        auto getClass = reinterpret_cast<MorvuiGetClassFunction>(plat::GetProcAddress(library, "GetClass"));
        gateway = getClass ? getClass() : nullptr;
        if (gateway)
            gateway->SetModule(library);
        else
            plat::FreeLibrary(library);
    }

    // If either object is missing, the dialog is skipped, the section stays entered and the answer
    // is 2.
    if (model && gateway) {
        bool left = false;
        try {
            vexa::IPrinterConfig* config = model->CreatePrinterConfig(true, true, true, false);
            vexa::IPrintSettings* settings = model->CreatePrintSettings(devMode);
            if (!config || !settings)
                throw vexa::ConstructionFailure();
            // The answer is ignored: a notice does not keep the dialog from opening.
            ShowErrorNotice(ReadNoticeFacts(*config), *gateway);
            // Left before the dialog, so that it is not held for as long as the user keeps the
            // dialog open. The flag stops the catch block from leaving it a second time.
            if (section) {
                plat::LeaveCriticalSection(section);
                left = true;
            }
            // The dialog's title is the printer's name with "Printing Preferences", as the print
            // system titles a printer's property sheet; the gateway takes a caption, not a window.
            const auto info = plat::GetPrinterInfo(printer);
            const std::wstring caption = (info ? info->name : std::wstring()) + L" Printing Preferences";
            if (gateway->OpenDriverUI(settings, config, caption.c_str(), 0) == morvui_result::Confirmed && devMode) {
                if (vexa::IUserConfig* user = config->GetUserConfig())
                    user->GetCustomPageSizeConfig().RefreshFromRegistry();
                // The result is set only after this call, so an exception during the write-back
                // still answers 2.
                settings->ToDevMode(DeclaredBytes(devMode));
                result = 1;
            }
        } catch (...) {
            // A failure before the dialog gives the caller's section back as the dialog would.
            if (section && !left)
                plat::LeaveCriticalSection(section);
            result = 2;
        }
    }

    // Only the model is released; the configuration and settings it created are not released
    // separately here.
    if (model) {
        auto library = static_cast<plat::HMODULE>(model->GetUserData());
        model->Release();
        plat::FreeLibrary(library);
    }
    if (gateway) {
        plat::HMODULE library = gateway->GetModule();
        gateway->Release();
        if (library)
            plat::FreeLibrary(library);
    }
    return result;
}

} // namespace driverevents
