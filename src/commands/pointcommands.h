#pragma once
// The point and contour commands of the Edit menu and the point popup: conversion
// between on-curve and off-curve points, reversal, removal of duplicate points and of
// overlaps, winding repair, the Y maximum points, a control point added by
// coordinates or in the middle of a segment, a point's coordinates typed in, and a
// point made its contour's start.
//
// Each command acts on the active edit window (KvActiveEdit) and ends as every edit
// does (FinishEdit): one undo step, only when the outline changed. The popup commands
// act on the point the popup was opened over (the view's target point). The outline
// operations are the plain functions of document/pointedits.h.

#include "commands/doccommands.h"
#include "commands/pointdialogs.h"

#include <QString>

#include <functional>

// The questions the commands ask: the values of the add-point dialog (false:
// cancelled); a point's new coordinates (false: cancelled).
using KvAskAddPoint = std::function<bool(KvAddPointValues&)>;
using KvAskCoordinates = std::function<bool(int& x, int& y)>;
// The program's dialogs, over the active window.
bool AskAddPointByDialog(KvAddPointValues& values);
bool AskCoordinatesByDialog(int& x, int& y);

// What overlap removal says when it refuses an outline with more crossings than it
// takes on (the outline stays as it was).
inline const QString kOverlapTooComplexText
    = QStringLiteral("輪郭どうしの交差が多すぎるため（%1か所を超えています）、オーバーラップ輪郭を削除できません。");
// What it says when the outline it made would not fill the area the glyph fills (its
// own check refuses it, and the outline stays as it was).
inline const QString kOverlapRefusedText
    = QStringLiteral("輪郭の重なりを正しく解くことができなかったため、オーバーラップ輪郭を削除できません。輪郭は元のままです。");

void OnEditToOnCurve(KvActiveEdit& edit);
void OnEditToOffCurve(KvActiveEdit& edit);
void OnConvertToOnCurve(KvActiveEdit& edit, int target);
void OnConvertToOffCurve(KvActiveEdit& edit, int target);
void OnEditReverse(KvActiveEdit& edit);
void OnEditDeleteDuplicatePoints(KvActiveEdit& edit);
void OnEditDeleteOverlap(KvActiveEdit& edit);
// The removal of OnEditDeleteOverlap without its messages: the outline is replaced
// (one undo step) only when it changed; the result of RemoveOverlappingContours.
int DeleteOverlapOf(KvActiveEdit& edit);
void OnEditFixWinding(KvActiveEdit& edit);
void OnEditAddYMaximum(KvActiveEdit& edit);
void OnEditAddPoint(KvActiveEdit& edit, const KvAskAddPoint& ask);
void OnPopupAddPoint(KvActiveEdit& edit, int target, bool onCurve);
void OnNumericInput(KvActiveEdit& edit, int target, const KvAskCoordinates& ask);
void OnPopupMakeContourStart(KvActiveEdit& edit, int target);

bool CanEditConvertPoints(KvActiveEdit& edit);   // any point selected
bool CanEditWholeContours(KvActiveEdit& edit);   // a fully selected contour
bool CanEditDeleteOverlap(KvActiveEdit& edit);
bool CanEditFixWinding(KvActiveEdit& edit);
bool CanEditAddYMaximum(KvActiveEdit& edit);
bool CanEditAddPoint(KvActiveEdit& edit);

// The commands bound to their ids, on the edit window the provider names when asked.
class KvPointCommands final : public KvCommandMap {
public:
    using EditProvider = std::function<std::unique_ptr<KvActiveEdit>()>;
    explicit KvPointCommands(EditProvider provider, KvAskAddPoint askAddPoint = AskAddPointByDialog,
                             KvAskCoordinates askCoordinates = AskCoordinatesByDialog);

private:
    void Bind(int id, std::function<void(KvActiveEdit&)> command, std::function<bool(KvActiveEdit&)> enabled);
    EditProvider m_provider;
    KvAskAddPoint m_askAddPoint;
    KvAskCoordinates m_askCoordinates;
};
