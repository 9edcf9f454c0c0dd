/*
 * Keeps an ini file as a plain list of lines and answers each request by searching that list
 * again, with no parsed index beside it. Reads go from GetInt through GetString to FindSection and
 * FindKey; writes go through SetString, which changes the list in memory only. Nothing reaches the
 * disk until Save, so the sequence is Load, set, Save. Line indexes are valid only until the next
 * insertion.
 */
#include "plugins/bold/privateprofile.h"

#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

bool SameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsSectionLine(const QByteArray& trimmed)
{
    return trimmed.startsWith('[');
}

// For "[Environment] x" the bracket is at 12, so 11 characters from index 1 are taken. Without a
// closing bracket the length is -1, which takes the rest of the line.
QByteArray SectionName(const QByteArray& trimmed)
{
    const int close = int(trimmed.indexOf(']'));
    return trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

} // namespace

PrivateProfile PrivateProfile::Load(const QString& path)
{
    PrivateProfile profile;
    QByteArray data;
    if (!ReadRegularFileWithin(path, kMaxProfileBytes, data))
        return profile;
    for (QByteArray line : data.split('\n')) {
        // Carriage returns are dropped here and Save writes bare newlines, so a CRLF file comes
        // out with LF line ends.
        if (line.endsWith('\r'))
            line.chop(1);
        profile.m_lines.append(line);
    }
    // Text ending in a newline splits into one extra empty piece. Just that one goes; further
    // blank lines at the end are kept.
    if (!profile.m_lines.isEmpty() && profile.m_lines.last().isEmpty())
        profile.m_lines.removeLast(); // the final line end
    return profile;
}

int PrivateProfile::FindSection(const QByteArray& section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QByteArray t = m_lines[i].trimmed();
        if (IsSectionLine(t) && SameName(SectionName(t), section))
            return i;
    }
    return -1;
}

int PrivateProfile::SectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    // Stops at the next header or at the end of the list, so the result is also a valid insertion
    // position.
    while (i < m_lines.size() && !IsSectionLine(m_lines[i].trimmed()))
        ++i;
    return i;
}

int PrivateProfile::FindKey(int sectionLine, const QByteArray& key) const
{
    const int end = SectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        const QByteArray& line = m_lines[i];
        const int eq = int(line.indexOf('='));
        // A line such as ";ModifySize=1" does not match ModifySize, because the semicolon is part
        // of the compared name.
        if (eq >= 0 && SameName(line.left(eq).trimmed(), key))
            return i;
    }
    return -1;
}

QByteArray PrivateProfile::GetString(const QByteArray& section, const QByteArray& key,
                                     bool* found) const
{
    if (found)
        *found = false;
    const int s = FindSection(section);
    const int k = s < 0 ? -1 : FindKey(s, key);
    if (k < 0)
        return {};
    if (found)
        *found = true;
    const QByteArray& line = m_lines[k];
    QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
    // The size test keeps a lone quote, which is its own first and last character, as text. Blanks
    // inside the quotes survive because trimming came first.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

int PrivateProfile::ParseLeadingInt(const QByteArray& text)
{
    int i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    // One above the int maximum, so that "-2147483648" keeps its exact value. Capping after every
    // digit also keeps value * 10 far from overflowing 64 bits, however long the number is.
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), kLimit);
    if (negative)
        return int(-value);
    return int(std::min<int64_t>(value, std::numeric_limits<int>::max()));
}

int PrivateProfile::GetInt(const QByteArray& section, const QByteArray& key, int defaultValue) const
{
    bool found = false;
    const QByteArray text = GetString(section, key, &found);
    // A key that is present but empty gives 0, not the default.
    return found ? ParseLeadingInt(text) : defaultValue;
}

void PrivateProfile::SetString(const QByteArray& section, const QByteArray& key,
                               const QByteArray& value)
{
    // The whole line is replaced, so the old spacing, quotes and spelling of the key give way to
    // the caller's.
    const QByteArray line = key + '=' + value;
    const int s = FindSection(section);
    if (s < 0) {
        m_lines.append('[' + section + ']');
        m_lines.append(line);
        return;
    }
    const int k = FindKey(s, key);
    if (k >= 0) {
        m_lines[k] = line;
        return;
    }
    // After the section's last non-blank line, so a blank line before the next
    // section stays where it is.
    int end = SectionEnd(s);
    // With the header at 0, a key at 1, a blank at 2 and the next header at 3, end drops from 3 to
    // 2 and the new line goes before the blank. The bound keeps it below the section's own header.
    while (end > s + 1 && m_lines[end - 1].trimmed().isEmpty())
        --end;
    m_lines.insert(end, line);
}

void PrivateProfile::SetInt(const QByteArray& section, const QByteArray& key, int value)
{
    SetString(section, key, QByteArray::number(value));
}

bool PrivateProfile::Save(const QString& path) const
{
    if (path.isEmpty())
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray data;
    for (const QByteArray& line : m_lines)
        data += line + '\n';
    // On a short write commit is skipped, and QSaveFile discards its temporary file when
    // destroyed.
    return file.write(data) == data.size() && file.commit();
}
