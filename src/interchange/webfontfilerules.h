#pragma once
// The rules of the web-font export's file dialog that need no widget: the base path
// a chosen name stands for, the Unicode value typed as hexadecimal, the name the
// dialog proposes, the check boxes kept in the settings, and the checks made before
// the dialog closes.

#include <QString>

#include <cstdint>

// The five outputs the dialog offers (the SVG box makes the .svg; the command never
// asks for .svgz).
struct WebFontDialogFlags {
    bool woff = false;
    bool eot = false;
    bool svg = false;
    bool trueType = false;
    bool sampleHtml = false;
};

// The settings section and the messages of the dialog.
inline const QString kWebFontDialogSection = QStringLiteral("WebFontFileDialog");
inline const QString kMsgNoWebFontChosen = QStringLiteral(
    "作成するWebフォントが1種類も選択されていません。どれか1種類はチェックを入れてください。");
inline const QString kMsgWebFontOverwrite = QStringLiteral("書き込みファイルは既に存在します。\n上書きしますか?");

// The folder and name of the chosen path without its extension, the extension kept
// unless it is empty or one of ".woff", ".eot", ".svg", ".svgz", ".ttf", ".htm" and
// ".html" (any case): the path the export adds its extensions to.
[[nodiscard]] QString WebFontBasePath(const QString& chosenPath);

// The text of the Unicode box read as the C library reads a hexadecimal long:
// blanks first, a sign, an optional "0x", then hexadecimal digits up to the first
// other character; 0 when no digit comes. A value past the long's range becomes its
// limit; the result keeps the low 32 bits.
[[nodiscard]] uint32_t ParseHexCodeText(const QString& text);

// The file name proposed: "EUDC" in end-user-defined-character mode, else the
// PostScript name, with the characters a file name cannot hold as "_", without
// blanks, followed by "_" and the code in lowercase hexadecimal.
[[nodiscard]] QString WebFontDefaultFileName(bool eudcMode, const QString& postScriptName, uint32_t code);

// The check boxes as the settings keep them (each 1 when missing), and back.
[[nodiscard]] WebFontDialogFlags LoadWebFontDialogFlags();
void SaveWebFontDialogFlags(const WebFontDialogFlags& flags);

// The checks before the dialog closes, in order: at least one of WOFF, EOT, SVG
// and TrueType chosen; when a chosen file exists already, the question whether to
// overwrite (asked once); a Unicode value a font can map. A refusal or a "No" is
// shown through the host and gives false (the dialog stays open); true sets code.
bool ValidateWebFontChoice(const WebFontDialogFlags& flags, const QString& chosenPath, const QString& codeText,
                           uint32_t& code);
