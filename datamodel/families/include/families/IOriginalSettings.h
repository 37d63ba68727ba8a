#pragma once
// The original family as the user interface, the image family and the converter see it: the
// document's page size and orientation, the scaling page size and orientation, the custom and
// user-defined page sizes that go with them, the print area, the margins, the legend and the border.
#include "dm/CEnumerations.h"
#include "device/PageSize.h"
#include "settings/DiscreteSetting.h"
#include "settings/CustomPageSize.h"
#include "units/UserDefinedPageSize.h"

namespace vexa {

class IOriginalSettings {
public:
    using E = dm::CEnumerations;

    virtual const IPageSize* getPageSize() const = 0;
    virtual IPageSize* getPageSize() = 0;
    virtual const IDiscreteSetting<E::ORIENTATION_ENUM>* getPageOrientation() const = 0;
    virtual IDiscreteSetting<E::ORIENTATION_ENUM>* getPageOrientation() = 0;
    virtual const IPageSize* getScalingPageSize() const = 0;
    virtual IPageSize* getScalingPageSize() = 0;
    virtual const IDiscreteSetting<E::ORIENTATION_ENUM>* getScalingPageOrientation() const = 0;
    virtual IDiscreteSetting<E::ORIENTATION_ENUM>* getScalingPageOrientation() = 0;
    virtual const IDiscreteSetting<E::PRINT_AREA_ENUM>* getPrintArea() const = 0;
    virtual IDiscreteSetting<E::PRINT_AREA_ENUM>* getPrintArea() = 0;
    virtual const IDiscreteSetting<bool>* getApplyMarginsInApplication() const = 0;
    virtual IDiscreteSetting<bool>* getApplyMarginsInApplication() = 0;
    virtual const ICustomPageSize* getCustomPageSize() const = 0;
    virtual ICustomPageSize* getCustomPageSize() = 0;
    virtual const IUserDefinedPageSize* getUserDefinedPageSize() const = 0;
    virtual IUserDefinedPageSize* getUserDefinedPageSize() = 0;
    virtual const ICustomPageSize* getCustomScalingPageSize() const = 0;
    virtual ICustomPageSize* getCustomScalingPageSize() = 0;
    virtual const IUserDefinedPageSize* getUserDefinedScalingPageSize() const = 0;
    virtual IUserDefinedPageSize* getUserDefinedScalingPageSize() = 0;
    virtual const IDiscreteSetting<E::LEGEND_POSITION_ENUM>* getLegendPosition() const = 0;
    virtual IDiscreteSetting<E::LEGEND_POSITION_ENUM>* getLegendPosition() = 0;
    virtual const IDiscreteSetting<E::YES_NO_NA_ENUM>* getPreserveBorder() const = 0;
    virtual IDiscreteSetting<E::YES_NO_NA_ENUM>* getPreserveBorder() = 0;
    virtual void resetToDefaults() = 0;
    // Rebuilds the allowed page sizes from the user's page-size filter and custom page sizes.
    virtual void refreshPageSizes() = 0;
    // The same, as the dialogs ask for it once the user changed the filter or deleted custom page
    // sizes: the allowed page sizes of "pageSize" and "scalingPageSize" follow the user's current
    // filter, and a custom page size that left the store falls back to the default.
    void ValidatePageSizes() { refreshPageSizes(); }
    void UpdateAllowedPageSizes() { ValidatePageSizes(); }
    virtual ~IOriginalSettings() = default;
};

} // namespace vexa
