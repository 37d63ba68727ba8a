#pragma once
#include "quorb/Comparison.h"
#include "quorb/RurorExport.h"

namespace quorb {

class QUORB_API IIndexPoint : public extends<IObject> {
public:
    virtual int Column() const = 0;
    virtual int Row() const = 0;
};

// A pair of grid coordinates: column and row.
class QUORB_API IndexPoint : public virtual IIndexPoint, public virtual ITEquatable<IIndexPoint> {
public:
    IndexPoint() = default;
    IndexPoint(int column, int row) : m_column(column), m_row(row) { }
    IndexPoint(const IndexPoint& other);
    IndexPoint& operator=(const IndexPoint& other);

    int Column() const override { return m_column; }
    int Row() const override { return m_row; }
    bool Equals(const IIndexPoint& other) const override;

private:
    int m_column { 0 };
    int m_row { 0 };
};

} // namespace quorb
