#pragma once
// Character information (設定 > 文字情報, Ctrl+H): the metrics of the character in the
// active edit window, its advance width and side bearings (page "横書き") and its
// vertical lines, side bearings and centre line (page "縦書き"), with the reference
// side-bearing lists kept in Data/LRSide.csv and Data/TBSide.csv. The sheet edits a
// copy; ApplyCharMetrics applies what changed since opening or the last 適用, as
// one undo step.

#include "commands/pointdialogs.h"
#include "framework/dialogbase.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class CKanvelDoc;
class KvActiveEdit;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

struct KvCharInfoValues {
    // 横書き
    int inkWidth = 0;
    int advance = 0;
    int lsb = 0;
    int rsb = 0;
    int setWidthBySideBearing = 0;
    int moveCentreWithLsb = 0;
    int widthLocked = 0;
    // 縦書き (bottom negative below the baseline)
    int top = 0;
    int bottom = 0;
    int tsb = 0;
    int bsb = 0;
    int height = 0;
    int centre = 0;
    int yMax = 0;
    int yMin = 0;
    int setHeightBySideBearing = 0;
    int vertLocked = 0;
    int centreLocked = 0;
    int topFixed = 0;
};

// The values the sheet was opened with (or last applied), which applying compares.
struct KvCharInfoRecord {
    int advance = 0;
    int lsb = 0;
    int top = 0;
    int bottom = 0;
    int centre = 0;
    // The left side bearing the centre line was last moved from (see CSetCharInfoSheet).
    int lsbForCentre = 0;
};

// Fills the values from the active edit window's character and records them.
KvCharInfoValues LoadCharInfo(KvActiveEdit& edit, KvCharInfoRecord& record);

// Derived values after one field was edited.
void ChangeAdvance(KvCharInfoValues& v, int advance);
void ChangeLeftSideBearing(KvCharInfoValues& v, int lsb);
void ChangeRightSideBearing(KvCharInfoValues& v, int rsb);
void ChangeTop(KvCharInfoValues& v, int top);
void ChangeBottom(KvCharInfoValues& v, int bottom);
void ChangeTopSideBearing(KvCharInfoValues& v, int tsb);
void ChangeBottomSideBearing(KvCharInfoValues& v, int bsb);

// The checks of leaving each page: the first message, or nothing.
std::optional<QString> CheckHorizontalPage(const KvCharInfoValues& v);
std::optional<QString> CheckVerticalPage(const KvCharInfoValues& v);

// Applies what changed since record to the active character, updates record, stores
// the two side-bearing modes; one undo step when anything of the glyph changed.
// True when the glyph changed. Coordinates that would leave 16 bits are clamped.
bool ApplyCharMetrics(KvActiveEdit& edit, const KvCharInfoValues& v, KvCharInfoRecord& record);

// The reference side-bearing lists: pairs, one "a,b" line each. Reading skips empty
// and malformed lines and removes blanks; a missing file is an empty list, and so is
// one longer than kMaxSideBearingListBytes (a line for each of a font's glyphs takes
// far less), which is not read.
inline constexpr qint64 kMaxSideBearingListBytes = 16 << 20;
std::vector<std::pair<int, int>> LoadSideBearingList(const QString& path);
// Writes the pairs (creating the folder); false, with the file error shown, when the
// file cannot be written.
bool SaveSideBearingList(const QString& path, const std::vector<std::pair<int, int>>& pairs);
// The per-user file of a relative name ("Data/LRSide.csv").
QString SideBearingListPath(const QString& relativeName);

class CAddSideBearingDlg final : public KvCheckedDialog {
    Q_OBJECT
public:
    CAddSideBearingDlg(const QString& first, const QString& second, QWidget* parent = nullptr);
    std::pair<int, int> Pair() const { return m_pair; }

protected:
    bool Validate() override;

private:
    QLineEdit* m_pFirst;
    QLineEdit* m_pSecond;
    std::pair<int, int> m_pair{0, 0};
};

class CRefSideBearingDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 243;
    CRefSideBearingDlg(const QString& relativeName, const QString& first, const QString& second,
                       QWidget* parent = nullptr);
    std::optional<std::pair<int, int>> Chosen() const { return m_chosen; }
    QListWidget* List() const { return m_pList; }
    void AddPair(std::pair<int, int> pair);
    void DeleteSelected();
    void accept() override;

    // How the add dialog is shown (tests replace it).
    std::function<int(CAddSideBearingDlg&)> m_showAdd = [](CAddSideBearingDlg& d) { return d.exec(); };

private:
    QString m_path;
    QString m_first;
    QString m_second;
    QListWidget* m_pList;
    bool m_bChanged = false;
    std::optional<std::pair<int, int>> m_chosen;
};

class CSetCharInfoSheet final : public CCBPropertySheet {
    Q_OBJECT
public:
    CSetCharInfoSheet(const KvCharInfoValues& values, bool withVerticalPage, bool vertCenterIsHalfWidth,
                      QWidget* parent = nullptr);
    const KvCharInfoValues& Values() const { return m_values; }
    bool ValidateActivePage();
    void accept() override;
    // The reference dialog is shown through this (tests replace it).
    std::function<int(CRefSideBearingDlg&)> m_showReference = [](CRefSideBearingDlg& d) { return d.exec(); };

signals:
    void applyRequested();

private:
    QWidget* MakeHorizontalPage();
    QWidget* MakeVerticalPage();
    // A field of a page with its label; with spin buttons named spinId (stepping within
    // lower..30000) unless spinId is 0.
    QLineEdit* Field(QWidget* page, int id, const char* label, class QFormLayout* form, int spinId,
                     int lower = -30000);
    void SetFieldReadOnly(int id, bool readOnly);
    void Refresh();
    void ApplyModes();
    void OnEdited(int id, const QString& text);
    void OnReference(bool vertical);
    void MarkModified();

    KvCharInfoValues m_values;
    bool m_bHalfWidth;
    bool m_bRefreshing = false;
    int m_lastPage = 0;
    int m_lsbForCentre = 0;
    std::map<int, QLineEdit*> m_hFields;
    std::map<int, QLineEdit*> m_vFields;
    std::map<int, class CFloatSpinButtonCtrl*> m_spins;   // by the id of the field they step
    QCheckBox* m_pHBySideBearing = nullptr;
    QCheckBox* m_pMoveCentre = nullptr;
    QCheckBox* m_pVBySideBearing = nullptr;
    QPushButton* m_pHReference = nullptr;
    QPushButton* m_pVReference = nullptr;
};

// 設定 > 文字情報: nothing without an active edit window or in gaiji mode. 適用 and
// OK call apply (the caller posts it to the main frame).
struct KvCharInfoMemory {
    bool verticalPageRemoved = false;
    KvCharInfoRecord record;
    KvCharInfoValues pending;
};
void RunCharInfoCommand(CKanvelDoc& doc, KvCharInfoMemory& memory, bool eudcMode, const std::function<void()>& apply,
                        QWidget* parent);
