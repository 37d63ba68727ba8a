#pragma once
// A page of the generator's document: opens and closes the page and hands images to the writers.
#include "generator/AttributeTable.h"
#include "generator/PDLG_Writer.h"

class QZ_PDLGenerator;
class QZ_Image;

class QZ_Page : public QZ_Serializable {
public:
    // Without a generator the page is bound to the detached default generator.
    explicit QZ_Page(QZ_PDLGenerator* generator = nullptr);

    uint32_t getAttribute(QZ_Attribute& attribute) override { return m_attributes.get(attribute); }
    uint32_t setAttribute(QZ_Attribute& attribute) override { return m_attributes.set(attribute); }

    uint32_t beginPage();
    uint32_t addImage(QZ_Image& image);
    uint32_t endPage();

    QZ_PageGeometry geometry() const;

private:
    uint32_t formatRefuses(const QZ_Image& image) const;

    AttributeTable m_attributes;
    QZ_PDLGenerator* m_generator;
};
