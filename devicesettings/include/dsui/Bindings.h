#pragma once
// The data model and the text manager of one export call, each loaded by path
// from beside this library and released (object, then library) when the binding
// goes.
#include "plat/Loader.h"
#include "plat/WinTypes.h"

namespace kvr {
class IKVR;
class ITextManager;
} // namespace kvr
namespace vexa {
class IDataModel;
class PrinterConfig;
} // namespace vexa

namespace dsui {

class DataModelBinding {
public:
    DataModelBinding() = default;
    // Empty when the library, its factory, the data model or the printer
    // configuration cannot be had (a failure of the configuration's construction
    // is logged, not thrown).
    DataModelBinding(plat::HANDLE printer, bool deviceConnect, bool connectNow);
    ~DataModelBinding() { Release(); }
    DataModelBinding(const DataModelBinding&) = delete;
    DataModelBinding& operator=(const DataModelBinding&) = delete;

    vexa::IDataModel* dataModel() const { return m_model; }
    vexa::PrinterConfig* printerConfig() const { return m_config; }
    void Release();

private:
    vexa::IDataModel* m_model { nullptr };
    vexa::PrinterConfig* m_config { nullptr };
};

class TextManagerBinding {
public:
    explicit TextManagerBinding(int language);
    ~TextManagerBinding() { Release(); }
    TextManagerBinding(const TextManagerBinding&) = delete;
    TextManagerBinding& operator=(const TextManagerBinding&) = delete;

    kvr::IKVR* factory() const { return m_factory; }
    kvr::ITextManager* textManager() const { return m_texts; }
    void Release();

private:
    kvr::IKVR* m_factory { nullptr };
    kvr::ITextManager* m_texts { nullptr };
};

} // namespace dsui
