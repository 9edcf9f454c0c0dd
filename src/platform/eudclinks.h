#pragma once
// The installed TrueType fonts as the desktop's font list keeps them, and the
// end-user-defined-character (EUDC, gaiji) links.
//
// Installed fonts come from the font configuration: one entry per TrueType file
// (PostScript-flavoured OpenType fonts and collections of them are left out), named
// by its family, a collection by its members' families joined with " & ".
//
// Links are kept in the settings store, section "EUDC\932": one string value per
// link, named by the typeface, holding the gaiji file's path ("SystemDefaultEUDCFont"
// names the file every typeface falls back on). They take effect on the desktop
// through one font-configuration fragment the program owns in the user's
// configuration folder: every linked file is made visible alone (through a link of
// its own in a folder the program owns) under a family of its own, and a request
// for a linked typeface falls back on that family first and then on the family of
// the file linked for all typefaces, which every other request falls back on too.
// Those families are fallbacks only: whenever an installed font covers the language
// asked for, the configuration answers a family or a generic name ("sans-serif")
// with the font it answers without links.
// The fragment is replaced whole at every change and the font cache of that folder
// is refreshed in the background.

#include "platform/fontresources.h"
#include "platform/installedfonts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The link name of the gaiji file used by every typeface.
inline const QString kSystemDefaultEudcFace = QStringLiteral("SystemDefaultEUDCFont");
// The settings-store section of the links (the registry key's layout).
inline const QString kEudcLinkSection = QStringLiteral("EUDC\\932");

// The installed TrueType fonts, one per file, in the configuration's order.
[[nodiscard]] std::vector<CInstalledFont> ListInstalledTrueTypeFonts();
// The file of an installed face: the first entry whose name, or one of the names it
// joins with " & ", equals the face exactly; then the same with the entries' names in
// their Japanese form. Empty when none matches.
[[nodiscard]] QString GetFontFilePath(const QString& face);

// The folder new gaiji files and bare stored file names are relative to (the user's
// font folder), no trailing '/'; empty when it cannot be told.
[[nodiscard]] QString EudcFontsFolder();
// The default gaiji file: "EUDC.TTE" in the per-user data folder; empty when that
// folder is unknown.
[[nodiscard]] QString DefaultEudcFilePath();

// A stored link's path as a full path: an absolute one stays, anything else is taken
// relative to the fonts folder.
[[nodiscard]] QString ResolveStoredEudcPath(const QString& stored);

// Reads every link. FALSE (silently) when the store cannot be read.
bool ReadEudcLinks(std::vector<KvEudcLink>& links);
// What a write of links did.
struct KvEudcWriteResult {
    bool changed = false;   // at least one value was set or deleted
    bool failed = false;    // a value could not be written: the rest were not tried
};
// Writes the entries' links, changing only values whose path differs (an empty path
// removes the link); other links stay. A failure shows message 10154 "レジストリの書き
// 込みに失敗しました。". When something changed, the fragment is rewritten.
KvEudcWriteResult WriteEudcLinks(const std::vector<KvEudcLink>& links);
// The path linked to a face exactly; empty when none.
[[nodiscard]] QString GetEudcFilePath(const QString& face);

// --- The font-configuration fragment -------------------------------------------------

// The fragment the program owns: $XDG_CONFIG_HOME/fontconfig/conf.d/
// "65-kanvel-eudc-links.conf"; empty when the configuration folder is unknown.
[[nodiscard]] QString EudcFragmentPath();
// The folder holding one folder per linked gaiji file, with the link in it:
// "EUDCLinks" in the per-user data folder; empty when that folder is unknown.
[[nodiscard]] QString EudcLinkFolder();
// Where the link to a linked file is in it (whether or not it is made).
[[nodiscard]] QString EudcLinkPathForFile(const QString& path);

// What the fragment is made of: a linked file under its own family, and the family
// names of a linked typeface (every name the font configuration knows for it).
struct KvEudcFragmentLink {
    QStringList faceNames;      // empty for the link to all typefaces
    QString linkPath;           // the file as the font configuration sees it
    QString gaijiFamily;        // the family that file gets
};
// The fragment's text (UTF-8 XML valid under the font configuration's DTD; every
// name and path escaped, names that XML cannot carry left out).
[[nodiscard]] QByteArray BuildEudcFragment(const QString& linkFolder, const std::vector<KvEudcFragmentLink>& links);
// The family a linked file gets, from its full path (stable for one path).
[[nodiscard]] QString EudcFamilyForFile(const QString& path);
// Every family name of the installed fonts that carry the face as one of their
// family names (the face itself first).
[[nodiscard]] QStringList FamilyNamesOfFace(const QString& face);
// The same from a list of the installed font files already made.
[[nodiscard]] QStringList FamilyNamesOfFace(const QString& face, const std::vector<KvInstalledFontFile>& installed);

// Rewrites the link folder and the fragment from the stored links and refreshes the
// cache of the link folder. Only a linked file that is a regular TrueType file (links
// followed, looked at without opening anything that could wait) is made visible; the
// others are left out until a later rewrite finds them usable. FALSE when the folder
// or the fragment could not be written (the old fragment then stays whole).
bool ApplyEudcLinksToFontConfiguration();
// Rewrites the link folder and the fragment when they no longer match the usable
// links (a linked file became a pipe or a device, went away, or came into being).
// TRUE when it rewrote them. The program calls it at its start, before it loads any
// font, so that neither it nor any other program of the user waits on such a file.
bool UpdateEudcLinksIfStale();
// Refreshes the font cache of what changed in the link folder (after a linked file
// was rewritten): each linked file is in a folder of its own, and only the folders of
// files changed since their last refresh are rescanned. Brings the link folder up to
// date first when it is stale.
void RefreshEudcLinkCache();

// How the font cache of a folder is refreshed: by default `fc-cache FOLDER`, with -f
// when force is set (a folder whose files changed behind it); argument list, a missing
// program is ignored. Returns the previous. Refreshes run in the background, one after
// another, on a thread of their own (the refresher installed when one is asked for
// runs there): the calls above return without waiting for them, and the program's
// end waits for those still to run.
using KvEudcCacheRefresher = std::function<void(const QString& folder, bool force)>;
KvEudcCacheRefresher SetEudcCacheRefresher(KvEudcCacheRefresher refresher);
// Waits until every refresh asked for so far has run.
void WaitForEudcCacheRefresh();

// --- The services behind KvFontResources ---------------------------------------------

// The real services: installed fonts and links as above. Display of end-user
// characters cannot be switched off on this desktop, so EnableEudc only brings the
// font configuration up to date when turned on; installed fonts cannot be taken
// out of use (RemoveFontResource is refused, so saving keeps them in place).
class KvSystemFontResources : public KvFontResources {
public:
    std::vector<CInstalledFont> InstalledFonts() override;
    bool MayBeInstalledFontFile(const QString& path) override;
    std::vector<KvEudcLink> EudcLinks() override;
    void EnableEudc(bool enable) override;
    void BroadcastFontChange() override;
};
