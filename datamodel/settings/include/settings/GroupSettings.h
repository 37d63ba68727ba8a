#pragma once
// Base of a group of settings (a settings family, the fold-details group): reset, and writing
// and reading the values as a property tree of wide texts.
#include <boost/property_tree/ptree.hpp>

namespace vexa {

class GroupSettings {
public:
    virtual ~GroupSettings() = default;
    virtual void resetToDefaults() = 0;
    virtual boost::property_tree::wptree computedValuesToTree() = 0;
    virtual boost::property_tree::wptree defaultValuesToTree() = 0;
    virtual void loadFromTree(const boost::property_tree::wptree& tree) = 0;
};

} // namespace vexa
