#pragma once
// The outline edit windows of the font documents: opening a character in one (or
// activating the one that shows it), the first window of a font just opened, and the
// message to and from other instances about the character shown.

#include "platform/windowsystem.h"
#include "shell/charopen.h"

#include <Qt>

#include <vector>

class CChildFrame;
class CKanvelDoc;
class CKanvelView;
class CMainFrame;
class KvDocTemplate;
class KvDocument;
class QWidget;
class KvFontDocument;
class QMdiArea;
class QMdiSubWindow;
struct KvInstanceMessage;

// Makes the template show every font it opens in an outline frame of the area (the
// document's editing state 0, its first character).
void InstallOutlineFrameFactory(KvDocTemplate& fontTemplate, QMdiArea* area);
// The area new outline frames go into.
void SetOutlineMdiArea(QMdiArea* area);

// The outline frames of a document, in the order the document lists its views.
std::vector<CChildFrame*> OutlineFramesOf(KvFontDocument& document);

// A font document lives as long as a window shows it. Closes the document with every
// window that shows it (its outline windows and the embedded-bitmap windows on its
// font), the windows first, without asking: the caller has asked about unsaved edits.
void CloseFontDocument(KvFontDocument& document);
// Brings the window of an open document forward (the window of its font that was
// active last, restored when minimised) with the main window: what opening a file
// that is open already does.
void ActivateDocumentWindow(KvDocument& document);

// The child frame the command chain holds (the main frame's active child) when it is
// an outline frame, and its edit view; nullptr when there is none. With a document,
// only a frame of that document.
CChildFrame* ActiveOutlineFrame();
CChildFrame* ActiveOutlineFrameOf(const KvFontDocument& document);
CKanvelView* ActiveOutlineView();

// The codes of the characters the document's outline windows show, converted by
// codeType, with their vertical flags (see the document-level form).
void GetOpenViewCodes(KvFontDocument& document, std::vector<uint32_t>& codes, std::vector<uint8_t>& verticalFlags,
                      int32_t codeType);

// Shows the character: the frame that shows its glyph already is activated and
// relabelled (even when a new window is asked for); else the character gets an
// editing state and is shown in a new frame (newWindow) or in `frame` (the active
// outline frame of the document when null). False when the font has no glyph for it
// or it cannot be read.
bool OpenCharInEditor(KvFontDocument& document, bool newWindow, KvCharRequest request, CChildFrame* frame = nullptr);

// The instances that are told which character is shown (chosen by the user).
std::vector<KvWindowHandle>& CharSyncPeers();
// The sibling editor's windows that are told the same (chosen by the user).
std::vector<KvWindowHandle>& CharSyncSiblingPeers();
// The message that tells a sibling-editor window the character shown; the same
// fields as the character-shown message between instances.
inline constexpr uint32_t kMsgSiblingCharShown = 0x4C9;
// The socket a sibling-editor window listens on (its window handle names it, as an
// instance's does); empty without a runtime folder.
QString SiblingSocketPath(KvWindowHandle window);
// Sends the character-shown message to every chosen peer instance, then the sibling
// message to every chosen sibling-editor window, each group at once within the time
// limit. A peer that does not answer in time is passed over; one that has ended is
// taken off its list. While a peer's message is handled, that peer is not told.
inline constexpr int kCharShownTimeoutMs = 500;
void NotifyCharShown(const KvCharRequest& request, bool newWindow);
// Whether a message from another instance is a well-formed character-shown message.
bool IsCharShownMessage(const KvInstanceMessage& message);
// Opens the character of a character-shown message in the document and passes it on
// to this instance's own peers, except the sender (the window handle of the instance
// that sent it); false for a malformed message (nothing is opened).
bool HandleCharShownMessage(KvFontDocument* document, const KvInstanceMessage& message,
                            KvWindowHandle sender = kNoWindow);

// A tool window of a document that follows the character of the active edit window
// (the glyph preview, the related-characters window).
class KvActiveCharFollower {
public:
    virtual ~KvActiveCharFollower() = default;
    virtual void FollowActiveChar() = 0;
};
// The document's glyph preview window, when it is open, follows the active
// character; the related-characters window likewise.
void UpdatePreviewWnd(CKanvelDoc& doc);
void SyncRelationshipWnd(CKanvelDoc& doc);

// Tabbed display of the child windows. Switching on needs at least two child frames;
// switching to the mode already set does nothing.
void SetTabbedMDI(CMainFrame& frame, bool tabbed);
// Leaves tabbed display when fewer than two child frames remain.
void LeaveTabsIfSingleChild(CMainFrame& frame);
// A child window's state changed from old: the user maximising it shows the windows as
// tabs; minimising or restoring a maximised one leaves them. The display changes once
// the window has finished its own change, not from within it.
void FollowChildWindowState(CMainFrame& frame, QMdiSubWindow& sub, Qt::WindowStates old);
// The same for an event a child frame's filter sees on its shown sub-window: a state
// change of the visible window goes to FollowChildWindowState; other events do nothing.
void FollowChildWindowStateEvent(QMdiSubWindow& sub, QEvent& event);
// Whether a child window shows a size of its own, the one it is restored to: it is
// shown, neither maximised nor minimised, among windows shown as windows. As tabs every
// window fills the area, whatever its state says while the area changes over.
bool ShowsRestoredSize(const QMdiSubWindow& sub);
// Once a child window is gone (called as it goes): tabbed display ends with fewer than
// two frames, and the main window's caption is the program's when no child window is
// left active.
void AfterChildFrameClosed(CMainFrame& frame);
// A child window's own menu keeps only function keys, which act while the focus is in
// that window: Ctrl+F4 closes it (on every desktop), and the keys the toolkit adds
// there for the desktop (Ctrl+W) belong to the frames' commands.
void LeaveLetterKeysToCommands(QMdiSubWindow& sub);
// Closes every child window of the main frame's area except keep's (when at least two
// child frames exist); each goes through its own closing rules.
void CloseOtherChildFrames(CMainFrame& frame, QWidget* keep);
