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

namespace {

std::weak_ptr<KvApplicationObject> g_currentApplication;

using P = KvParamInfo;
using T = KvAutoType;
using K = KvMemberKind;

} // namespace

std::shared_ptr<KvApplicationObject> CurrentApplicationObject()
{
    return g_currentApplication.lock();
}

void SetCurrentApplicationObject(const std::shared_ptr<KvApplicationObject>& object)
{
    g_currentApplication = object;
}

const KvMemberTable& KvApplicationObject::MemberTable()
{
    static const KvMemberTable table = {
        {"Name", K::ReadOnlyProperty, T::Bstr, {}},
        {"FullName", K::ReadOnlyProperty, T::Bstr, {}},
        {"Path", K::ReadOnlyProperty, T::Bstr, {}},
        {"Version", K::ReadOnlyProperty, T::Bstr, {}},
        {"Application", K::ReadOnlyProperty, T::Dispatch, {}},
        {"Parent", K::ReadOnlyProperty, T::Dispatch, {}},
        {"Visible", K::Property, T::Bool, {}},
        {"Left", K::Property, T::R4, {}},
        {"Top", K::Property, T::R4, {}},
        {"Width", K::Property, T::R4, {}},
        {"Height", K::Property, T::R4, {}},
        {"ActiveDocument", K::ReadOnlyProperty, T::Dispatch, {}},
        {"NewFile", K::Method, T::Dispatch, {P{T::I2}, P{T::Bool}}},
        {"OpenFile", K::Method, T::Dispatch, {P{T::Bstr}, P{T::Variant}}},
        {"Quit", K::Method, T::None, {}},
        {"OpenEUDC", K::Method, T::Dispatch, {P{T::Bstr}}},
        {"LinkEUDC", K::Method, T::None, {P{T::Bstr}, P{T::Bstr}}},
        {"GetEUDCFilePath", K::Method, T::Bstr, {P{T::Bstr}}},
        {"GetFontFilePath", K::Method, T::Bstr, {P{T::Bstr}}},
        {"OpenInstalledFont", K::Method, T::Dispatch, {P{T::Bstr}}},
        {"Hwnd", K::ReadOnlyProperty, T::I4, {}},
        {"PeekAndPumpMessage", K::Method, T::None, {}},
        {"SetSpecialMode", K::Method, T::None, {P{T::I4}, P{T::I4}, P{T::I4}, P{T::I4}, P{T::I4}}},
    };
    return table;
}

KvApplicationObject::KvApplicationObject(CMyApp& app, std::unique_ptr<KvAutomationFontServices> fonts)
    : m_app(app), m_fonts(std::move(fonts))
{
}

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
    m_documents.push_back(std::make_shared<KvDocumentObject>(*this, *doc));
    return m_documents.back();
}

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

void KvApplicationObject::RefuseWhenFontOpen() const
{
    CMainFrame* frame = Frame();
    if (frame && frame->m_pOutlineDoc)
        RaiseAutomationError(1000);
}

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

QVariant KvApplicationObject::OpenedDocumentOrRaise()
{
    std::shared_ptr<KvDocumentObject> document = ActiveDocumentObject();
    if (!document)
        RaiseAutomationError(1001);
    return QVariant::fromValue<KvAutoObjectPtr>(document);
}

void KvApplicationObject::CheckJapaneseFace(const QString& face)
{
    if (face.isEmpty())
        RaiseAutomationError(1002);
    if (face == QLatin1String("SystemDefaultEUDCFont"))
        return;
    if (!m_fonts->JapaneseFaces().contains(face))   // exact, letter case kept
        RaiseAutomationError(1003);
}

QVariant KvApplicationObject::Dispatch(int dispId, KvInvokeKind kind, std::vector<QVariant>& args)
{
    CMainFrame* frame = Frame();
    const bool put = kind == KvInvokeKind::Put;
    auto self = [this] { return QVariant::fromValue<KvAutoObjectPtr>(shared_from_this()); };
    switch (dispId) {
    case 1:
        return QStringLiteral("Kanvel");
    case 2:
        return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    case 3:
        return QFileInfo(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath()).absolutePath();
    case 4:
        return QStringLiteral("14.1.0");
    case 5:
    case 6:
        return self();
    case 7:
        if (!frame)
            return put ? QVariant() : QVariant(false);
        if (put) {
            frame->setVisible(args[0].toBool());
            return {};
        }
        return frame->isVisible();
    case 8:
    case 9:
    case 10:
    case 11: {
        if (!frame)
            return put ? QVariant() : QVariant(0.0f);
        const QRect r = frame->frameGeometry();
        if (!put) {
            const int values[] = {r.left(), r.top(), r.width(), r.height()};
            return QVariant(float(values[dispId - 8]));
        }
        // Truncated toward zero; the other edge, the size or the place stays.
        const float f = args[0].toFloat();
        const int v = std::isfinite(f) ? int(std::trunc(std::clamp(f, -1e9f, 1e9f))) : 0;
        if (dispId == 8)
            frame->move(v, r.top());
        else if (dispId == 9)
            frame->move(r.left(), v);
        else if (dispId == 10)
            frame->resize(std::max(0, v - (r.width() - frame->width())), frame->height());
        else
            frame->resize(frame->width(), std::max(0, v - (r.height() - frame->height())));
        return {};
    }
    case 12: {
        std::shared_ptr<KvDocumentObject> document = ActiveDocumentObject();
        return document ? QVariant::fromValue<KvAutoObjectPtr>(document) : QVariant::fromValue<KvAutoObjectPtr>(nullptr);
    }
    case 13: {   // NewFile
        RefuseWhenFontOpen();
        const uint16_t fontKind = uint16_t(args[0].value<short>());
        if (fontKind > 2)
            RaiseAutomationError(1002);
        WithAutomationOpen([&] {
            m_app.m_bNewFileRequest = true;
            m_app.m_nNewFileKind = int16_t(fontKind);
            m_app.m_nNewFileOption = args[1].toBool() ? 1 : 0;
            m_app.OnFileNew();
            m_app.m_bNewFileRequest = false;
            return 0;
        });
        return OpenedDocumentOrRaise();
    }
    case 14: {   // OpenFile
        RefuseWhenFontOpen();
        const QVariant& option = args[1];
        const int type = option.typeId();
        if (type != QMetaType::QString && type != QMetaType::Short && type != QMetaType::Int)
            RaiseAutomationError(1002);
        m_openOption = option;
        const QString path = args[0].toString();
        WithAutomationOpen([&] { return m_app.OpenFontDocument(path); });
        return OpenedDocumentOrRaise();
    }
    case 15:   // Quit: the frame closes as for File > Exit, after this call returns
        if (frame)
            frame->PostCommand(kvcmd::kAppExit);
        return {};
    case 16: {   // OpenEUDC
        RefuseWhenFontOpen();
        const QString face = args[0].toString();
        CheckJapaneseFace(face);
        const QString file = WithAutomationOpen([&] { return m_fonts->EudcFilePath(face); });
        if (file.isEmpty())
            RaiseAutomationError(1008);
        WithAutomationOpen([&] { return m_app.OpenFontDocument(file); });
        QVariant document = OpenedDocumentOrRaise();
        if (frame)
            frame->EnterEudcMode();   // the open font is the face's gaiji file
        return document;
    }
    case 17: {   // LinkEUDC
        const QString face = args[0].toString();
        CheckJapaneseFace(face);
        const QString file = args[1].toString();
        const int result = WithAutomationOpen([&] { return m_fonts->LinkEudcFile(face, file); });
        if (result >= 1 && result <= 4)
            RaiseAutomationError(1003 + result);
        return {};
    }
    case 18: {   // GetEUDCFilePath
        const QString face = args[0].toString();
        CheckJapaneseFace(face);
        return WithAutomationOpen([&] { return m_fonts->EudcFilePath(face); });
    }
    case 19: {   // GetFontFilePath
        const QString face = args[0].toString();
        if (face.isEmpty())
            RaiseAutomationError(1002);
        if (!m_fonts->TrueTypeFaces().contains(face))
            RaiseAutomationError(1003);
        return WithAutomationOpen([&] { return m_fonts->FontFilePath(face); });
    }
    case 20: {   // OpenInstalledFont
        RefuseWhenFontOpen();
        const QString face = args[0].toString();
        if (face.isEmpty())
            RaiseAutomationError(1002);
        if (!m_fonts->TrueTypeFaces().contains(face) && !m_fonts->FamilyHasTrueTypeFont(face))
            RaiseAutomationError(1003);
        const QString path = WithAutomationOpen([&] { return m_fonts->FontFilePath(face); });
        if (path.isEmpty()) {
            WriteLogFormat("エラー：OpenInstalledFont()　ファイルパスの取得に失敗しました。 書体名=%s\n", face.toUtf8().constData());
            return QVariant::fromValue<KvAutoObjectPtr>(nullptr);
        }
        m_openOption = face;   // a collection opens at the member of that full name
        WithAutomationOpen([&] { return m_app.OpenFontDocument(path); });
        return OpenedDocumentOrRaise();
    }
    case 21:
        return frame ? QVariant(int32_t(frame->winId())) : QVariant(0);
    case 22:
        PeekAndPump();
        return {};
    case 23:
        for (size_t i = 0; i < 5; ++i)
            m_app.m_nSpecialMode[i] = args[i].toInt();
        return {};
    default:
        break;
    }
    throw KvAutomationError(kAutoErrNoMember, QStringLiteral("オブジェクトでサポートされていないプロパティまたはメソッドです。"));
}

// ---------------------------------------------------------------------------

namespace {

class KvInstalledFontServices final : public KvAutomationFontServices {
public:
    QStringList JapaneseFaces() override
    {
        QStringList faces;
        for (const KvInstalledFontFile& font : ListInstalledFontFiles()) {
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
                if (!(name.startsWith(QLatin1Char('@')) && font.supportsJapanese) && !faces.contains(name))
                    faces.append(name);
            }
        }
        return faces;
    }
    bool FamilyHasTrueTypeFont(const QString& face) override { return TrueTypeFaces().contains(face); }
    QString FontFilePath(const QString& face) override
    {
        for (const KvInstalledFontFile& font : ListInstalledFontFiles()) {
            if (font.format == KvFontFormat::TrueType && font.familyNames.contains(face))
                return font.filePath;
        }
        return {};
    }
    QString EudcFilePath(const QString& face) override { return GetEudcFilePath(face); }
    int LinkEudcFile(const QString& face, const QString& file) override { return int(::LinkEudcFile(face, file)); }
};

} // namespace

std::unique_ptr<KvAutomationFontServices> MakeInstalledFontServices()
{
    return std::make_unique<KvInstalledFontServices>();
}
