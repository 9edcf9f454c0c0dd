#pragma once
// Where the objects and functions the user interface (or a test) supplies are
// installed. A slot is a global of the module that declares what goes in it;
// installing returns what was there before, so a test fake can put it back.

#include <utility>

// An object implementing an interface: the installed one while there is one, else a
// fallback built from the interface's own defaults.
template <typename Interface>
class KvServiceSlot {
public:
    Interface& Current() { return m_installed ? *m_installed : m_fallback; }
    // Installs service (nullptr restores the fallback); returns the previous one.
    Interface* Install(Interface* service) { return std::exchange(m_installed, service); }

private:
    Interface m_fallback;
    Interface* m_installed = nullptr;
};

// A replaceable function, or a set of them (a dialog, a launcher, a source of
// values): empty until one is installed, and the module then does without.
template <typename Hook>
class KvHookSlot {
public:
    const Hook& Get() const { return m_hook; }
    // Installs hook; returns the previous one.
    Hook Install(Hook hook)
    {
        std::swap(m_hook, hook);
        return hook;
    }

private:
    Hook m_hook;
};
