#pragma once
// The program's automation errors: a fixed number and a fixed Japanese description
// each, raised as KvAutomationError before a refused call changes anything.

#include "automation/automationobject.h"

#include <cstdint>

// The description of a code of the two tables; empty for another code.
QString AutomationErrorMessage(int32_t code);
// Raises the error with its table description.
[[noreturn]] void RaiseAutomationError(int32_t code);

// The codes of both tables in table order (3000 between 2014 and 2015).
const std::vector<int32_t>& AutomationErrorCodes();

// An error of this program's own: a closed document's object was used.
inline constexpr int32_t kAutoErrDocumentClosed = 2030;
// An error of this program's own: the file could not be opened (ImportCSVFile).
inline constexpr int32_t kAutoErrFileOpen = 2031;
// An error of this program's own: SaveAs while an end-user-defined-character font is open.
inline constexpr int32_t kAutoErrEudcSaveAs = 2032;
// An error of this program's own: a line of a glyph-point CSV file is no point
// (ImportCSVFile); the description raised names the file and the line.
inline constexpr int32_t kAutoErrNotPointLine = 2033;
// An error of this program's own: the file opened but its content cannot be read as
// what the member takes (ImportBMPFile); the description raised is the reader's
// message when it gives one.
inline constexpr int32_t kAutoErrFileUnreadable = 2034;
// An error of this program's own: the font (Save, SaveAs, a save inside Close) or a
// glyph's CSV file (ExportCSVFile) was not saved; the save has said why in its own
// message, and the file on the disk is as it was.
inline constexpr int32_t kAutoErrSaveFailed = 2035;
// An error of this program's own: overlap removal refused the outline it made
// (DeleteOverlapOutline), because it would not fill the area the glyph fills; the
// glyph is as it was.
inline constexpr int32_t kAutoErrOverlapRefused = 2036;
