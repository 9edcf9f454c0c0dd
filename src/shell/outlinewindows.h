#pragma once
// The outline edit windows of the font documents: opening a character in one (or
// activating the one that shows it), the first window of a font just opened, and the
// message to and from other instances about the character shown.

#include "platform/windowsystem.h"
#include "shell/charopen.h"

#include <vector>

class CChildFrame;
class KvDocTemplate;
class KvFontDocument;
class QMdiArea;
struct KvInstanceMessage;

// Makes the template show every font it opens in an outline frame of the area (the
// document's editing state 0, its first character).
void InstallOutlineFrameFactory(KvDocTemplate& fontTemplate, QMdiArea* area);
// The area new outline frames go into.
void SetOutlineMdiArea(QMdiArea* area);

// The outline frames of a document, in the order the document lists its views.
std::vector<CChildFrame*> OutlineFramesOf(KvFontDocument& document);

// Shows the character: the frame that shows its glyph already is activated and
// relabelled (even when a new window is asked for); else the character gets an
// editing state and is shown in a new frame (newWindow) or in `frame` (the active
// outline frame of the document when null). False when the font has no glyph for it
// or it cannot be read.
bool OpenCharInEditor(KvFontDocument& document, bool newWindow, KvCharRequest request, CChildFrame* frame = nullptr);

// The instances that are told which character is shown (chosen by the user).
std::vector<KvWindowHandle>& CharSyncPeers();
// Sends the character-shown message to every chosen peer, in list order.
void NotifyCharShown(const KvCharRequest& request, bool newWindow);
// Whether a message from another instance is a well-formed character-shown message.
bool IsCharShownMessage(const KvInstanceMessage& message);
// Opens the character of a character-shown message in the document; false for a
// malformed message (nothing is opened).
bool HandleCharShownMessage(KvFontDocument* document, const KvInstanceMessage& message);
