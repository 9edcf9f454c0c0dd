#pragma once
// The program's command ids, grouped by the menu that carries them. The numbers are
// the program's own resource ids: settings, peers and scripts refer to commands by
// them, so they never change.

namespace kvcmd {

// File
inline constexpr int kFileNew = 57600;              // TrueTypeフォントの新規作成
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFileMruFirst = 57616;         // the recent-file list, six entries
inline constexpr int kFileMruLast = 57621;
inline constexpr int kFileOpenInstalled = 32846;
inline constexpr int kFileGaiji = 32948;            // 外字の作成
inline constexpr int kFileBatchCopy = 32823;        // 一括コピー
inline constexpr int kFileMakeMiddleFont = 33433;   // ２つのフォントから中間フォントを作成
inline constexpr int kFileTempInstall = 33324;
inline constexpr int kFileCheck = 33148;
inline constexpr int kFileImportBitmap = 32825;
inline constexpr int kFileImportCsv = 32838;
inline constexpr int kFileImportEmf = 33107;
inline constexpr int kFileImportSvg = 33298;
inline constexpr int kFileImportFolder = 33432;
inline constexpr int kFileExportCsv = 32837;
inline constexpr int kFileExportSvg = 33299;
inline constexpr int kFileExportWebFont = 33303;
inline constexpr int kFileCharListText = 33293;
inline constexpr int kFileWallpaper = 32928;
inline constexpr int kFileTemplateFont = 33105;
inline constexpr int kQuitAll = 32830;              // 全終了
inline constexpr int kAppExit = 57665;

// Edit
inline constexpr int kEditUndo = 57643;
inline constexpr int kEditRedo = 57644;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditDelete = 32793;
inline constexpr int kEditSelectAll = 57642;
inline constexpr int kEditSelectNone = 32834;
inline constexpr int kEditDeleteContour = 33316;   // every contour holding a selected point (Alt+Delete)
inline constexpr int kPopupDeletePoint = 32808;    // point popup: この点を削除
inline constexpr int kEditToOnCurve = 32926;
inline constexpr int kEditToOffCurve = 32927;
inline constexpr int kEditReverse = 32854;
inline constexpr int kEditRemoveDuplicateOnCurve = 33011;
inline constexpr int kEditRemoveOverlap = 33019;
inline constexpr int kEditFixDirection = 33147;
inline constexpr int kEditAddYExtremes = 33305;
inline constexpr int kEditAddPoints = 1065;
inline constexpr int kEditBolder = 33481;
inline constexpr int kEditThinner = 33482;
inline constexpr int kEditBoldSettings = 33483;

// View
inline constexpr int kViewToolBar = 59392;
inline constexpr int kViewStatusBar = 59393;
inline constexpr int kViewCharTable = 32892;
inline constexpr int kViewScale = 32862;
inline constexpr int kViewGrid = 32894;
inline constexpr int kViewGuides = 32905;
inline constexpr int kViewWallpaper = 32929;
inline constexpr int kViewTemplateFont = 33106;
inline constexpr int kViewPointTable = 32850;
inline constexpr int kViewPoints = 32813;
inline constexpr int kViewPointNumbers = 32817;
inline constexpr int kViewControlLines = 33205;
inline constexpr int kViewDirectionArrows = 33294;
inline constexpr int kViewFilled = 32931;
inline constexpr int kViewBoundingBox = 33410;
inline constexpr int kViewZoomIn = 33001;
inline constexpr int kViewZoomOut = 33002;
inline constexpr int kViewZoomStepIn = 33282;
inline constexpr int kViewZoomStepOut = 33284;
inline constexpr int kViewFitWindow = 33027;
inline constexpr int kViewNextSame = 32863;
inline constexpr int kViewNextNew = 33157;
inline constexpr int kViewPrevSame = 32864;
inline constexpr int kViewPrevNew = 33156;
inline constexpr int kViewOtherSame = 32865;
inline constexpr int kViewOtherNew = 33155;
inline constexpr int kViewPreview = 33329;
inline constexpr int kViewRelated = 33328;
inline constexpr int kViewSyncInstances = 33446;
inline constexpr int kViewSyncPellane = 33479;

// Tools
inline constexpr int kToolFontsControlPanel = 32867;
inline constexpr int kToolCharMap = 33020;
inline constexpr int kToolMacro = 33101;
inline constexpr int kToolMacroStop = 33104;
inline constexpr int kToolMacroRepeat = 33160;
inline constexpr int kToolDeleteAllSettings = 33379;
inline constexpr int kToolFilterSettings = 33006;
inline constexpr int kToolFilterFirst = 32951;       // one per glyph-filter plug-in
inline constexpr int kToolExternalFirst = 33030;     // one per external tool

// Window
inline constexpr int kWindowList = 132;
inline constexpr int kWindowTabbed = 33375;
inline constexpr int kWindowCascade = 57650;
inline constexpr int kWindowTileHorz = 57651;
inline constexpr int kWindowTileVert = 57652;
inline constexpr int kWindowArrange = 57649;
inline constexpr int kWindowCloseOthers = 33462;
inline constexpr int kArrangeAllVertical = 33451;    // 全Kanvelを整列して表示 > 上下
inline constexpr int kArrangeAllHorizontal = 33450;  //  > 左右
inline constexpr int kArrangeAllTile = 33453;        //  > タイル状
inline constexpr int kArrangeAllCascade = 33454;     //  > 重ねて

// Help
inline constexpr int kHelpFinder = 57667;
inline constexpr int kContextHelp = 57669;
inline constexpr int kAppAbout = 57664;

// Help: the framework's help command (F1) and its default help.
inline constexpr int kHelp = 57670;
inline constexpr int kDefaultHelp = 57671;
// Point popup: conversions, added points, numeric input, contour start, rounding
inline constexpr int kPopupToOnCurve = 32924;          // オンカーブ点に変換
inline constexpr int kPopupToOffCurve = 32925;         // オフカーブ点に変換
inline constexpr int kPopupAddOnCurvePoint = 32809;    // オンカーブ点の追加
inline constexpr int kPopupAddOffCurvePoint = 32810;   // オフカーブ点の追加
inline constexpr int kPopupNumericInput = 32851;       // 数値入力
inline constexpr int kPopupMakeContourStart = 33436;   // 輪郭開始点にする
inline constexpr int kPopupRoundCorner = 33161;        // 丸みを付ける
// Guide lines: the view's guide popup and the document's guide-line menu
inline constexpr int kGuideLineDelete = 32911;        // 補助線上の削除
inline constexpr int kGuideLineProperties = 32939;    // プロパティ...
inline constexpr int kGuideLineLock = 33163;          // ロック
inline constexpr int kGuideDeleteAll = 33374;         // 補助線 > すべて削除
inline constexpr int kGuideLoadFile = 33166;          // 補助線 > ファイルから読み込む
inline constexpr int kGuideSaveFile = 33165;          // 補助線 > ファイルに保存
inline constexpr int kGuideSaveDefault = 33167;       // 補助線 > 初期値として保存
inline constexpr int kToolImportNameGlyphs = 33297;   // 書体名文字へのグリフ取り込み
inline constexpr int kDebugIndexToCode = 32917;       // インデックスから文字コードを得る
// Exact transforms of the selection (edit-view popup menus 220 and 543)
inline constexpr int kSelectionMove = 32938;            // 移動...
inline constexpr int kSelectionRotate = 32913;          // 回転...
inline constexpr int kSelectionSkewVertical = 32915;    // 上下斜体変形...
inline constexpr int kSelectionSkewHorizontal = 32916;  // 左右斜体変形...
inline constexpr int kSelectionScale = 32937;           // 拡大・縮小...
inline constexpr int kTransformCentre = 33459;          // 変形中心...
// Contour popup (menu 545), contour under the click, mirror and centring
inline constexpr int kContourSelect = 33464;            // この輪郭を選択
inline constexpr int kContourDelete = 33475;            // この輪郭を削除
inline constexpr int kContourReverse = 33478;           // この輪郭を逆回り
inline constexpr int kContourExtremeTop = 33467;        // 極点を追加 > 上
inline constexpr int kContourExtremeBottom = 33468;     // 極点を追加 > 下
inline constexpr int kContourExtremeLeft = 33469;       // 極点を追加 > 左
inline constexpr int kContourExtremeRight = 33471;      // 極点を追加 > 右
inline constexpr int kContourExtremeAll = 33473;        // 極点を追加 > 上下左右
inline constexpr int kSelectContourAtClick = 33321;     // 輪郭を選択(&O) (menus 140, 220, 543)
inline constexpr int kMirrorLeftRight = 32904;          // 横方向鏡面反転(&V)
inline constexpr int kMirrorTopBottom = 32902;          // 縦方向鏡面反転(&W)
inline constexpr int kCenterHorizontally = 32923;       // 左右中央(&X)
inline constexpr int kCenterVertically = 32942;         // 上下中央(&Y)

// Window ids of the bars (their object names); the main bar's is also the command that
// shows and hides it.
inline constexpr int kIdwMainToolBar = 59392;
inline constexpr int kIdwFileToolBar = 359;
inline constexpr int kIdwEditToolBar = 361;
inline constexpr int kIdwViewToolBar = 346;
inline constexpr int kIdwDrawToolBar1 = 136;
inline constexpr int kIdwDrawToolBar2 = 350;
inline constexpr int kIdwSubToolBar1 = 198;
inline constexpr int kIdwSubToolBar2 = 200;

} // namespace kvcmd

// Tools: the drawing tools of the edit window (ツール > 描画ツールバー, drawing bars 1 and 2)
// and the two shape-direction palettes. Which tool each command chooses, and where it
// stands in the menu and the bars, is the tool table's (editview/tooltable.h).
namespace kvtoolcmd {

inline constexpr int kSelect = 32773;               // 選択
inline constexpr int kOnCurvePoint = 32786;         // オンカーブ点
inline constexpr int kOffCurvePoint = 32776;        // オフカーブ点
inline constexpr int kRectangle = 32818;            // 長方形
inline constexpr int kEllipse = 32820;              // 楕円
inline constexpr int kLine = 32821;                 // 直線
inline constexpr int kPolygon = 32822;              // 多角形
inline constexpr int kAlignVertical = 32900;        // 縦方向点揃え
inline constexpr int kAlignHorizontal = 32901;      // 横方向点揃え
inline constexpr int kPencil = 33012;               // 鉛筆
inline constexpr int kThickPencil = 33322;          // 太鉛筆
inline constexpr int kInsertOnCurvePoint = 33007;   // オンカーブ点の挿入
inline constexpr int kInsertOffCurvePoint = 33008;  // オフカーブ点の挿入
inline constexpr int kGuideLine = 33009;            // 補助線
inline constexpr int kMeasure = 33319;              // 物差し
inline constexpr int kEraser = 33010;               // 消しゴム
inline constexpr int kScroll = 33017;               // スクロール
inline constexpr int kLasso = 33116;                // なげなわ
inline constexpr int kCutSelect = 33323;            // 切り取り選択
inline constexpr int kKnife = 32898;                // ナイフ
inline constexpr int kGlue = 32897;                 // 接着剤
inline constexpr int kRotateSkew = 33455;           // 回転・斜体変形

// The rectangle palette (its buttons in style order 0 … 7).
inline constexpr int kRectClockwise = 32869;                    // 時計回り・長方形
inline constexpr int kRectCounterClockwise = 32874;             // 反時計回り・長方形
inline constexpr int kSquareClockwise = 32870;                  // 時計回り・正方形
inline constexpr int kSquareCounterClockwise = 32875;           // 反時計回り・正方形
inline constexpr int kRectFromCentreClockwise = 32871;          // 時計回り・長方形・中心
inline constexpr int kRectFromCentreCounterClockwise = 32876;   // 反時計回り・長方形・中心
inline constexpr int kSquareFromCentreClockwise = 32873;        // 時計回り・正方形・中心
inline constexpr int kSquareFromCentreCounterClockwise = 32877; // 反時計回り・正方形・中心
// The ellipse palette (likewise).
inline constexpr int kEllipseClockwise = 32868;                    // 時計回り・楕円
inline constexpr int kEllipseCounterClockwise = 32889;             // 反時計回り・楕円
inline constexpr int kCircleClockwise = 32886;                     // 時計回り・円
inline constexpr int kCircleCounterClockwise = 32890;              // 反時計回り・円
inline constexpr int kEllipseFromCentreClockwise = 32887;          // 時計回り・楕円・中心
inline constexpr int kEllipseFromCentreCounterClockwise = 32891;   // 反時計回り・楕円・中心
inline constexpr int kCircleFromCentreClockwise = 32888;           // 時計回り・円・中心
inline constexpr int kCircleFromCentreCounterClockwise = 32879;    // 反時計回り・円・中心

} // namespace kvtoolcmd
