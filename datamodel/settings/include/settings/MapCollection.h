#pragma once
// The members of a settings group (a settings family, the fold details, the print settings): an
// ordered map from a narrow name to a boost::any holding a boost::shared_ptr of the member's
// concrete class.
#include <map>
#include <string>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include "settings/Exceptions.h"

namespace vexa {

class MapCollection {
public:
    // Replaces a member of the same name; the old one is released after the new one is in place.
    template <class T>
    void add(const std::string& name, const boost::shared_ptr<T>& member)
    {
        if (!member)
            throw NullObjectInCollection();
        boost::any value(member);
        m_members[name].swap(value);
    }

    // Throws ObjectNotFoundInCollection for an absent name and boost::bad_any_cast when the
    // member is not held as exactly a shared pointer of T.
    template <class T>
    T* get(const std::string& name) const
    {
        const auto found = m_members.find(name);
        if (found == m_members.end())
            throw ObjectNotFoundInCollection();
        return boost::any_cast<const boost::shared_ptr<T>&>(found->second).get();
    }

    bool contains(const std::string& name) const { return m_members.count(name) != 0; }

private:
    std::map<std::string, boost::any> m_members;
};

} // namespace vexa
