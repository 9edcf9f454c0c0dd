#pragma once
// The file check's report file and the running extremes of the glyphs that passed.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <limits>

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
// are written. The file is created empty, never through a symbolic link (a link
// planted under the report's name would send the report elsewhere), and written
// through the descriptor that created it.
class KvCheckReport {
public:
    KvCheckReport() = default;
    ~KvCheckReport();
    KvCheckReport(const KvCheckReport&) = delete;
    KvCheckReport& operator=(const KvCheckReport&) = delete;

    // Creates the file empty (an existing regular file is truncated). Raises
    // FileException with the path when it cannot.
    void Create(const QString& path);
    // Appends text ("\n" ends a line). Buffered: written by Flush, when the buffer
    // fills and on destruction. Raises FileException when a write fails.
    void Append(const QString& text);
    void Flush();
    const QString& Path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
    QByteArray m_pending;   // encoded, not written yet
};
