#pragma once
// What the gaiji link dialog decides, without its widgets: the link kind, the file
// linked to all fonts, one row per Japanese typeface with its file, the one row
// that received a file not created yet, and the rules that enable OK, Unlink and
// the file choice, refuse files and ask before closing. Messages and questions go
// through the host; the file choice through a function the dialog gives.

#include "platform/fontresources.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class KvLinkGaijiState {
public:
    // The text shown for no link.
    static const QString kNone;

    struct Row {
        QString face;
        QString link;   // kNone for none
    };

    // A save-style file choice: (filter, title, the file proposed) → path, nothing when
    // cancelled.
    using ChooseFile =
        std::function<std::optional<QString>(const QString& filter, const QString& title, const QString& proposed)>;

    // Rows from the faces, each with its first link; the all-fonts file from the
    // link of "SystemDefaultEUDCFont". defaultPath is the default gaiji file.
    KvLinkGaijiState(const QStringList& japaneseFaces, const std::vector<KvEudcLink>& links, QString defaultPath,
                     int linkKind);

    int LinkKind() const { return m_nLinkKind; }
    void SetLinkKind(int kind);
    const std::vector<Row>& Rows() const { return m_rows; }
    // The shown all-fonts text (kNone for none).
    const QString& AllFontsText() const { return m_strAllFonts; }
    int SelectedRow() const { return m_nSelected; }
    void SelectRow(int row);
    bool Modified() const { return m_bModified; }

    bool OkEnabled() const;
    bool UnlinkEnabled() const;
    bool ChooseEnabled() const;
    bool ListEnabled() const { return m_nLinkKind == 1; }
    // The file the status bar describes (kNone or empty for none).
    QString FocusedFile() const;

    // Button 3: asks for a file and takes it; FALSE when cancelled or refused.
    bool ChooseLinkFile(const ChooseFile& choose);
    // Button 4.
    void Unlink();
    // A double click on a row: TRUE when it should act as OK (the row has a link);
    // else the file choice ran.
    bool DoubleClickRow(int row, const ChooseFile& choose);
    // OK: TRUE when the dialog may close; the results below are then set.
    bool Ok(const ChooseFile& choose);

    // After OK.
    QString AllFontsPath() const { return m_strResultAllFonts; }
    QString ChosenFace() const { return m_strChosenFace; }
    QString ChosenPath() const { return m_strChosenPath; }
    const std::vector<KvEudcLink>& ResultTable() const { return m_result; }

    // The refusal text for a chosen path (empty: accepted): system folders, the
    // default file while it is missing, the user's font folder itself, anything at the
    // path that is no regular file (a folder, a pipe, a socket, a device, a link to
    // nothing), an existing file that is no TrueType font.
    QString RefusalOf(const QString& path) const;
    // The file the file choice proposes: the current link's file (the selected row's,
    // or the one for all fonts) while its folder is there, unless it is the missing
    // default file; otherwise NewFileProposal().
    QString ProposedFile() const;
    // A new gaiji file's place: the default gaiji file's name in the user's font
    // folder (the home folder when something else stands where that folder belongs).
    QString NewFileProposal() const;
    // The path a chosen name stands for: made absolute and clean, with ".tte" added to
    // a name without an extension (a folder keeps its name, to be refused).
    static QString WithGaijiExtension(const QString& chosen);
    // The folders gaiji files may not be made in.
    static QStringList SystemFolders();

private:
    bool IsDefault(const QString& path) const;
    // Asks for a file with the proposal; the path taken, or nothing when cancelled or
    // refused (the refusal told). otherName: the text for the default file itself,
    // instead of the refusal of the missing default file.
    std::optional<QString> AskForFile(const ChooseFile& choose, const QString& filter, const QString& title,
                                      const QString& proposed, bool otherName) const;
    void DropPendingOnOtherRow(int keepRow);
    const QString& CurrentLink() const;

    int m_nLinkKind = 0;
    std::vector<Row> m_rows;
    std::vector<QString> m_initialLinks;
    QString m_strAllFonts;
    QString m_strInitialAllFonts;
    QString m_strDefaultPath;
    int m_nSelected = -1;
    int m_nPendingRow = -1;
    bool m_bModified = false;
    QString m_strResultAllFonts;
    QString m_strChosenFace;
    QString m_strChosenPath;
    std::vector<KvEudcLink> m_result;
};
