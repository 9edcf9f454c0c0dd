#pragma once
// Windows found by class and caption, a window's text and client size, and the
// desktop's input method and virtual desktops as far as they concern a window.
//
// The windows themselves belong to the user interface and to the other running
// instances of the program; the core reaches them only through KvWindowSystem, which
// the instance layer implements (a handle names a window of this or another
// instance). Until one is installed no window is found and nothing is changed.

#include <QString>

#include <cstdint>

// A window of this or another instance; 0 names none.
using KvWindowHandle = uint32_t;
inline constexpr KvWindowHandle kNoWindow = 0;

class KvWindowSystem {
public:
    virtual ~KvWindowSystem() = default;

    // The first top-level window whose class name and caption equal the given ones
    // (compared exactly); an empty class name or caption matches any. kNoWindow when
    // none.
    virtual KvWindowHandle FindWindow(const QString& className, const QString& caption) const = 0;
    // The window's text; empty for an unknown window.
    virtual QString GetWindowText(KvWindowHandle window) const = 0;
    virtual void SetWindowText(KvWindowHandle window, const QString& text) = 0;
    // The outer size and the client size of a window, pixels; false for an unknown window.
    virtual bool GetWindowSizes(KvWindowHandle window, int& outerWidth, int& outerHeight, int& clientWidth,
                                int& clientHeight) const = 0;
    // Resizes the window's outer frame, keeping its position and stacking order.
    virtual void SetWindowOuterSize(KvWindowHandle window, int width, int height) = 0;
};

// The window system in use, nullptr when none is installed.
KvWindowSystem* CurrentWindowSystem();
// Installs one (nullptr removes it); returns the previous one.
KvWindowSystem* SetWindowSystem(KvWindowSystem* system);

// The first window of the class and caption (see KvWindowSystem::FindWindow);
// kNoWindow without a window system.
[[nodiscard]] KvWindowHandle FindWindowByClassAndCaption(const QString& className, const QString& caption);

// Resizes the window so that its client area gets the size given, keeping its
// position and stacking order: the frame grows by what the frame adds around the
// client area now. Nothing for an unknown window or a negative size.
void ResizeWindowToClient(KvWindowHandle window, int clientWidth, int clientHeight);

// Longest text compared by SetWindowTextIfChanged, in UTF-16 units.
inline constexpr int kWindowTextCompareMax = 512;
// Sets the window's text only when it differs from its current text; both are
// compared over their first 511 units (the buffer of 512 holds a terminator).
// Returns whether the text was set.
bool SetWindowTextIfChanged(KvWindowHandle window, const QString& text);

// The input method's word registration: no input method on this desktop offers it to
// programs, so this shows "IMEの単語登録ダイアログボックスを表示できませんでした。"
// through the host and returns false.
bool ShowImeWordRegisterDialog(KvWindowHandle owner, char32_t character, bool unicode);

// Whether the desktop can tell if the window is on the current virtual desktop:
// false (no desktop here answers), onCurrentDesktop left unchanged.
bool IsWindowOnCurrentVirtualDesktop(KvWindowHandle window, bool& onCurrentDesktop);
