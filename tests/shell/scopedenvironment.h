#pragma once
// Environment variables set or removed for one scope and restored after it (HOME, the
// XDG folders, PATH), for the tests of what the program finds through them.

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace shelltest {

class ScopedEnvironment {
public:
    // Each name with its value, or std::nullopt to remove it.
    ScopedEnvironment(std::initializer_list<std::pair<const char*, std::optional<QString>>> values)
    {
        for (const auto& [name, value] : values) {
            m_saved.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            if (value)
                qputenv(name, value->toLocal8Bit());
            else
                qunsetenv(name);
        }
    }
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

}   // namespace shelltest
