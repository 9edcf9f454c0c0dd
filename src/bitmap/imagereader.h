#pragma once
// An image file (BMP, JPEG or PNG, chosen by the file name's extension) read into a
// one-bit picture, bottom-up, as the bitmap import loads it: colour images are
// reduced to black and white by their brightness.

#include <QString>

class CDib;

// False with the program's message when the file cannot be opened or read.
bool ReadImageFileAsMonochrome(const QString& path, CDib& target, QString* message);
