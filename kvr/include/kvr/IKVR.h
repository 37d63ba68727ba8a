#pragma once
// The interface of the text manager library qelkpx2kvr. Clients load the library by path, take
// the C export GetClass with GetProcAddress and reach everything else through these interfaces.
#include "plat/Loader.h"
#include "plat/WinTypes.h"

namespace kvr {

// The texts of one language, looked up by text id.
class ITextManager {
public:
    // The text of the id, owned by the manager and valid until the manager is destroyed; null when
    // the language document has no text for the id. The id is never null.
    virtual const wchar_t* GetText(const wchar_t* id) = 0;
    // The language index the manager was created with.
    virtual int GetLanguage() = 0;
    virtual ~ITextManager() = default;
};

// The facade that GetClass returns; it owns the text manager it created last.
class IKVR {
public:
    // Destroys the held text manager and creates one for the language index. The facade keeps
    // the ownership: the manager stays valid until the next call or Release.
    virtual ITextManager* CreateTextManager(int languageIndex) = 0;
    virtual void SetModuleHandle(plat::HMODULE module) = 0;
    // The handle given to SetModuleHandle, null when none was set.
    virtual plat::HMODULE GetModuleHandle() = 0;
    // Destroys the facade and its text manager.
    virtual void Release() = 0;
    virtual ~IKVR() = default;
};

} // namespace kvr

// The export of qelkpx2kvr: a new facade without module handle and text manager (null when it
// cannot be made).
extern "C" QEL_EXPORT kvr::IKVR* GetClass();

using KvrGetClassFunction = kvr::IKVR* (*)();
