#pragma once
// The environment every test runs in: HOME and the XDG folders point at a fresh
// temporary folder made for this test process, so no test touches the real home.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testenv {

// Creates the temporary home and points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_CACHE_HOME, XDG_STATE_HOME and XDG_RUNTIME_DIR into it. Called by the test main
// before anything else.
void IsolateHome();
// Points FONTCONFIG_FILE at a configuration of the test process's own that shows
// Qt and fontconfig only the font files scripts/setup.sh installs (the ones the
// tests open, and those that stand in for the program's Windows faces), with fixed
// generic families and rendering settings, so that what a test draws does not
// depend on which other fonts the machine has. The system's font caches still
// serve: the folders are the system's, the other files are refused. Called by the
// test main before the application object is made; the programs a test starts
// inherit it.
void IsolateFonts();
// The text of that configuration with other rules for the generic families in place
// of the tests' own (which bind them strongly to the Japanese faces).
QByteArray FontConfiguration(const QString& genericRules);
// The font files the tests' configuration shows (those present on this machine).
QStringList TestFontFiles();
// Empties the temporary home's configuration folder (the settings store and the
// program's ini file live there), so that each test starts from the program's
// defaults whatever the tests before it in the same process stored. The test main
// calls it as each test starts.
void ResetSettings();
// Removes the temporary home.
void RemoveHome();

QString HomeDir();
// The source tree and the build tree (tests find data files and built plug-ins there).
QString SourceDir();
QString BinaryDir();
// A new empty folder under the temporary home.
QString MakeTempDir(const QString& prefix = QStringLiteral("t"));

// The step of a test that puts every glyph of a real font through the same code:
// every glyph in the ordinary build, every fifth under AddressSanitizer, where each
// costs about ten times as much. The sanitizers look for memory faults on the code's
// paths, which a fifth of a large font's glyphs walk as well; the ordinary build
// checks every glyph's result.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr unsigned kRealFontGlyphStep = 5;
#else
inline constexpr unsigned kRealFontGlyphStep = 1;
#endif
// The same step for a test that puts many cases of one kind through the same code
// (random outlines, paths and tangles; every input of a tool with every stand-in for
// a file): every case in the ordinary build, a sample under AddressSanitizer, every
// fifth case or each input with one stand-in in turn; where one case's size is what
// costs (a contour of thousands of curves), its size divided by the step.
inline constexpr unsigned kCaseSampleStep = kRealFontGlyphStep;

} // namespace testenv
