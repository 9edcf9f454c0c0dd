/*
 * Serves the Application object that macros see: a static table binds each member name to a lambda
 * that works on the program, its main frame and the font services. The members that open a font
 * share one path: refuse if a font is open, check the arguments, open with the automation flag
 * raised, then take the document from the frame or raise an error. Document wrappers are cached
 * here and detached once their document is no longer the frame's current one, so a script holding
 * an old wrapper does not reach a closed font through it.
 */
#include "automation/applicationobject.h"

#include "automation/automationerrors.h"
#include "automation/documentobject.h"
#include "document/eudclinkfile.h"
#include "document/kanveldoc.h"
#include "framework/commandids.h"
#include "framework/pump.h"
#include "platform/eudclinks.h"
#include "platform/installedfonts.h"
#include "platform/tracelog.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <cmath>
#include <optional>

namespace {

// Weak, so that this global does not keep the object, and the reference to the program inside it,
// alive after its owners let go.
std::weak_ptr<KvApplicationObject> g_currentApplication;

using P = KvParamInfo;
using T = KvAutoType;
using K = KvMemberKind;

} // namespace

// Null before an object is set and again once the last owner has released it.
std::shared_ptr<KvApplicationObject> CurrentApplicationObject()
{
    return g_currentApplication.lock();
}

void SetCurrentApplicationObject(const std::shared_ptr<KvApplicationObject>& object)
{
    g_currentApplication = object;
}

KvApplicationObject::KvApplicationObject(CMyApp& app, std::unique_ptr<KvAutomationFontServices> fonts)
    : m_app(app), m_fonts(std::move(fonts))
{
}

// Scripts may own document wrappers that outlive this object, and each wrapper was built with a
// reference to it, so they are cut off before it goes.
KvApplicationObject::~KvApplicationObject()
{
    for (const auto& document : m_documents)
        document->Detach();
}

const KvMemberTable& KvApplicationObject::Members() const
{
    return MemberTable();
}

CMainFrame* KvApplicationObject::Frame() const
{
    return m_app.MainFrame();
}

// Repeated calls for the same open font return the same wrapper, so a script's references stay
// identical. Null means that there is no frame or that the frame has no font.
std::shared_ptr<KvDocumentObject> KvApplicationObject::ActiveDocumentObject()
{
    ForgetClosedDocuments();
    CMainFrame* frame = Frame();
    CKanvelDoc* doc = frame ? frame->m_pOutlineDoc : nullptr;
    if (!doc)
        return nullptr;
    for (const auto& document : m_documents) {
        if (document->Document() == doc)
            return document;
    }
    // Reached only for a document not met before, as the current document's wrapper survives the
    // pruning above.
    m_documents.push_back(std::make_shared<KvDocumentObject>(*this, *doc));
    return m_documents.back();
}

// Only the frame's current document counts as open. When the font has been closed or replaced, the
// wrappers of other documents are detached and then dropped from the list.
void KvApplicationObject::ForgetClosedDocuments()
{
    CMainFrame* frame = Frame();
    CKanvelDoc* current = frame ? frame->m_pOutlineDoc : nullptr;
    std::erase_if(m_documents, [current](const std::shared_ptr<KvDocumentObject>& document) {
        if (document->Document() == current)
            return false;
        document->Detach();   // a script may still hold it: its calls now fail
        return true;
    });
}

// The opening members call this before they look at their arguments, so with a font open error
// 1000 comes ahead of any complaint about an argument.
void KvApplicationObject::RefuseWhenFontOpen() const
{
    CMainFrame* frame = Frame();
    if (frame && frame->m_pOutlineDoc)
        RaiseAutomationError(1000);
}

// Holds m_bAutomationOpen true while f runs and lowers it on every way out, an automation error
// thrown inside f included. The calls must not be nested: the inner one would lower the flag while
// the outer one is still running, as the earlier value is not restored.
template <class F>
auto KvApplicationObject::WithAutomationOpen(F&& f)
{
    struct Bracket {
        bool& flag;
        explicit Bracket(bool& f) : flag(f) { flag = true; }
        ~Bracket() { flag = false; }
    } bracket(m_bAutomationOpen);
    return f();
}

// Whether an open succeeded is judged by the frame having a document afterwards, not by what the
// open call returned. Without one the script gets error 1001.
QVariant KvApplicationObject::OpenedDocumentOrRaise()
{
    std::shared_ptr<KvDocumentObject> document = ActiveDocumentObject();
    if (!document)
        RaiseAutomationError(1001);
    return QVariant::fromValue<KvAutoObjectPtr>(document);
}

// An empty name raises 1002 and an unlisted one 1003. The system default name passes without a
// lookup, since it is no installed face.
void KvApplicationObject::CheckJapaneseFace(const QString& face)
{
    if (face.isEmpty())
        RaiseAutomationError(1002);
    if (face == QLatin1String("SystemDefaultEUDCFont"))
        return;
    if (!m_fonts->JapaneseFaces().contains(face))   // exact, letter case kept
        RaiseAutomationError(1003);
}

namespace {

// The frame's place and size (edge 0 left, 1 top, 2 width, 3 height), read or set
// truncated toward zero; the other edge, the size or the place stays.
QVariant FrameEdge(CMainFrame* frame, int edge, KvMemberCall& c)
{
    // Without a frame a read gives 0 and a write is ignored, so neither raises an error.
    if (!frame)
        return c.IsPut() ? QVariant() : QVariant(0.0f);
    // Reads report the outer frame, decorations included. Moving takes outer coordinates too, but
    // resizing takes the inner size, so the decoration is subtracted first: with an outer width of
    // 1016 and an inner one of 1000, setting 800 resizes the inside to 784. A request smaller than
    // the decoration gives 0.
    const QRect r = frame->frameGeometry();
    if (!c.IsPut()) {
        const int values[] = {r.left(), r.top(), r.width(), r.height()};
        return QVariant(float(values[edge]));
    }
    const float f = c.args[0].toFloat();
    // The clamp keeps the value within int, whose conversion would otherwise be undefined.
    // Infinity and NaN become 0, and -3.7 becomes -3.
    const int v = std::isfinite(f) ? int(std::trunc(std::clamp(f, -1e9f, 1e9f))) : 0;
    if (edge == 0)
        frame->move(v, r.top());
    else if (edge == 1)
        frame->move(r.left(), v);
    else if (edge == 2)
        frame->resize(std::max(0, v - (r.width() - frame->width())), frame->height());
    else
        frame->resize(frame->width(), std::max(0, v - (r.height() - frame->height())));
    return {};
}

// NewFile's proportional flag: a boolean, or the number 0, 1 or -1 (True as a
// number); nothing for any other value.
std::optional<bool> ProportionalFlag(const QVariant& value)
{
    // Booleans are answered before the numeric conversion; other values go through it, so 2 ends
    // as nothing and NewFile turns that into error 1002.
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    const int32_t number = ConvertAutoArgument(value, KvAutoType::I4).toInt();
    if (number == 0)
        return false;
    if (number == 1 || number == -1)
        return true;
    return std::nullopt;
}

} // namespace

// The table is built on the first call and shared by all instances, so the lambdas get the object
// as an argument instead of capturing one.
const KvMemberTable& KvApplicationObject::MemberTable()
{
    using A = KvApplicationObject;
    using C = KvMemberCall;
    const auto row = [](const char* name, K kind, T result, std::vector<P> params, auto serve) {
        return KvMemberRow<A>(name, kind, result, std::move(params), serve);
    };
    // Captured by value in the rows below, because the static table outlives this local.
    const auto self = [](A& a) { return QVariant::fromValue<KvAutoObjectPtr>(a.shared_from_this()); };
    // A row a member, in dispatch-id order (scripts rely on the ids).
    static const KvMemberTable table = {
        row("Name", K::ReadOnlyProperty, T::Bstr, {}, [](A&, C&) { return QStringLiteral("Kanvel"); }),
        row("FullName", K::ReadOnlyProperty, T::Bstr, {},
            [](A&, C&) { return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath(); }),
        row("Path", K::ReadOnlyProperty, T::Bstr, {}, [](A&, C&) {
            return QFileInfo(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath()).absolutePath();
        }),
        row("Version", K::ReadOnlyProperty, T::Bstr, {}, [](A&, C&) { return QStringLiteral("14.1.0"); }),
        row("Application", K::ReadOnlyProperty, T::Dispatch, {}, [self](A& a, C&) { return self(a); }),
        row("Parent", K::ReadOnlyProperty, T::Dispatch, {}, [self](A& a, C&) { return self(a); }),
        row("Visible", K::Property, T::Bool, {}, [](A& a, C& c) {
            CMainFrame* frame = a.Frame();
            if (!frame)
                return c.IsPut() ? QVariant() : QVariant(false);
            if (c.IsPut()) {
                frame->setVisible(c.Bool(0));
                return QVariant();
            }
            return QVariant(frame->isVisible());
        }),
        row("Left", K::Property, T::R4, {}, [](A& a, C& c) { return FrameEdge(a.Frame(), 0, c); }),
        row("Top", K::Property, T::R4, {}, [](A& a, C& c) { return FrameEdge(a.Frame(), 1, c); }),
        row("Width", K::Property, T::R4, {}, [](A& a, C& c) { return FrameEdge(a.Frame(), 2, c); }),
        row("Height", K::Property, T::R4, {}, [](A& a, C& c) { return FrameEdge(a.Frame(), 3, c); }),
        row("ActiveDocument", K::ReadOnlyProperty, T::Dispatch, {}, [](A& a, C&) {
            return QVariant::fromValue<KvAutoObjectPtr>(a.ActiveDocumentObject());
        }),
        // The proportional flag is taken as it came, not as a boolean, so that only
        // False, True, 0 and 1 pass; the new font is of that kind and width mode, and
        // no wizard asks for them.
        row("NewFile", K::Method, T::Dispatch, {P{T::I2}, P{T::Variant}}, [](A& a, C& c) {
            a.RefuseWhenFontOpen();
            // The unsigned cast lets one comparison refuse negative kinds as well: -1 becomes
            // 65535, which is above 2.
            const uint16_t fontKind = uint16_t(c.I2(0));
            const std::optional<bool> proportional = ProportionalFlag(c.args[1]);
            if (fontKind > 2 || !proportional)
                RaiseAutomationError(1002);
            a.WithAutomationOpen([&] {
                // The request flag is raised just for OnFileNew and lowered even if that throws,
                // so that a later File > New is not taken for a script's. The kind and the option
                // keep their values.
                struct Request {
                    CMyApp& app;
                    Request(CMyApp& a, uint16_t kind, bool proportional) : app(a)
                    {
                        app.m_bNewFileRequest = true;
                        app.m_nNewFileKind = int16_t(kind);
                        app.m_nNewFileOption = proportional ? 1 : 0;
                    }
                    ~Request() { app.m_bNewFileRequest = false; }
                } request(a.m_app, fontKind, *proportional);
                a.m_app.OnFileNew();
                return 0;
            });
            return a.OpenedDocumentOrRaise();
        }),
        row("OpenFile", K::Method, T::Dispatch, {P{T::Bstr}, P{T::Variant}}, [](A& a, C& c) {
            a.RefuseWhenFontOpen();
            const QVariant& option = c.args[1];
            // Only a string or a 16- or 32-bit integer is accepted; a boolean or a floating-point
            // number raises 1002 before anything is opened.
            const int type = option.typeId();
            if (type != QMetaType::QString && type != QMetaType::Short && type != QMetaType::Int)
                RaiseAutomationError(1002);
            // Stored before the open starts, so that it is in place while the font is being
            // loaded.
            a.m_openOption = option;
            const QString path = c.Str(0);
            a.WithAutomationOpen([&] { return a.m_app.OpenFontDocument(path); });
            return a.OpenedDocumentOrRaise();
        }),
        // The frame closes as for File > Exit, after this call returns.
        row("Quit", K::Method, T::None, {}, [](A& a, C&) {
            if (CMainFrame* frame = a.Frame())
                frame->PostCommand(kvcmd::kAppExit);
        }),
        row("OpenEUDC", K::Method, T::Dispatch, {P{T::Bstr}}, [](A& a, C& c) {
            a.RefuseWhenFontOpen();
            const QString face = c.Str(0);
            a.CheckJapaneseFace(face);
            const QString file = a.WithAutomationOpen([&] { return a.m_fonts->EudcFilePath(face); });
            if (file.isEmpty())
                RaiseAutomationError(1008);
            a.WithAutomationOpen([&] { return a.m_app.OpenFontDocument(file); });
            // Taken before the mode changes, so a failed open raises 1001 and leaves the frame's
            // mode alone.
            QVariant document = a.OpenedDocumentOrRaise();
            if (CMainFrame* frame = a.Frame())
                frame->EnterEudcMode();   // the open font is the face's gaiji file
            return document;
        }),
        row("LinkEUDC", K::Method, T::None, {P{T::Bstr}, P{T::Bstr}}, [](A& a, C& c) {
            const QString face = c.Str(0);
            a.CheckJapaneseFace(face);
            const QString file = c.Str(1);
            const int result = a.WithAutomationOpen([&] { return a.m_fonts->LinkEudcFile(face, file); });
            // Results 1 to 4 become errors 1004 to 1007, so 3 raises 1006. Any other result, 0
            // among them, ends the call without an error.
            if (result >= 1 && result <= 4)
                RaiseAutomationError(1003 + result);
        }),
        row("GetEUDCFilePath", K::Method, T::Bstr, {P{T::Bstr}}, [](A& a, C& c) {
            const QString face = c.Str(0);
            a.CheckJapaneseFace(face);
            // An empty path goes back to the script as it is, whereas OpenEUDC raises 1008 for it.
            return a.WithAutomationOpen([&] { return a.m_fonts->EudcFilePath(face); });
        }),
        row("GetFontFilePath", K::Method, T::Bstr, {P{T::Bstr}}, [](A& a, C& c) {
            const QString face = c.Str(0);
            if (face.isEmpty())
                RaiseAutomationError(1002);
            if (!a.m_fonts->TrueTypeFaces().contains(face))
                RaiseAutomationError(1003);
            return a.WithAutomationOpen([&] { return a.m_fonts->FontFilePath(face); });
        }),
        row("OpenInstalledFont", K::Method, T::Dispatch, {P{T::Bstr}}, [](A& a, C& c) {
            a.RefuseWhenFontOpen();
            const QString face = c.Str(0);
            if (face.isEmpty())
                RaiseAutomationError(1002);
            // Either check is enough to accept the face, so a font service may recognise a family
            // that its list of faces leaves out.
            if (!a.m_fonts->TrueTypeFaces().contains(face) && !a.m_fonts->FamilyHasTrueTypeFont(face))
                RaiseAutomationError(1003);
            const QString path = a.WithAutomationOpen([&] { return a.m_fonts->FontFilePath(face); });
            // A known face without a path is logged and answered with a null object, not an error,
            // so a script has to test the result.
            if (path.isEmpty()) {
                WriteLogFormat("エラー：OpenInstalledFont()　ファイルパスの取得に失敗しました。 書体名=%s\n", face.toUtf8().constData());
                return QVariant::fromValue<KvAutoObjectPtr>(nullptr);
            }
            a.m_openOption = face;   // a collection opens at the member of that full name
            a.WithAutomationOpen([&] { return a.m_app.OpenFontDocument(path); });
            return a.OpenedDocumentOrRaise();
        }),
        row("Hwnd", K::ReadOnlyProperty, T::I4, {}, [](A& a, C&) {
            CMainFrame* frame = a.Frame();
            // The window id is cut to 32 bits to fit the member's declared type.
            return frame ? QVariant(int32_t(frame->winId())) : QVariant(0);
        }),
        row("PeekAndPumpMessage", K::Method, T::None, {}, [](A&, C&) { PeekAndPump(); }),
        row("SetSpecialMode", K::Method, T::None, {P{T::I4}, P{T::I4}, P{T::I4}, P{T::I4}, P{T::I4}}, [](A& a, C& c) {
            // The five values are stored unchecked, in argument order.
            for (size_t i = 0; i < 5; ++i)
                a.m_app.m_nSpecialMode[i] = c.I4(i);
        }),
    };
    return table;
}

// ---------------------------------------------------------------------------

namespace {

// Answers from the installed-font list, which is asked for anew on each call; nothing is cached in
// this class.
class KvInstalledFontServices final : public KvAutomationFontServices {
public:
    QStringList JapaneseFaces() override
    {
        QStringList faces;
        for (const KvInstalledFontFile& font : ListInstalledFontFiles()) {
            // Files of one family, such as its regular and bold, repeat the same name, so
            // duplicates are dropped. The order is that of first appearance.
            if (font.format != KvFontFormat::TrueType || !font.supportsJapanese)
                continue;
            for (const QString& name : font.familyNames) {
                if (!name.startsWith(QLatin1Char('@')) && !faces.contains(name))
                    faces.append(name);
            }
        }
        return faces;
    }
    QStringList TrueTypeFaces() override
    {
        QStringList faces;
        for (const KvInstalledFontFile& font : ListInstalledFontFiles()) {
            if (font.format != KvFontFormat::TrueType)
                continue;
            for (const QString& name : font.familyNames) {
                // A name starting with @ is left out only when its font supports Japanese; from
                // any other font it is kept as an ordinary name.
                if (!(name.startsWith(QLatin1Char('@')) && font.supportsJapanese) && !faces.contains(name))
                    faces.append(name);
            }
        }
        return faces;
    }
    bool FamilyHasTrueTypeFont(const QString& face) override { return TrueTypeFaces().contains(face); }
    // The first TrueType file in list order that carries the name wins, so for a family of several
    // files the list decides which one is opened. Empty when there is none.
    QString FontFilePath(const QString& face) override
    {
        for (const KvInstalledFontFile& font : ListInstalledFontFiles()) {
            if (font.format == KvFontFormat::TrueType && font.familyNames.contains(face))
                return font.filePath;
        }
        return {};
    }
    QString EudcFilePath(const QString& face) override { return GetEudcFilePath(face); }
    // The :: is needed: inside the class the plain name finds this method, which would then call
    // itself without end.
    int LinkEudcFile(const QString& face, const QString& file) override { return int(::LinkEudcFile(face, file)); }
};

} // namespace

std::unique_ptr<KvAutomationFontServices> MakeInstalledFontServices()
{
    return std::make_unique<KvInstalledFontServices>();
}
