#pragma once
// The character table's settings in the store: section "CharTableWnd" for its values
// and "ChrTblWindow" for the window placement. Values outside their ranges (the store
// is a file users can edit) fall back to their defaults when read.

#include "chartable/chartablelayout.h"
#include "framework/canvas.h"
#include "framework/windowplacement.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

struct KvCharTableSettings {
    static inline const QString kSection = QStringLiteral("CharTableWnd");
    static inline const QString kPlacementSection = QStringLiteral("ChrTblWindow");

    // Glyph and sample font sizes in points, as the settings dialog allows them.
    static constexpr int kMinFontSize = 12;
    static constexpr int kMaxFontSize = 512;

    int nFontSize = 24;
    int nSampleSize = 16;
    int nWidthType = 0;               // 0 square, 1 one and a half, 2 double width
    bool bSameFrameSampleGlyph = false;
    bool bDispOnlyCreatedChar = false;
    bool bDispCode = true;
    bool bSGClick = false;
    bool bViewWhenScrool = false;
    bool bTopMost = false;
    int nCodeKind = kTableCodeShiftJIS;
    KvColorRef colorChar = 0x000000;
    KvColorRef colorBack = 0;         // the palette's button colour unless stored
    KvColorRef colorOpenBack = 0xFFFFFF;
    KvColorRef colorSampleOther = 0x000000;
    KvColorRef colorSample = 0xFFFFFF;
    KvColorRef colorOpenSample = 0xFFC0FF;
    KvColorRef colorIVSMark = 0x808000;
    bool bHidesOnDeactivate = false;
    QString sampleFontName;           // Japanese or English by font kind
    int nXScrollPos = 0;
    int nYScrollPos = 0;
    bool bListMode = false;
    // Read at window creation.
    bool bDrawTextFileChar = false;
    QString textFileName;
    bool bDispVert = false;
    bool bCharBack = false;
    bool bAnotherWnd = false;

    // Reads every value for a font of the kind (the scroll keys of its area, the
    // sample font of its kind); defaultBack is the colour of the window background
    // when none is stored; isInstalledFamily tells whether a stored Japanese sample
    // font is still installed.
    void Load(int32_t fontKind, KvColorRef defaultBack, bool (*isInstalledFamily)(const QString&) = nullptr);
    // What closing stores: placement aside, the scroll positions (grid mode only), the
    // code kind, the vertical-forms flag (0 unless font kind 0), the text-file flag and
    // the two check boxes (the sample box not for symbol fonts).
    void SaveOnClose(int32_t fontKind) const;
};

// The table window's placement, in its own section.
std::optional<KvWindowPlacement> ReadCharTablePlacement();
void WriteCharTablePlacement(const KvWindowPlacement& placement);
