// glyphtool minimize FONT OUT
//
// FONT reduced as the "cmapテーブルを最小化したフォントの作成" command reduces it: only
// the characters with outlines, their variation sequences and vertical forms. OUT is
// written aside and renamed, so an existing OUT stays as it was when the font is
// refused.

#include "glyphtool.h"

#include "document/kanveldoc.h"
#include "platform/exceptions.h"

#include <cstdio>

int RunMinimize(const QStringList& args)
{
    if (args.size() != 2)
        return VerbUsage("minimize FONT OUT");
    const std::unique_ptr<CKanvelDoc> doc = OpenToolFont(args[0]);
    if (!doc)
        return 1;
    try {
        // Refusals are printed by the default host.
        const std::optional<std::vector<uint8_t>> font = doc->BuildMinimizedCmapFont();
        if (!font)
            return 1;
        if (!WriteToolFile(args[1], QByteArrayView(font->data(), qsizetype(font->size()))))
            return 1;
    } catch (const KvException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
