#pragma once
// The number of pages pdfinfo (poppler-utils) reads from a PDF file.

#include "programrun.h"

#include <QRegularExpression>
#include <QString>

// -1 when pdfinfo reads no page count (no file, a file being written, not a PDF).
inline int PdfPageCount(const QString& pdf)
{
    const programrun::ProgramRun info = programrun::Run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
