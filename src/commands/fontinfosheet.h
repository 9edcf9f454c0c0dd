#pragma once
// The font information sheet "フォント情報" (設定 > フォント情報): the name page with its
// name table dialog "書体名詳細", and the metrics page with its dialog "メトリクス詳細".
// The sheet edits a copy (KvFontInfoValues); the command applies it on OK with
// ApplyFontInfo. Every control is named by its id.

#include "commands/pointdialogs.h"
#include "document/fontinfo.h"
#include "framework/dialogbase.h"

#include <QDialog>

#include <functional>
#include <map>

class QLabel;
class QLineEdit;

// Makes an edit read-only with grey text on RGB(240,240,240), or disabled, or leaves it.
void ApplyFieldState(QLineEdit* edit, KvFieldState state);

class CNameTableDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 292;
    CNameTableDlg(const KvNameStrings& names, const KvFontInfoFlags& flags, QWidget* parent = nullptr);
    const KvNameStrings& Names() const { return m_names; }
    QLineEdit* Field(int controlId) const { return m_fields.at(controlId); }
    void accept() override;

private:
    KvNameStrings m_names;
    KvFontInfoFlags m_flags;
    std::map<int, QLineEdit*> m_fields;
};

class CMetricsDetailDlg final : public KvCheckedDialog {
    Q_OBJECT
public:
    CMetricsDetailDlg(const KvMetricsDetail& values, int unitsPerEm, const KvFontInfoFlags& flags,
                      QWidget* parent = nullptr);
    const KvMetricsDetail& Values() const { return m_values; }

protected:
    bool Validate() override;

private:
    KvMetricsDetail m_values;
    int m_em;
    bool m_ranged;
    QLineEdit* m_pMacAscent;
    QLineEdit* m_pMacDescent;
    QLineEdit* m_pWinAscent;
    QLineEdit* m_pWinDescent;
};

class CFontInfoSheet final : public CCBPropertySheet {
    Q_OBJECT
public:
    // withNamePage false: gaiji mode, only the metrics page.
    CFontInfoSheet(const KvFontInfoValues& values, int unitsPerEm, const KvFontInfoFlags& flags, bool withNamePage,
                   QWidget* parent = nullptr);
    const KvFontInfoValues& Values() const { return m_values; }
    void accept() override;
    // The active page's check, as leaving it runs it; false after the message.
    bool ValidateActivePage();

    // The two detail dialogs are shown through these (tests replace them).
    std::function<int(CNameTableDlg&)> m_showNameTable = [](CNameTableDlg& d) { return d.exec(); };
    std::function<int(CMetricsDetailDlg&)> m_showMetrics = [](CMetricsDetailDlg& d) { return d.exec(); };

private:
    QWidget* MakeNamePage();
    QWidget* MakeMetricsPage();
    void ReadNamePage();
    void RefreshNamePage();
    bool ReadMetricsPage();
    void RefreshMetricsPage();
    void OnNameDetail();
    void OnMetricsDetail();
    bool eventFilter(QObject* watched, QEvent* event) override;

    KvFontInfoValues m_values;
    int m_em;
    KvFontInfoFlags m_flags;
    std::map<int, QLineEdit*> m_nameFields;
    QLineEdit* m_pAscent = nullptr;
    QLineEdit* m_pDescent = nullptr;
    QLabel* m_pNameHelp = nullptr;
    QLabel* m_pMetricsHelp = nullptr;
    int m_lastPage = 0;
};

// 設定 > フォント情報: shows the sheet; on OK applies it to doc (nothing when cancelled
// or unchanged). True when the document changed.
bool RunFontInfoCommand(CKanvelDoc& doc, bool eudcMode, QWidget* parent);
