#pragma once
// A copy of a font under a family name of its own (every name of the family, the
// full name, the unique and the PostScript name), written by fontTools from Debian's
// python3: a font the tests' font configuration knows under no other name, which the
// program may install temporarily.

#include <QProcess>
#include <QString>

namespace renamedfont {

inline const QString kPython = QStringLiteral("/usr/bin/python3");

// False when fontTools could not read or write the font.
inline bool WriteRenamedCopy(const QString& from, const QString& to, const QString& family)
{
    const QString script = QStringLiteral(
        "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
        "for r in f['name'].names:\n    if r.nameID in (1, 3, 4, 6, 16, 17, 18, 21, 22):\n"
        "        r.string = sys.argv[3] if r.nameID != 6 else sys.argv[3].replace(' ', '')\n"
        "f.save(sys.argv[2])\n");
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"), script, from, to, family});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace renamedfont
