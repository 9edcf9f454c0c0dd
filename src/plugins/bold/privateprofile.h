#pragma once
// A small ini file with the reading and writing rules of the filters' settings
// files: sections "[name]" and lines "key=value", section and key names
// compared without regard to ASCII case, the first match wins, and integers read
// from the leading digits of a value. Writing changes the one line of a key (or
// adds it at the end of its section, or adds the section at the end of the file)
// and leaves every other line as it was.

#include <QByteArray>
#include <QList>
#include <QString>

class PrivateProfile {
public:
    // A settings file longer than this is none of ours: it reads as empty, without
    // being read.
    static constexpr qint64 kMaxProfileBytes = 1 << 20;

    // Reads the file; a missing or unreadable file, or one too long, reads as empty.
    static PrivateProfile Load(const QString& path);

    // The integer of a key: optional blanks, an optional sign and the decimal digits
    // that follow (0 when there are none), saturated to the int range; the default
    // when the section or key is missing.
    [[nodiscard]] int GetInt(const QByteArray& section, const QByteArray& key, int defaultValue) const;
    // The text of a key (blanks trimmed, one pair of surrounding quotes removed);
    // empty, with *found false, when the section or key is missing.
    [[nodiscard]] QByteArray GetString(const QByteArray& section, const QByteArray& key,
                                       bool* found = nullptr) const;

    // Sets "key=value" in the section.
    void SetString(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    void SetInt(const QByteArray& section, const QByteArray& key, int value);

    // Writes the file, creating its folder when missing; the file is replaced in one
    // step, so a failed write leaves the old file. False when it cannot be written.
    [[nodiscard]] bool Save(const QString& path) const;

    // Parses leading-integer text as described for GetInt.
    [[nodiscard]] static int ParseLeadingInt(const QByteArray& text);

private:
    // Index of the section's header line, or -1.
    int FindSection(const QByteArray& section) const;
    // Index of the key's line within the section that starts at sectionLine, or -1.
    int FindKey(int sectionLine, const QByteArray& key) const;
    // One past the section's last line.
    int SectionEnd(int sectionLine) const;

    QList<QByteArray> m_lines; // without line ends
};
