#pragma once
// Base of a group of settings (a settings family, the fold-details group): the group's settings
// by name, reset, and writing and reading the values as a property tree of wide texts.
#include <boost/property_tree/ptree.hpp>

#include "settings/MapCollection.h"

namespace vexa {

class GroupSettings {
public:
    // PRINTER_MODEL_ENUM "NOT_APPLICABLE": the answer of a group that has no printer model.
    static constexpr int kNotApplicableModel = 70;

    virtual ~GroupSettings() = default;
    virtual void resetToDefaults() = 0;
    virtual boost::property_tree::wptree computedValuesToTree() = 0;
    virtual boost::property_tree::wptree defaultValuesToTree() = 0;
    virtual void loadFromTree(const boost::property_tree::wptree& tree) = 0;
    virtual int getPrinterModel() const { return kNotApplicableModel; }

protected:
    // The only owner of the group's settings; entries are added while the group is built and
    // never removed.
    MapCollection m_settings;
};

} // namespace vexa
