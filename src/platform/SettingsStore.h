#pragma once

#include <QString>

namespace velmora {

// Per-user store of text values under application "Velmora", section "Settings".
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString read(const QString &key, const QString &defaultValue) const = 0;
    // Throws AppError when the value cannot be written.
    virtual void write(const QString &key, const QString &value) = 0;
};

} // namespace velmora
