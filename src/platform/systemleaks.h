#pragma once
// The leak checker's suppressions for the sanitizer builds: allocations that system
// libraries (fontconfig, Qt, D-Bus, GLib) keep for the life of the process and never
// free, which the checker would report at every exit. Each executable returns them
// from its own __lsan_default_suppressions (the checker looks the function up in the
// executable, so it cannot live in a library):
//
//     extern "C" const char* __lsan_default_suppressions() { return kSystemLibraryLeaks; }

inline constexpr const char* kSystemLibraryLeaks = "leak:libfontconfig.so\n"
                                                   "leak:libQt6Core.so\n"
                                                   "leak:libQt6Gui.so\n"
                                                   "leak:libQt6Widgets.so\n"
                                                   "leak:libdbus-1.so\n"
                                                   "leak:libglib-2.0.so\n";
