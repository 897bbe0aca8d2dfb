// An observer that fires while a value stands in a relation to a
// threshold: the threshold and the relation, which every such observer type
// keeps and scripts set as one "operator threshold" property.
#pragma once

#include "extensions/Particle3D/PA/observers/PAComparisonOperator.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"

namespace fw {

template <class Number>
class PAThresholdObserver : public PAObserver {
public:
    Number getThreshold() const { return _threshold; }
    void setThreshold(Number threshold) { _threshold = threshold; }
    ComparisonOperator getCompare() const { return _compare; }
    void setCompare(ComparisonOperator op) { _compare = op; }

protected:
    explicit PAThresholdObserver(ComparisonOperator compare) : _compare(compare) {}

    Number _threshold{};
    ComparisonOperator _compare;
};

} // namespace fw
