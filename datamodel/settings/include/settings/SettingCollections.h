#pragma once
// Discrete settings built from a supported-value collection of the printer's settings document.
//
// The constructor takes over a counted reference to the collection, copies its values in
// document order and lets the reference go before it returns. A null collection counts as an
// empty one.
#include <iterator>
#include <vector>

#include "LtXmlLib20/Base.h"
#include "dm/Binding.h"
#include "settings/DiscreteSetting.h"

namespace vexa::collection_values {

template <class Col>
using Iterator = typename Col::const_iterator;

template <class Col>
const std::vector<typename std::iterator_traits<Iterator<Col>>::value_type>& Empty()
{
    static const std::vector<typename std::iterator_traits<Iterator<Col>>::value_type> empty;
    return empty;
}

template <class Col>
Iterator<Col> First(const LtXmlLib20::CSmartPtr<Col>& values)
{
    return values ? values->begin() : Empty<Col>().begin();
}

template <class Col>
Iterator<Col> Last(const LtXmlLib20::CSmartPtr<Col>& values)
{
    return values ? values->end() : Empty<Col>().end();
}

} // namespace vexa::collection_values

// A class of its own over DiscreteSetting<T>, built from the collection type Col.
#define QEL_COLLECTION_SETTING(Name, T, Col)                                                                  \
    class Name : public DiscreteSetting<T> {                                                                   \
    public:                                                                                                    \
        Name(T initial, T defaultValue, LtXmlLib20::CSmartPtr<Col> values)                                     \
            : DiscreteSetting<T>(initial, defaultValue, collection_values::First(values),                     \
                collection_values::Last(values))                                                               \
        {                                                                                                      \
            values.Reset();                                                                                    \
        }                                                                                                      \
        ~Name() override = default;                                                                            \
    }

#define QEL_BOOL_SETTING(Name) QEL_COLLECTION_SETTING(Name, bool, LtXmlLib20::CbooleanCol)
#define QEL_ENUM_SETTING(Name, ENUM) QEL_COLLECTION_SETTING(Name, dm::CEnumerations::ENUM, dm::C##ENUM##Col)
