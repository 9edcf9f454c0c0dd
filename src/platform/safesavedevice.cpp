/*
 * Passes a device's writes on to a safe-save file, turning its exceptions into error returns that
 * a device's caller can take.
 */
#include "platform/safesavedevice.h"

#include "platform/fileerrors.h"

SafeSaveDevice::SafeSaveDevice(const QString& targetPath) : m_file(targetPath)
{
    QIODevice::open(QIODevice::WriteOnly);
}

SafeSaveDevice::~SafeSaveDevice()
{
    // Without Commit(), m_file's own destructor then discards the temporary file.
    if (isOpen())
        QIODevice::close();
}

qint64 SafeSaveDevice::readData(char*, qint64)
{
    return -1;
}

qint64 SafeSaveDevice::writeData(const char* data, qint64 size)
{
    if (m_failure)
        return -1;
    try {
        m_file.Write(data, size_t(size));
    } catch (const FileException& e) {
        m_failure = e;
        setErrorString(FileErrorCauseText(e.m_cause));
        return -1;
    }
    return size;
}

void SafeSaveDevice::Commit()
{
    // Once closed, the device refuses further writes, so none reaches m_file after its commit.
    if (isOpen())
        QIODevice::close();
    m_file.Commit();   // throws the failed write, if any: the safe-save file remembers it
}
