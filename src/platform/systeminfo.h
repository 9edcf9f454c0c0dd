#pragma once
// What the program asks of the system it runs on: the questions of the About box and
// whether an object pointer is usable.

#include <QString>

#include <cstddef>

// Whether the pointer and the object pointer it holds are usable: both not null.
// Addresses cannot be probed safely here, so this is the whole test.
bool IsValidObjectPointer(const void* const* pointerToObjectPointer, size_t objectSize);

// Whether the program runs with administrator rights: effective user id 0, or the
// user belongs to the group "sudo" (the administrators of a Debian desktop).
bool IsUserAdmin();

// The name of the system the program runs on, for the About box: the PRETTY_NAME of
// /etc/os-release (else "Linux"), the kernel release after " (kernel ", and
// ", 64-bit" or ", 32-bit" by the program's own pointer size. Always true.
bool GetWindowsVersionText(QString& text);
