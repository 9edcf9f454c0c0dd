#pragma once
// Which keys are held down, for the questions the view asks while it paints and while
// it takes mouse input (Ctrl, Shift, Alt, Space, B, C, V). Fed by the view's key
// press and release events; auto-repeat is ignored (a held key repeats as release and
// press pairs that must not count as letting go), and everything is let go when the
// view loses the focus, since the release then goes elsewhere.

#include <QKeyEvent>

#include <set>

class KvKeyState {
public:
    // Both return whether the set of held keys changed.
    bool Press(const QKeyEvent& event)
    {
        if (event.isAutoRepeat())
            return false;
        return m_down.insert(event.key()).second;
    }
    bool Release(const QKeyEvent& event)
    {
        if (event.isAutoRepeat())
            return false;
        return m_down.erase(event.key()) > 0;
    }
    void Clear() { m_down.clear(); }
    bool IsDown(int key) const { return m_down.count(key) > 0; }
    void SetDown(int key, bool down)
    {
        if (down)
            m_down.insert(key);
        else
            m_down.erase(key);
    }

private:
    std::set<int> m_down;
};
