#pragma once
// The list file of the batch copy turned into the copy's rows: a ".txt" file is a
// character list (each character copied onto itself, horizontal and vertical, as
// Unicode), any other a code-pair list whose header may set the code kind.

#include "document/batchcopy.h"

#include <QString>

#include <cstdint>
#include <vector>

// False (the reader has shown why) when the file cannot be read or parsed. codeType
// is replaced by the list's own kind when it names one.
bool ReadBatchCopyList(const QString& path, int32_t& codeType, std::vector<KvCopyRow>& rows);
