#pragma once
// The file check's report file and the running extremes of the glyphs that passed.

#include "platform/safesavefile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <limits>
#include <memory>

// The box of every glyph that passed so far. A side no glyph has set keeps its
// starting value, and then the extremes line is not written.
struct KvCheckExtremes {
    int32_t xMin = std::numeric_limits<int32_t>::max();
    int32_t yMin = std::numeric_limits<int32_t>::max();
    int32_t xMax = std::numeric_limits<int32_t>::min();
    int32_t yMax = std::numeric_limits<int32_t>::min();

    void Take(int32_t left, int32_t bottom, int32_t right, int32_t top);
    bool AllSet() const;
};

// The report as text in code page 932 with CR LF line ends, as the program's reports
// are written. It is written beside its place and takes it only when finished, so a
// check that cannot write its report leaves an earlier report as it was and no part
// of the new one. Never through a symbolic link: a link planted under the report's
// name would send the report elsewhere.
class KvCheckReport {
public:
    KvCheckReport();
    ~KvCheckReport();
    KvCheckReport(const KvCheckReport&) = delete;
    KvCheckReport& operator=(const KvCheckReport&) = delete;

    // Starts the report at path, empty. Raises FileException with the path when it
    // cannot.
    void Create(const QString& path);
    // Appends text ("\n" ends a line). Buffered: written by Flush and when the buffer
    // fills. Raises FileException when a write fails.
    void Append(const QString& text);
    void Flush();
    // Writes what is left and puts the report in its place. Raises FileException when
    // it cannot; the earlier report then stays. A report never finished is dropped.
    void Finish();
    const QString& Path() const { return m_path; }

private:
    std::unique_ptr<SafeSaveFile> m_out;
    QString m_path;
    QByteArray m_pending;   // encoded, not written yet
};
