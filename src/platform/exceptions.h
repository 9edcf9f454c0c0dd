#pragma once
// The exception types the program throws. They stand in for the application
// framework's exceptions: command entry points and event handlers catch them and
// report them with the program's own messages; none crosses the event loop.

#include <QString>

#include <cstdint>
#include <exception>
#include <string>

// Base of every exception the program throws on purpose.
class KvException : public std::exception {
public:
    explicit KvException(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const char* what() const noexcept override { return m_utf8.c_str(); }
    const QString& message() const { return m_message; }

private:
    QString m_message;
    std::string m_utf8;
};

// An index outside an array, or an argument outside what a function accepts.
class InvalidArgumentException : public KvException {
public:
    explicit InvalidArgumentException(const QString& what = QStringLiteral("invalid argument"))
        : KvException(what) {}
};

// Memory could not be had (a size read from a file that cannot be allocated, for example).
class MemoryException : public KvException {
public:
    MemoryException() : KvException(QStringLiteral("out of memory")) {}
};

// A failed file operation, with the framework's cause codes: the report functions
// choose their cause text by this number.
class FileException : public KvException {
public:
    enum Cause : int {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    FileException(int cause, QString fileName, int osError = 0);

    // The cause code for an errno value (ENOENT is file not found, ENOSPC disk full ...).
    static int CauseFromErrno(int err);
    static FileException FromErrno(int err, const QString& fileName);
    // The same with what is wrong in words, where the code's own text would name
    // another cause (a folder or a pipe is not "access denied", a file with too many
    // records no "invalid handle").
    static FileException WithCauseText(int cause, const QString& fileName, QString causeText, int osError = 0);

    int m_cause;
    QString m_strFileName;
    int m_lOsError;   // errno, 0 when none
    QString m_strCauseText;   // said in place of the code's text when not empty
};

// Bytes of a font or another binary file that break its format. The message says
// what is wrong; the tag names the table (empty for the container) and the offset
// is where in that table the reader stood.
class FontFormatError : public KvException {
public:
    FontFormatError(QString tag, size_t offset, const QString& what);
    QString m_tag;
    size_t m_offset;
};
