#pragma once
// The program's command ids, every one of them, grouped by the menu, bar or popup
// that carries the command, with the item's text as the menu shows it (accelerators
// left out). The numbers are the program's own resource ids: settings, peers and
// scripts refer to commands by them, so they never change. A command carried in
// several places (the edit commands in the menus, the bars and the edit view's
// popups) stands in its first place only.

namespace kvcmd {

// --- File menu (ファイル(&F)) ---
inline constexpr int kFileNew = 57600;              // TrueTypeフォントの新規作成(&N)...
inline constexpr int kFileOpen = 57601;             // 開く(&O)...
inline constexpr int kFileOpenInstalled = 32846;    // インストール済みを開く(&T)...
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;             // 上書き保存(&S)
inline constexpr int kFileSaveAs = 57604;           // 名前を付けて保存(&A)...
inline constexpr int kFileImportBitmap = 32825;     // インポート(&I) > ビットマップファイル(&B)...
inline constexpr int kFileImportCsv = 32838;        // インポート(&I) > CSVファイル(&L)...
inline constexpr int kFileImportEmf = 33107;        // インポート(&I) > 拡張メタファイル(&M)...
inline constexpr int kFileImportSvg = 33298;        // インポート(&I) > SVGファイル(&V)...
inline constexpr int kFileImportFolder = 33432;     // インポート(&I) > フォルダ内全てのファイル(&F)...
inline constexpr int kFileExportCsv = 32837;        // エクスポート(&E) > CSVファイル(&L)...
inline constexpr int kFileExportSvg = 33299;        // エクスポート(&E) > SVGファイル(&V)...
inline constexpr int kFileExportWebFont = 33303;    // エクスポート(&E) > 1文字Webフォント(&W)...
inline constexpr int kFileCharListText = 33293;     // 文字一覧テキストファイルを作成(&M)...
inline constexpr int kFileMinimizedCmapFont = 33484;   // cmapテーブルを最小化したフォントの作成(&K)...
inline constexpr int kFileWallpaper = 32928;        // 壁紙(&B)...
inline constexpr int kFileTemplateFont = 33105;     // テンプレートフォント(&F)...
inline constexpr int kFileTempInstall = 33324;      // 一時的にインストールする(&L)
inline constexpr int kFileCheck = 33148;            // ファイルのチェック(&V)
inline constexpr int kFilePrint = 57607;            // 印刷(&P)...
inline constexpr int kFileGaiji = 32948;            // 外字の作成(&G)...
inline constexpr int kFileBatchCopy = 32823;        // 一括コピー(&Y)...
inline constexpr int kFileMakeMiddleFont = 33433;   // ２つのフォントから中間フォントを作成
inline constexpr int kFileMruFirst = 57616;         // 最近使ったファイル: the recent-file list, six entries
inline constexpr int kFileMruLast = 57621;
inline constexpr int kQuitAll = 32830;              // 全終了(&Q)
inline constexpr int kAppExit = 57665;              // アプリケーションの終了(&X); also what "Quit all" sends the other instances

// --- Edit menu (編集(&E)) ---
inline constexpr int kEditUndo = 57643;                    // 元に戻す(&U)
inline constexpr int kEditRedo = 57644;                    // やり直し(&R)
inline constexpr int kEditCut = 57635;                     // 切り取り(&T)
inline constexpr int kEditCopy = 57634;                    // コピー(&C)
inline constexpr int kEditPaste = 57637;                   // 貼り付け(&P)
inline constexpr int kEditDelete = 32793;                  // 削除(&D)
inline constexpr int kEditSelectAll = 57642;               // すべて選択(&L)
inline constexpr int kEditSelectNone = 32834;              // 選択解除(&N)
inline constexpr int kEditAddPoints = 1065;                // 制御点の追加(&A)...
inline constexpr int kEditToOnCurve = 32926;               // オンカーブ点に変換(&Q)
inline constexpr int kEditToOffCurve = 32927;              // オフカーブ点に変換(&F)
inline constexpr int kEditReverse = 32854;                 // 逆回り(&S)
inline constexpr int kEditFixDirection = 33147;            // 巻き方向を修正(&W)
inline constexpr int kEditRemoveDuplicateOnCurve = 33011;  // 重複オンカーブ点を削除(&E)
inline constexpr int kEditRemoveOverlap = 33019;           // オーバーラップ輪郭を削除(&V)
inline constexpr int kEditAddYExtremes = 33305;            // Y極大点を追加(&Y)
inline constexpr int kEditBolder = 33481;                  // 太くする(&B)
inline constexpr int kEditThinner = 33482;                 // 細くする(&H)
inline constexpr int kEditBoldSettings = 33483;            // 太くする／細くするの設定(&J)...
inline constexpr int kEditOptions = 32918;                 // オプション(&O)...
inline constexpr int kEditDeleteContour = 33316;           // (no item: Alt+Delete) every contour holding a selected point
// The selection's mirror images and centring.
inline constexpr int kMirrorLeftRight = 32904;             // 横方向鏡面反転(&V)
inline constexpr int kMirrorTopBottom = 32902;             // 縦方向鏡面反転(&W)
inline constexpr int kCenterHorizontally = 32923;          // 左右中央(&X)
inline constexpr int kCenterVertically = 32942;            // 上下中央(&Y)

// --- Settings menu (設定(&S)) ---
inline constexpr int kSettingsFontInfo = 32796;            // フォント情報(&F)...
inline constexpr int kSettingsCharInfo = 32922;            // 文字情報(&C)...

// --- View menu (表示(&V)) ---
inline constexpr int kViewToolBar = 59392;           // ツール バー(&T)
inline constexpr int kViewStatusBar = 59393;         // ステータス バー(&S)
inline constexpr int kViewCharTable = 32892;         // 文字一覧(&H)
inline constexpr int kViewPreview = 33329;           // プレビュー(&E)
inline constexpr int kViewRelated = 33328;           // 関連文字一覧(&K)
inline constexpr int kViewNextSame = 32863;          // 次の文字(&X) > 同じウィンドウ(&S)
inline constexpr int kViewNextNew = 33157;           // 次の文字(&X) > 別ウィンドウ(&A)
inline constexpr int kViewPrevSame = 32864;          // 前の文字(&V) > 同じウィンドウ(&S)
inline constexpr int kViewPrevNew = 33156;           // 前の文字(&V) > 別ウィンドウ(&A)
inline constexpr int kViewOtherSame = 32865;         // 他の文字(&M) > 同じウィンドウ(&S)...
inline constexpr int kViewOtherNew = 33155;          // 他の文字(&M) > 別ウィンドウ(&A)...
inline constexpr int kViewZoomIn = 33001;            // 拡大(&Z)
inline constexpr int kViewZoomOut = 33002;           // 縮小(&O)
inline constexpr int kViewZoomStepIn = 33282;        // 1段階拡大(&I)
inline constexpr int kViewZoomStepOut = 33284;       // 1段階縮小(&U)
inline constexpr int kViewFitWindow = 33027;         // ウィンドウに合わせる(&Y)
inline constexpr int kViewPoints = 32813;            // 制御点を表示(&P)
inline constexpr int kViewPointNumbers = 32817;      // 制御点番号を表示(&N)
inline constexpr int kViewControlLines = 33205;      // 制御点連結線を表示(&E)
inline constexpr int kViewDirectionArrows = 33294;   // 巻き方向矢印を表示(&R)
inline constexpr int kViewFilled = 32931;            // 塗りつぶしで表示(&F)
inline constexpr int kViewBoundingBox = 33410;       // 外接四角形を表示(&J)
inline constexpr int kViewScale = 32862;             // スケールを表示(&C)
inline constexpr int kViewGrid = 32894;              // グリッド線を表示(&G)
inline constexpr int kViewGuides = 32905;            // 補助線を表示(&D)
inline constexpr int kViewWallpaper = 32929;         // 壁紙を表示(&A)
inline constexpr int kViewTemplateFont = 33106;      // テンプレートフォントを表示(&W)
inline constexpr int kViewPointTable = 32850;        // 数値テーブルを表示(&L); also the navigation pane's table button
inline constexpr int kViewSyncInstances = 33446;     // 他のKanvelを同期する(&T)...
inline constexpr int kViewSyncPellane = 33479;       // Pellaneを同期する(&Q)...

// --- View bar: the buttons the View menu does not carry ---
inline constexpr int kViewBitmapFontWindow = 33122;     // ビットマップフォントを表示
inline constexpr int kZoomCombo = 33376;                // 拡大率の指定 (the zoom box)
inline constexpr int kZoomSlider = 33411;               // 拡大率スライダー (on the view bar and in the status bar)
inline constexpr int kViewFitThenZoomIn = 33440;        // F4: ウィンドウに合わせる, then 拡大
// The status bar's zoom list (its percentage label, 521): one item per zoom level,
// level i at kZoomListFirst + i, "48%" to "8000%" for a font of 256 units per em.
inline constexpr int kZoomListFirst = 33413;
inline constexpr int kZoomListLast = 33427;
// The drop-down lists of the "other character" buttons: the characters last chosen,
// ten at most per button, or the one disabled item when there are none.
inline constexpr int kCodeListNone = 33250;             // （なし）
inline constexpr int kCodeListOtherNewFirst = 33251;    // items of 他の文字 > 別ウィンドウ
inline constexpr int kCodeListOtherSameFirst = 33261;   // items of 他の文字 > 同じウィンドウ

// --- Tools menu (ツール(&T)) ---
inline constexpr int kRunFontsControlPanel = 32867;    // フォントコントロールパネルの起動(&F)
inline constexpr int kRunCharMap = 33020;              // 文字コード表の起動(&A)
inline constexpr int kMacroDialog = 33101;             // マクロ(&M)...
inline constexpr int kMacroStop = 33104;               // マクロの中止(&S)
inline constexpr int kMacroRepeat = 33160;             // 前回のマクロを再実行(&P)
inline constexpr int kDeleteAllSettings = 33379;       // 設定を全て削除(&D)
inline constexpr int kGuideDeleteAll = 33374;          // 補助線(&L) > すべて削除(&A)
inline constexpr int kGuideLoadFile = 33166;           // 補助線(&L) > ファイルから読み込む(&O)...
inline constexpr int kGuideSaveFile = 33165;           // 補助線(&L) > ファイルに保存(&F)...
inline constexpr int kGuideSaveDefault = 33167;        // 補助線(&L) > 初期値として保存(&F)
inline constexpr int kImportNameGlyphs = 33297;        // 書体名文字へのグリフ取り込み(&G)...
inline constexpr int kExternalToolFirst = 33030;       // one per external tool, at the menu's end

// --- Filter menu (フィルタ(&L)) ---
inline constexpr int kFilterSettings = 33006;       // 環境設定(&E)...
inline constexpr int kFilterFirst = 32951;          // one per glyph-filter plug-in

// --- Window menu (ウィンドウ(&W)) ---
inline constexpr int kWindowCascade = 57650;          // 重ねて表示(&C)
inline constexpr int kWindowTileHorz = 57651;         // 上下に並べて表示(&V)
inline constexpr int kWindowTileVert = 57652;         // 左右に並べて表示(&H)
inline constexpr int kWindowArrange = 57649;          // アイコンの整列(&A)
inline constexpr int kWindowTabbed = 33375;           // タブで表示(&T)
inline constexpr int kWindowCloseOthers = 33462;      // アクティブ タブ（ウィンドウ）以外閉じる(&L)
inline constexpr int kWindowList = 132;               // ウィンドウ(&W)...
inline constexpr int kArrangeAllVertical = 33451;     // 全Kanvelを整列して表示(&E) > 上下に並べて表示(&V)
inline constexpr int kArrangeAllHorizontal = 33450;   // 全Kanvelを整列して表示(&E) > 左右に並べて表示(&H)
inline constexpr int kArrangeAllTile = 33453;         // 全Kanvelを整列して表示(&E) > タイル状に並べて表示(&T)
inline constexpr int kArrangeAllCascade = 33454;      // 全Kanvelを整列して表示(&E) > 重ねて表示(&C)

// --- Help menu (ヘルプ(&H)) ---
inline constexpr int kHelpFinder = 57667;    // 目次(&H)
inline constexpr int kContextHelp = 57669;   // 状況依存のヘルプ(&W)
inline constexpr int kAppAbout = 57664;      // バージョン情報(&A)
// The help key (F1), which the dialogs' and the character table's ヘルプ items send too,
// and the help of a window that has none of its own.
inline constexpr int kHelp = 57670;
inline constexpr int kDefaultHelp = 57671;

// --- Debug menu entries: they answer, and do nothing ---
inline constexpr int kDebugIndexToCode = 32917;      // インデックスから文字コードを得る
inline constexpr int kDebugMakeMasterFont = 33312;
inline constexpr int kDebugTraceShowCmd = 33402;
// The diagnostic dumps of the cmap into the documents folder (the document answers).
inline constexpr int kDebugUnicodeCidCsv = 33118;        // UnicodeとCIDの対応
inline constexpr int kDebugUnicodeCidCsvGaiji = 33120;   // UnicodeとCIDの対応(外字付き)

// --- Edit view popups (the rest of their items are the Edit menu's commands) ---
// The default popup (menu 140) and those of a selection box (220, 543).
inline constexpr int kSelectContourAtClick = 33321;     // 輪郭を選択(&O)
inline constexpr int kSelectionScale = 32937;           // 拡大・縮小...
inline constexpr int kSelectionRotate = 32913;          // 回転...
inline constexpr int kSelectionSkewVertical = 32915;    // 上下斜体変形...
inline constexpr int kSelectionSkewHorizontal = 32916;  // 左右斜体変形...
inline constexpr int kSelectionMove = 32938;            // 移動...
inline constexpr int kTransformCentre = 33459;          // 変形中心... (the rotate and skew tool's popup, 543)
// The popup of a point (menu 227).
inline constexpr int kPopupDeletePoint = 32808;         // 削除
inline constexpr int kPopupNumericInput = 32851;        // 数値入力
inline constexpr int kPopupAddOnCurvePoint = 32809;     // オンカーブ点の追加
inline constexpr int kPopupAddOffCurvePoint = 32810;    // オフカーブ点の追加
inline constexpr int kPopupToOnCurve = 32924;           // オンカーブ点に変換
inline constexpr int kPopupToOffCurve = 32925;          // オフカーブ点に変換
inline constexpr int kPopupMakeContourStart = 33436;    // 輪郭開始点にする
inline constexpr int kPopupRoundCorner = 33161;         // 丸みを付ける
// The popup of a contour's segment (menu 545).
inline constexpr int kContourSelect = 33464;            // 選択
inline constexpr int kContourDelete = 33475;            // 削除
inline constexpr int kContourReverse = 33478;           // 逆回り
inline constexpr int kContourExtremeTop = 33467;        // 極点を追加 > 上
inline constexpr int kContourExtremeBottom = 33468;     // 極点を追加 > 下
inline constexpr int kContourExtremeLeft = 33469;       // 極点を追加 > 左
inline constexpr int kContourExtremeRight = 33471;      // 極点を追加 > 右
inline constexpr int kContourExtremeAll = 33473;        // 極点を追加 > 上下左右
// The popup of a guide line (menu 154).
inline constexpr int kGuideLineDelete = 32911;          // 削除
inline constexpr int kGuideLineProperties = 32939;      // プロパティ...
inline constexpr int kGuideLineLock = 33163;            // ロック

// --- The outline window's navigation pane ---
inline constexpr int kHistoryBack = 32840;       // 戻る
inline constexpr int kHistoryForward = 32841;    // 進む
inline constexpr int kHistoryRecent = 32842;     // 最近表示した文字 (the button; its popup lists the characters)
inline constexpr int kRecentCharFirst = 33209;   // the recent-characters popup, forty entries at most
inline constexpr int kRecentCharLast = 33248;
// The popup of the character and code texts (menu 355).
inline constexpr int kNavCopyText = 33203;          // コピー(&C)
inline constexpr int kNavJumpToCharTable = 33361;   // 文字一覧へジャンプ

// --- Character table window ---
// Its cell popup (menus 278 and 546) and its window menu (menu 408); the window
// menu's ヘルプ is kHelp.
inline constexpr int kCharTableShowHorizontal = 33480;   // 横書き用を表示
inline constexpr int kCharTableCopy = 33023;             // コピー
inline constexpr int kCharTableSelectChar = 33363;       // 編集文字指定...
inline constexpr int kCharTableOnlyCreated = 33365;      // 作成済み文字のみ表示
inline constexpr int kCharTableLiveScroll = 33368;       // スライド中も画面をスクロールする
inline constexpr int kCharTableListMode = 33461;         // リストで表示
// The variation-sequence sub-table's popup (menu 388).
inline constexpr int kSubTableCopyOne = 33358;   // この文字をコピー
inline constexpr int kSubTableCopyAll = 33360;   // すべての文字をコピー

// --- Related-character window ---
// Its window menu (menu 409; its ヘルプ is kHelp) and its copy command.
inline constexpr int kRelatedOnlyCreated = 33371;   // 作成済み文字のみ表示
inline constexpr int kRelatedDispCode = 33373;      // 文字コードを表示
inline constexpr int kRelatedSaveList = 33447;      // 一覧をテキストファイルに保存...
inline constexpr int kRelatedCopyList = 33370;      // 文字一覧をコピー

// --- Status bar: the coordinate panes, which take part in the update pass ---
inline constexpr int kIndicatorX = 105;
inline constexpr int kIndicatorY = 106;

// --- Window ids of the bars (their object names). The main bar and the status bar
// are named by the commands that show and hide them. ---
inline constexpr int kIdwMainToolBar = kViewToolBar;
inline constexpr int kIdwStatusBar = kViewStatusBar;
inline constexpr int kIdwFileToolBar = 359;
inline constexpr int kIdwEditToolBar = 361;
inline constexpr int kIdwViewToolBar = 346;
inline constexpr int kIdwDrawToolBar1 = 136;
inline constexpr int kIdwDrawToolBar2 = 350;
inline constexpr int kIdwSubToolBar1 = 198;
inline constexpr int kIdwSubToolBar2 = 200;

// 編集(&E): the glyph import from an installed font.
inline constexpr int kEditImportGlyph = 32934;              // グリフ取り込み(&I)...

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

namespace kvbmpcmd {

// --- The image import window: its bar (dialog bar 152), menu 131 and tool bars ---
inline constexpr int kImportFinish = 1019;          // イメージ取り込み終了(&X), button "OK"
inline constexpr int kImportCancel = 1020;          // button "キャンセル"
inline constexpr int kTrace = 1021;                 // 輪郭トレース(&O), button "輪郭ﾄﾚｰｽ"
inline constexpr int kTraceOptions = 1022;          // button "ｵﾌﾟｼｮﾝ..."
inline constexpr int kBitmapEdit = 1324;            // ビットマップ編集(&B), button "ﾋﾞｯﾄﾏｯﾌﾟ編集"
inline constexpr int kOpenBitmapFile = 32826;       // ビットマップファイルを開く(&O)...
// The paint tool bar 317, in button order.
inline constexpr int kFreeSelect = 33169;           // 自由選択
inline constexpr int kRectSelect = 33168;           // 選択
inline constexpr int kEraser = 33170;               // 消しゴム
inline constexpr int kFill = 33171;                 // 塗りつぶし
inline constexpr int kPen = 33172;                  // ペン
inline constexpr int kBrush = 33173;                // ブラシ
inline constexpr int kLine = 33175;                 // 直線
inline constexpr int kCurve = 33176;                // 曲線
inline constexpr int kRectangle = 33178;            // 四角形
inline constexpr int kPolygon = 33177;              // 多角形
inline constexpr int kEllipse = 33179;              // 楕円
inline constexpr int kText = 33183;                 // テキスト
inline constexpr int kZoom = 33181;                 // 拡大と縮小
// 変形(&I)
inline constexpr int kFlipRotate = 33188;           // 反転と回転(&F)...
inline constexpr int kStretchShear = 33189;         // 伸縮と傾き(&S)...
inline constexpr int kInvertColors = 33190;         // 色の反転(&I)
inline constexpr int kCanvasSize = 33191;           // キャンパスのサイズ(&A)...
inline constexpr int kClearAll = 33192;             // すべてクリア(&C)
inline constexpr int kOpaqueBackground = 33193;     // 背景を不透明にする(&D)
// The font tool bar 341 of the text tool.
inline constexpr int kTextBold = 33194;
inline constexpr int kTextItalic = 33195;
inline constexpr int kTextUnderline = 33196;
inline constexpr int kTextFontName = 33377;
inline constexpr int kTextFontSize = 33378;

} // namespace kvbmpcmd

namespace kvprevcmd {

// --- Glyph preview window: its toolbar, accelerators 405 and menus 386 and 387 ---
inline constexpr int kSelectTool = 33330;          // 選択
inline constexpr int kAddMultiSizeH = 33331;       // 横書複数サイズ文字枠の追加
inline constexpr int kAddMultiSizeV = 33332;       // 縦書複数サイズ文字枠の追加
inline constexpr int kAddMultiCodeH = 33333;       // 横書複数文字枠の追加
inline constexpr int kAddMultiCodeV = 33334;       // 縦書複数文字枠の追加
inline constexpr int kDelete = 33335;              // 削除(&D)
inline constexpr int kSelectAll = 33339;           // すべて選択(&L)
inline constexpr int kSaveMenu = 33341;            // 保存 (menu 386)
inline constexpr int kFormat = 33342;              // 書式設定(&S)...
inline constexpr int kSaveAsDefault = 33343;       // 初期値として保存
inline constexpr int kSaveAs = 33344;              // 名前を付けて保存...
inline constexpr int kOpen = 33345;                // 開く
inline constexpr int kCut = 33346;                 // 切り取り(&T)
inline constexpr int kCopy = 33347;                // コピー(&C)
inline constexpr int kPaste = 33348;               // 貼り付け(&P)
inline constexpr int kDeselectAll = 33350;         // 選択解除(&N)
inline constexpr int kHelp = 33356;                // ヘルプ
inline constexpr int kClearChars = 33357;          // すべての文字を削除(&F)

} // namespace kvprevcmd

namespace kvembcmd {

// --- The embedded-bitmap window: its menu 298 and tool bar 299 ---
inline constexpr int kPen = 33126;                  // ペン
inline constexpr int kEraser = 33127;               // 消しゴム
inline constexpr int kSelect = 33128;               // 選択
inline constexpr int kSetWidth = 33129;             // 文字幅を設定する
inline constexpr int kFromOutline = 33132;          // アウトラインから作成
inline constexpr int kShowOutline = 33133;          // アウトラインを表示
inline constexpr int kInvert = 33134;               // 白黒反転(&R)
inline constexpr int kOpaqueBackground = 33135;     // 背景色を不透明にする(&D)

} // namespace kvembcmd
