/*
 * Shows one modal warning box whose OK label comes from a text manager in a separately loaded
 * module. The constructor loads that module, creates its object and asks it for the text table;
 * the destructor undoes this. If loading fails, the library and the table stay null and Show still
 * opens the box, with an empty label.
 */
#include "view/MorvuiWarningDialog.h"

#include "foundation/ModuleNaming.h"
#include "kvr/IKVR.h"

#include "toolkit/factory/WindowFactory.h"

#include <iterator>
#include <string>

// The two pointers are kept, not copied, so the caller's strings must outlive this object.
MorvuiWarningDialog::MorvuiWarningDialog(const wchar_t* caption, const wchar_t* text, int language)
    : m_caption(caption ? caption : L"")
    , m_text(text ? text : L"")
{
    wchar_t path[260] = {};
    if (GetModulePath(module_id::UserInterface, module_id::TextManager, path, std::size(path))) {
        plat::HMODULE module = plat::LoadLibraryExW(path, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module) {
            auto getClass = reinterpret_cast<KvrGetClassFunction>(plat::GetProcAddress(module, "GetClass"));
            kvr::IKVR* library = getClass ? getClass() : nullptr;
            if (library) {
                // The object carries its own module handle, which the destructor reads back for
                // FreeLibrary.
                library->SetModuleHandle(module);
                m_library = library;
            } else {
                // Nothing uses the module without its object.
                plat::FreeLibrary(module);
            }
        }
    }
    m_textTable = m_library ? m_library->CreateTextManager(language) : nullptr;
}

MorvuiWarningDialog::~MorvuiWarningDialog()
{
    if (!m_library)
        return;
    // Read before Release, after which the object must not be touched; the module goes last
    // because the object's code lives in it.
    plat::HMODULE module = m_library->GetModuleHandle();
    m_library->Release();
    m_library = nullptr;
    m_textTable = nullptr;
    if (module)
        plat::FreeLibrary(module);
}

void MorvuiWarningDialog::Show()
{
    MorvuiWarningDialogCallback callback;
    qelan::InitializeGraphicalResources(nullptr);
    const std::wstring title = m_caption;
    std::wstring ok;
    if (m_textTable)
        if (const wchar_t* text = m_textTable->GetText(L"text.general.ok"))
            ok = text;
    if (qelan::IWarningDialog* box = qelan::CreateWarningDialog(title, m_text, plat::RECT {}, ok, &callback, nullptr)) {
        box->ShowModal();
        qelan::DestroyWarningDialog(box);
    }
    qelan::ReleaseGraphicalResources();
}
