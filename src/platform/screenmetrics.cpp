/*
 * Keeps one replaceable resolution source in a global slot.
 */
#include "platform/screenmetrics.h"

#include "platform/serviceslot.h"

#include <utility>

namespace {

// The resolution a desktop has at 100 % scale.
constexpr int kDefaultDpi = 96;

KvHookSlot<ScreenDpiSource> g_source;

} // namespace

int ScreenDpiY()
{
    const ScreenDpiSource& source = g_source.Get();
    // An empty std::function tests false here; calling it would throw std::bad_function_call.
    return source ? source() : kDefaultDpi;
}

ScreenDpiSource SetScreenDpiSource(ScreenDpiSource source)
{
    return g_source.Install(std::move(source));
}
