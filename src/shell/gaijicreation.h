#pragma once
// The command "外字の作成" (also the "/Gaiji" switch) and opening the gaiji file linked
// to a typeface.

#include "platform/fontresources.h"

#include <QString>

#include <vector>

class CMainFrame;
class KvLinkGaijiState;

// What the link dialog's result comes to once carried out.
struct KvGaijiOutcome {
    QString openPath;          // the file to open in gaiji mode; empty: nothing opens
    QString typeface;          // "Windows標準" for the link to all fonts
    QString faceName;          // the face drawn beside the gaiji glyphs
    bool created = false;      // the file was made from the template just now
    bool createFailed = false; // it could not be: message 10156 shown, no link written
    bool linksChanged = false;
    bool defaultMissing = false;   // the default file was chosen but does not exist
};

// Carries out a confirmed link dialog: creates the chosen file when missing (from
// the gaiji template of the em index), then writes the links (the rows, and the
// all-fonts file under "SystemDefaultEUDCFont"). fallbackFace is the face drawn
// beside the glyphs of the all-fonts file.
KvGaijiOutcome CarryOutGaijiLinks(const KvLinkGaijiState& dialog, int emIndex, const QString& fallbackFace);

// The command: a second instance when a font is open; else the link dialog, the
// links, the file, and the file opened in gaiji mode.
void RunFileCreateGaiji(CMainFrame& frame);

// Opens the gaiji file linked to a face: 0 opened, 1 the face has no link (only
// links of installed Japanese typefaces and the all-fonts link count), 2 no face.
int OpenEudc(CMainFrame& frame, const QString& face);
