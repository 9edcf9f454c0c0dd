#pragma once
// A safe save seen as a QIODevice, for writers that take a device (Qt's PDF writer):
// the bytes go into the safe-save file's temporary file, and Commit() puts the
// complete file in the target's place. Such writers ignore what their writes return,
// so the failure is kept: from the first failed write on every write fails, and
// Commit() throws it instead of replacing the target.
//
//   SafeSaveDevice out(path);      // throws FileException: nothing touched yet
//   writer.Write(&out);            // whatever the writer does with failures
//   out.Commit();                  // throws FileException: the target is as it was

#include "platform/safesavefile.h"

#include <QIODevice>

#include <optional>

class SafeSaveDevice : public QIODevice {
public:
    // Opens the device for writing; throws FileException as SafeSaveFile does.
    explicit SafeSaveDevice(const QString& targetPath);
    ~SafeSaveDevice() override;

    bool isSequential() const override { return true; }
    // Throws the first failed write (the temporary file is discarded), or what
    // finishing the save threw; the target stays as it was in either case.
    void Commit();
    // Whether a write failed so far.
    bool Failed() const { return m_failure.has_value(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    SafeSaveFile m_file;
    std::optional<FileException> m_failure;
};
