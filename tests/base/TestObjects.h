// Small Ref subclasses that report their own death.
#pragma once

#include <functional>

#include "base/Ref.h"

namespace fw::test {

class Tracked : public Ref {
public:
    explicit Tracked(int* deaths = nullptr, std::function<void()> onDeath = nullptr)
        : _deaths(deaths), _onDeath(std::move(onDeath))
    {
    }
    ~Tracked() override
    {
        if (_deaths) {
            ++*_deaths;
        }
        if (_onDeath) {
            _onDeath();
        }
    }

private:
    int* _deaths;
    std::function<void()> _onDeath;
};

} // namespace fw::test
