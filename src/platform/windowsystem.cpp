/*
 * Passes window requests to one installed KvWindowSystem held in a file-level pointer, and falls
 * back to a neutral result when there is none. The input method and virtual desktop functions do
 * not consult it and give fixed answers.
 */
#include "platform/windowsystem.h"

#include "platform/host.h"

namespace {

KvWindowSystem* g_windowSystem = nullptr;

const QString kImeRegisterFailed = QStringLiteral("IMEの単語登録ダイアログボックスを表示できませんでした。");

} // namespace

KvWindowSystem* CurrentWindowSystem()
{
    return g_windowSystem;
}

KvWindowSystem* SetWindowSystem(KvWindowSystem* system)
{
    // Nothing is deleted here: the previous system goes back to the caller, who can install it
    // again later.
    KvWindowSystem* previous = g_windowSystem;
    g_windowSystem = system;
    return previous;
}

KvWindowHandle FindWindowByClassAndCaption(const QString& className, const QString& caption)
{
    return g_windowSystem ? g_windowSystem->FindWindow(className, caption) : kNoWindow;
}

void ResizeWindowToClient(KvWindowHandle window, int clientWidth, int clientHeight)
{
    if (!g_windowSystem || window == kNoWindow || clientWidth < 0 || clientHeight < 0)
        return;
    int outerW = 0, outerH = 0, clientW = 0, clientH = 0;
    if (!g_windowSystem->GetWindowSizes(window, outerW, outerH, clientW, clientH))
        return;
    // Outer minus client size is what the frame takes up. With an outer width of 816 and a client
    // width of 800, asking for 400 sets the outer width to 416.
    g_windowSystem->SetWindowOuterSize(window, clientWidth + (outerW - clientW), clientHeight + (outerH - clientH));
}

bool SetWindowTextIfChanged(KvWindowHandle window, const QString& text)
{
    if (!g_windowSystem || window == kNoWindow)
        return false;
    const QString current = g_windowSystem->GetWindowText(window);
    constexpr int kCompared = kWindowTextCompareMax - 1;
    // Texts that differ only beyond this length count as equal, and the window keeps its old one.
    if (current.left(kCompared) == text.left(kCompared))
        return false;
    g_windowSystem->SetWindowText(window, text);
    return true;
}

bool ShowImeWordRegisterDialog(KvWindowHandle owner, char32_t character, bool unicode)
{
    (void)owner;
    (void)character;
    (void)unicode;
    CurrentHost().MessageBox(kImeRegisterFailed, KvHost::Buttons::Ok, KvHost::Icon::Error);
    return false;
}

bool IsWindowOnCurrentVirtualDesktop(KvWindowHandle window, bool& onCurrentDesktop)
{
    (void)window;
    (void)onCurrentDesktop;
    return false;
}
