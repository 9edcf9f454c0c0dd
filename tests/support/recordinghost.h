#pragma once
// A host for the edit views under test that keeps what a view reports to its frame:
// the title and code-bar texts, the status panes and the errors.

#include "editview/editviewhost.h"

#include <QString>
#include <QStringList>

namespace editviewtest {

class RecordingHost final : public KvEditViewHost {
public:
    void SetFrameTitleAndCodeBar(const KvViewTitleTexts& texts) override { m_texts = texts; }
    void SetStatusPaneTexts(const QString& a, const QString& b) override { m_status = a + QLatin1Char(' ') + b; }
    void ReportError(const QString& text) override { m_errors << text; }
    KvViewTitleTexts m_texts;
    QString m_status;
    QStringList m_errors;
};

} // namespace editviewtest
