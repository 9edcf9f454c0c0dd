// The web-font file dialog's rules, without the dialog.

#include "interchange/webfontfilerules.h"

#include "interchange/webfontexport.h"
#include "platform/host.h"
#include "platform/settingsstore.h"
#include "platform/textfunctions.h"

#include <QFileInfo>

#include <climits>

namespace {

// Turns the dialog's raw entries into values the export can use, and keeps the check boxes in the
// settings. ValidateWebFontChoice brings the parts together: it tests the flags, derives the base
// path with WebFontBasePath, looks for existing files there and parses the code with
// ParseHexCodeText. Loading and saving share the value names below, so changing one loses the
// choice already stored under it.
const QString kValueWoff = QStringLiteral("WOFF");
const QString kValueEot = QStringLiteral("EOT");
const QString kValueSvg = QStringLiteral("SVG");
const QString kValueTrueType = QStringLiteral("TrueType");
const QString kValueSampleHtml = QStringLiteral("SampleHTML");

bool ReadFlag(const QString& name)
{
    // Starts at 1 so that a setting not stored yet shows as a checked box.
    uint32_t value = 1;
    RegReadDWORD(kWebFontDialogSection, name, value);
    return value != 0;
}

// Gives -1 for anything but ASCII hexadecimal digits, so a full-width digit ends the number.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

QString WebFontBasePath(const QString& chosenPath)
{
    // Without a slash the index is -1, which makes the folder empty and the name the whole path.
    // The dot is then sought in the name alone, so one in a folder name is not taken for an
    // extension.
    const qsizetype slash = chosenPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = chosenPath.left(slash + 1);
    const QString name = chosenPath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return chosenPath;
    const QString extension = name.mid(dot);
    static const QString kOwn[] = {QStringLiteral(".woff"), QStringLiteral(".eot"), QStringLiteral(".svg"),
                                   QStringLiteral(".svgz"), QStringLiteral(".ttf"), QStringLiteral(".htm"),
                                   QStringLiteral(".html")};
    // Only the export's own extensions are cut: "a.min.WOFF" becomes "a.min", while "a.min" stays
    // whole because ".min" is not in the list.
    for (const QString& own : kOwn) {
        if (extension.compare(own, Qt::CaseInsensitive) == 0)
            return folder + name.left(dot);
    }
    return chosenPath;
}

uint32_t ParseHexCodeText(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The prefix is skipped only when a hexadecimal digit follows it. Otherwise the "0" is read as
    // the number and the "x" ends it, giving 0.
    if (i + 2 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') && HexDigit(text[i + 2]) >= 0)
        i += 2;
    // A long of 64 bits: digits past its range leave it at the limit.
    unsigned long long value = 0;
    bool overflow = false;
    bool any = false;
    for (; i < n && HexDigit(text[i]) >= 0; ++i) {
        any = true;
        // Tested before multiplying, since a larger value would wrap in 64 bits. The remaining
        // digits are still consumed, and the result becomes the limit.
        if (value > (ULLONG_MAX >> 4)) {
            overflow = true;
            continue;
        }
        value = value * 16 + unsigned(HexDigit(text[i]));
        if (value > (unsigned long long)(LLONG_MAX) + (negative ? 1 : 0))
            overflow = true;
    }
    if (!any)
        return 0;
    long long result;
    if (overflow)
        result = negative ? LLONG_MIN : LLONG_MAX;
    else
        result = negative ? -(long long)(value) : (long long)(value);
    // Past the long's range the low half is FFFFFFFF for a positive number and 0 for a negative
    // one, and IsExportableUnicode refuses both.
    return uint32_t(uint64_t(result));
}

QString WebFontDefaultFileName(bool eudcMode, const QString& postScriptName, uint32_t code)
{
    // In end-user-defined-character mode, code 0xE000 gives "EUDC_e000". No extension is added, as
    // the export appends its own.
    QString name = eudcMode ? QStringLiteral("EUDC") : postScriptName;
    ReplaceInvalidFileNameChars(name, QLatin1Char('_'));
    name.remove(QLatin1Char(' '));
    return name + QStringLiteral("_") + QString::number(code, 16);
}

WebFontDialogFlags LoadWebFontDialogFlags()
{
    WebFontDialogFlags f;
    f.woff = ReadFlag(kValueWoff);
    f.eot = ReadFlag(kValueEot);
    f.svg = ReadFlag(kValueSvg);
    f.trueType = ReadFlag(kValueTrueType);
    f.sampleHtml = ReadFlag(kValueSampleHtml);
    return f;
}

void SaveWebFontDialogFlags(const WebFontDialogFlags& flags)
{
    RegWriteDWORD(kWebFontDialogSection, kValueWoff, flags.woff ? 1 : 0);
    RegWriteDWORD(kWebFontDialogSection, kValueEot, flags.eot ? 1 : 0);
    RegWriteDWORD(kWebFontDialogSection, kValueSvg, flags.svg ? 1 : 0);
    RegWriteDWORD(kWebFontDialogSection, kValueTrueType, flags.trueType ? 1 : 0);
    RegWriteDWORD(kWebFontDialogSection, kValueSampleHtml, flags.sampleHtml ? 1 : 0);
}

bool ValidateWebFontChoice(const WebFontDialogFlags& flags, const QString& chosenPath, const QString& codeText,
                           uint32_t& code)
{
    KvHost& host = CurrentHost();
    // The sample page alone is not enough, because it only uses the font files written beside it.
    if (!flags.woff && !flags.eot && !flags.svg && !flags.trueType) {
        host.MessageBox(kMsgNoWebFontChosen, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return false;
    }
    const QString base = WebFontBasePath(chosenPath);
    // These must match the names ExportOneCharWebFont writes, or a file could be replaced without
    // the question. ".svgz" is absent because the command never asks for it.
    const std::pair<bool, const char*> outputs[] = {{flags.woff, ".woff"},
                                                    {flags.eot, ".eot"},
                                                    {flags.svg, ".svg"},
                                                    {flags.trueType, ".ttf"},
                                                    {flags.sampleHtml, ".html"}};
    bool exists = false;
    for (const auto& [chosen, extension] : outputs)
        exists = exists || (chosen && QFileInfo::exists(base + QLatin1String(extension)));
    if (exists
        && host.MessageBox(kMsgWebFontOverwrite, KvHost::Buttons::YesNo, KvHost::Icon::Question) != KvHost::IdYes)
        return false;
    // Parsed after the question, so a bad code is reported even when the user has agreed to
    // overwrite; nothing has been written by then.
    const uint32_t value = ParseHexCodeText(codeText);
    if (!IsExportableUnicode(value)) {
        host.MessageBox(kMsgBadUnicode, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return false;
    }
    // Set only when every check has passed; a false return leaves the caller's variable as it was.
    code = value;
    return true;
}
