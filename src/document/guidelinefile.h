#pragma once
// The guide-line file (.guide): the vertical and horizontal guide lines of an edit
// window, little-endian.
//
//   header   16 bytes "KanvelGuideLine" + NUL (bytes after the first NUL are not
//            compared), u16 version (written 3), 12 bytes of program version text
//   blocks   u8 kind (0 vertical, 1 horizontal, 0xFF end of file), u8 reserved,
//            u32 count, then count records: i16 offset, f64 angle (degrees),
//            u8 locked, u8 show dimensions, and from version 3 on u32 colour and
//            u32 locked colour
//
// The reader takes nothing on trust: a record count is never used to reserve memory,
// a file that ends before its end marker, holds more guides than anyone places by
// hand (kMaxGuideLinesInFile, over all its blocks) or an angle that is not a number
// or leans more than the program's guides can (IsGuideLineAngle) is a damaged file,
// and nothing is handed back until the end marker was read.

#include "document/guideline.h"

#include <cstdint>
#include <vector>

class ByteFile;

inline constexpr uint16_t kGuideFileVersion = 3;
// Guides are placed by hand, a few dozen to a window; a generated grid every ten
// units over an em of 2048 both ways is some 400. A file holding more than this over
// all its blocks was not made for a person to work with: it is refused as damaged
// before the records are read, instead of taking seconds and a hundred megabytes to
// load and slowing every repaint of the window after.
inline constexpr uint32_t kMaxGuideLinesInFile = 10000;

inline const QString kGuideFileNotGuideMessage = QStringLiteral("補助線データファイルではありません。");
inline const QString kGuideFileNewerMessage = QStringLiteral("上位バージョンで作成されたファイルのため読み込めません。");

struct KvGuideLines {
    std::vector<CGuideLine> vertical;
    std::vector<CGuideLine> horizontal;
};

enum class KvGuideFileStatus {
    Ok,
    NotGuideFile,   // the magic does not match
    NewerVersion,   // written by a later version of the format
};

struct KvGuideFileRead {
    KvGuideFileStatus status = KvGuideFileStatus::Ok;
    KvGuideLines guides;   // only when status is Ok
};

// The default guide-line file that new edit windows read: the per-user data folder's
// "Data/補助線初期値データ.guide"; empty when that folder cannot be told.
QString DefaultGuideLineFilePath();

// Reads a guide file from the file's current position. Throws FileException for a
// read error and for a damaged file (endOfFile when it ends early, invalidFile for a
// block count that takes the file past the bound, checked before the block's records
// are read, and for an angle outside -45..45 or not a number), with the file's path.
KvGuideFileRead ReadGuideLineFile(ByteFile& file);
// Writes both arrays in version 3 form (a block only for a non-empty array, the end
// marker always). Throws FileException.
void WriteGuideLineFile(ByteFile& file, const KvGuideLines& guides);
