#pragma once
// Image files (BMP, JPEG or PNG, chosen by the file name's extension) read through
// the program's own readers: JPEG and PNG pictures are decoded and handed on as a BMP
// file image, which CDib::ReadBmp then checks and loads like any BMP file.

#include <QString>

class CDib;
class MemoryFile;

// The file as a BMP file image in bmp, positioned at its start: ".jpg", ".jpeg" and
// ".jpe" files through CJPEG, ".png" files through CPNG, any other file read as a BMP
// picture. Each is decoded as it is read, from its header on: a file is never read
// whole first. False with the program's message when a JPEG file cannot be opened, a
// PNG file lacks the signature, or a picture cannot be decoded (for a BMP file:
// "このビットマップ ファイルは無効です。"). A PNG or other file that cannot be opened
// throws the FileException (its callers report it with the file's name).
bool ReadImageFileAsBmp(const QString& path, MemoryFile& bmp, QString* message);
// Whether ReadImageFileAsBmp reads the file as a BMP picture (not JPEG, not PNG).
bool IsReadAsBmpPicture(const QString& path);

// An image file read into a one-bit picture, bottom-up, as the bitmap import loads
// it: colour images are reduced to black and white by their brightness. False with
// the program's message when the file cannot be opened or read.
bool ReadImageFileAsMonochrome(const QString& path, CDib& target, QString* message);
