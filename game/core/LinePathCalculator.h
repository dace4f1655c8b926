#pragma once

#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace Nivrel::Types {

// The length of a polyline: the sum of the straight distances between successive points.
class LinePathCalculator {
public:
    explicit LinePathCalculator(std::vector<engine::Vec3> path) : _path(std::move(path)) {
        for (size_t i = 1; i < _path.size(); ++i) {
            _length += (_path[i] - _path[i - 1]).Length();
        }
    }

    float Length() const { return _length; }
    const std::vector<engine::Vec3>& Path() const { return _path; }

private:
    std::vector<engine::Vec3> _path;
    float _length = 0;
};

}  // namespace Nivrel::Types
