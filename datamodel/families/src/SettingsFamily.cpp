/*
 * Sorts the exception being handled by type and turns it into a log line, and in the rethrow
 * helpers into a ConstructionFailure as well. The sorting re-raises the current exception with a
 * bare throw, so these helpers must be called from inside a catch handler; with no exception
 * active the program terminates. A type that a helper does not list leaves it unchanged.
 */
#include "families/SettingsFamily.h"

#include <boost/property_tree/exceptions.hpp>

#include "LtXmlLib20/Base.h"
#include "plat/Text.h"

namespace vexa {

void SettingsFamily::logFailure(const wchar_t* text)
{
    LogClient::LogWithNumber(GetLogger(), L"DataModel", text, 1, 2);
}

void SettingsFamily::logText(const wchar_t* family, const std::wstring& message)
{
    const std::wstring text = std::wstring(family) + L" \"" + message;
    LogClient::Log(GetLogger(), L"DataModel", text.c_str(), 2);
}

void SettingsFamily::logBuildFailure(const wchar_t* family)
{
    const wchar_t* what = nullptr;
    try {
        throw;
    } catch (const NullObjectInCollection&) {
        what = L": Construction of a setting failed.";
    } catch (const ConstructionFailure&) {
        what = L": A setting cannot be created correctly.";
    }
    logFailure((std::wstring(family) + what).c_str());
}

void SettingsFamily::logTreeFailure(const wchar_t* family)
{
    try {
        throw;
    } catch (const boost::property_tree::ptree_error& e) {
        logText(family, plat::FromUtf8(e.what()));
    } catch (const LtXmlLib20::CLtInvalidValueException& e) {
        logText(family, e.GetMessageW());
    }
}

void SettingsFamily::rethrowTreeFailure(const wchar_t* family)
{
    logTreeFailure(family);
    throw ConstructionFailure();
}

void SettingsFamily::rethrowLoadFailure(const wchar_t* family, const wchar_t* loadFailure)
{
    try {
        throw;
    } catch (const InvalidValue&) {
        logFailure(loadFailure);
        throw ConstructionFailure();
    } catch (...) {
        // The handler is still active, so the bare throw inside logTreeFailure raises this same
        // exception again.
        rethrowTreeFailure(family);
    }
}

} // namespace vexa
