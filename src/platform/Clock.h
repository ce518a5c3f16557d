/*
 * An abstract source of the current date and time, read through now().
 */
#pragma once

#include <QDateTime>

namespace velmora {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

} // namespace velmora
