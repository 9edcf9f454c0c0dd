#pragma once
// The character table in the program: one table per instance, made on demand for the
// font document and tied to its outline edit windows (a chosen character opens in
// one, the M key follows the active one, the open glyphs are marked).

class CCharTableWnd;
class CKanvelDoc;
class KvDocManager;
class KvFontDocument;
class QMdiArea;
class QWidget;

// The instance's table, or null.
CCharTableWnd* CurrentCharTable();
// Shows the table of the document (made when there is none; restored when it is
// minimised) and brings it forward. mainWindow is the window that character opening
// raises, area the MDI area of the outline windows.
CCharTableWnd* ShowCharTableWnd(KvFontDocument& document, QWidget* mainWindow, QMdiArea* area);
// View > 文字一覧: closes an open table, else shows it.
void ToggleCharTableWnd(KvFontDocument& document, QWidget* mainWindow, QMdiArea* area);
// Closes the table when it shows that document (the document goes away).
void CloseCharTableOf(const CKanvelDoc* doc);
// Ties a table to the document's windows (ShowCharTableWnd does it).
void ConnectCharTable(CCharTableWnd& table, KvFontDocument& document, QWidget* mainWindow, QMdiArea* area);
// The open font document of the templates that holds doc, or null.
KvFontDocument* FindFontDocument(const KvDocManager& manager, const CKanvelDoc* doc);
