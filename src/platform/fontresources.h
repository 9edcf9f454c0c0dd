#pragma once
// The fonts installed on the desktop as the system's font list keeps them, and the
// end-user-defined-character (EUDC) links: what is listed, taken out of use while its
// file is rewritten, and put back. The user interface installs the real services;
// without them (tests, batch work, developer tools) no font is installed or linked
// and nothing is changed.

#include <QString>

#include <vector>

// One installed font as the system's font list records it.
struct CInstalledFont {
    QString m_strFaceName;   // the typeface (family) name
    QString m_strFullPath;   // full path of the font file
    QString m_strFileName;   // the file name as the system's font list stores it
};

// One end-user-defined-character link: the typeface it belongs to and its font file.
struct KvEudcLink {
    QString m_strTypeface;     // "SystemDefaultEUDCFont" for the link that serves every typeface
    QString m_strFilePath;
};

class KvFontResources {
public:
    virtual ~KvFontResources() = default;

    virtual std::vector<CInstalledFont> InstalledFonts() { return {}; }
    // False only when the file cannot be among InstalledFonts() but through a link
    // from a font folder to a file outside them (a quick test; the list is long).
    virtual bool MayBeInstalledFontFile(const QString& path) { (void)path; return true; }
    virtual std::vector<KvEudcLink> EudcLinks() { return {}; }
    // Turns the display of end-user-defined characters off (while their font file is
    // rewritten) and on again.
    virtual void EnableEudc(bool enable) { (void)enable; }
    // Takes an installed font out of use, and back into use, by the file name the
    // installed-font list stores; true when done.
    virtual bool RemoveFontResource(const QString& fileName) { (void)fileName; return false; }
    virtual bool AddFontResource(const QString& fileName) { (void)fileName; return false; }
    // Tells every window that the installed fonts changed.
    virtual void BroadcastFontChange() {}
};

// The services in use: the installed ones, else ones with the defaults above.
KvFontResources& CurrentFontResources();
// Installs services (nullptr restores the defaults); returns the previous ones.
KvFontResources* SetFontResources(KvFontResources* resources);
