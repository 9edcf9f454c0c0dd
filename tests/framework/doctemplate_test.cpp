// Document templates, the active-child tracker and the widget host's filter form.

#include "framework/activechildtracker.h"
#include "framework/doctemplate.h"
#include "framework/mdichild.h"
#include "framework/widgethost.h"

#include "testenv.h"
#include "testfiles.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace {

// Checks how documents are opened, found and closed through templates and their manager, how the
// tracker follows the MDI area's active child, and how filter strings are converted. The stub's
// constructor and destructor keep a shared count of live instances, so a test can tell that a
// failed open or a close really destroyed the document. The checks compare that count with zero,
// so each test must leave no stub alive for the next.
class StubDocument : public KvDocument, public KvCommandTarget {
public:
    explicit StubDocument(bool opens) : m_bOpens(opens) { ++s_alive; }
    ~StubDocument() override { --s_alive; }
    bool OnOpenDocument(const QString& path) override
    {
        m_path = path;
        return m_bOpens;
    }
    QString GetPathName() const override { return m_path; }
    KvCommandTarget* CommandTarget() override { return this; }
    static inline int s_alive = 0;

private:
    bool m_bOpens;
    QString m_path;
};

TEST(DocTemplate, AFailedOpenDropsTheDocumentAndAGoodOneKeepsIt)
{
    // Captured by reference in the factory below, so changing it later alters what the same
    // template's next document answers.
    bool opens = false;
    KvDocTemplate t(129, QStringLiteral("\nKanvel\nKanvel\nTrueTypeﾌｫﾝﾄﾌｧｲﾙ (*.ttf)\n.ttf\nKanvel.Document\nKanvel Document"),
                    [&] { return std::make_unique<StubDocument>(opens); });
    // The string is split at newlines, counting from 0: the leading newline makes field 0 empty,
    // ".ttf" is field 4 and "Kanvel Document" field 6.
    EXPECT_EQ(t.GetDocString(KvDocTemplate::regFileTypeName), QStringLiteral("Kanvel Document"));
    EXPECT_EQ(t.GetDocString(KvDocTemplate::filterExt), QStringLiteral(".ttf"));

    EXPECT_EQ(t.OpenDocumentFile(QStringLiteral("/x/a.ttf")), nullptr);
    EXPECT_TRUE(t.Documents().empty());
    EXPECT_EQ(StubDocument::s_alive, 0);

    opens = true;
    int framesMade = 0;
    t.SetFrameFactory([&](KvDocument&) { ++framesMade; });
    KvDocument* doc = t.OpenDocumentFile(QStringLiteral("/x/a.ttf"));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Template(), &t);
    EXPECT_EQ(framesMade, 1);
    t.CloseDocument(doc);
    EXPECT_EQ(StubDocument::s_alive, 0);

    // With an empty factory an open answers null instead of calling it.
    KvDocTemplate noDocuments(298, QString(), nullptr);   // a kind not available yet
    EXPECT_EQ(noDocuments.OpenDocumentFile(QStringLiteral("/x/a.ttf")), nullptr);
}

TEST(DocManager, TheExtensionChoosesTheTemplateAndAnOpenFileIsNotOpenedTwice)
{
    KvDocManager manager;
    KvDocTemplate* font = manager.AddTemplate(std::make_unique<KvDocTemplate>(
        129, QStringLiteral("\nKanvel\nKanvel\nx\n.ttf\nKanvel.Document\nKanvel Document"),
        [] { return std::make_unique<StubDocument>(true); }));
    // The extension is upper case here and lower case in the path looked up, and the other way
    // round for the font, so matching must ignore case on both sides.
    KvDocTemplate* bitmap = manager.AddTemplate(std::make_unique<KvDocTemplate>(
        131, QStringLiteral("\n\n\n\n.BMP\nKanvel.BmpDocument\nKanvel BmpDocument"),
        [] { return std::make_unique<StubDocument>(true); }));
    EXPECT_EQ(manager.TemplateForPath(QStringLiteral("/a/b.bmp")), bitmap);
    EXPECT_EQ(manager.TemplateForPath(QStringLiteral("/a/b.TTF")), font);
    EXPECT_EQ(manager.TemplateForPath(QStringLiteral("/a/b.ttc")), font);   // no match: the first
    EXPECT_EQ(manager.FindTemplateByTypeName(QStringLiteral("Kanvel BmpDocument")), bitmap);

    const QString file = testenv::MakeTempDir() + QStringLiteral("/f.ttf");
    ASSERT_TRUE(testfiles::WriteFile(file, "x"));
    KvDocument* first = manager.OpenDocumentFile(file);
    ASSERT_NE(first, nullptr);
    // The "/./" makes this a different string for the same file; comparing the raw paths would
    // open a second document.
    EXPECT_EQ(manager.OpenDocumentFile(QFileInfo(file).absolutePath() + QStringLiteral("/./f.ttf")), first);
    EXPECT_EQ(font->Documents().size(), 1u);
    manager.CloseAllDocuments();
    EXPECT_EQ(StubDocument::s_alive, 0);
}

class StubFrame : public QWidget, public KvMdiChild {
public:
    // Both pointers are borrowed: the test's locals own the document and the view.
    StubFrame(KvDocument* doc, KvCommandTarget* view) : m_doc(doc), m_view(view) {}
    KvDocument* Document() const override { return m_doc; }
    KvCommandTarget* ActiveView() const override { return m_view; }

private:
    KvDocument* m_doc;
    KvCommandTarget* m_view;
};

TEST(ActiveChildTracker, AnswersTheActiveViewAndNothingOnceItsFrameIsGone)
{
    QMdiArea area;
    area.resize(400, 300);
    area.show();
    KvActiveChildTracker tracker(&area);
    EXPECT_EQ(tracker.ActiveChild(), nullptr);
    EXPECT_EQ(tracker.ActiveView(), nullptr);

    StubDocument doc(true);
    KvCommandTarget view;
    auto* frame = new StubFrame(&doc, &view);
    QMdiSubWindow* sub = area.addSubWindow(frame);
    sub->show();
    area.setActiveSubWindow(sub);
    EXPECT_EQ(tracker.ActiveChild(), static_cast<KvMdiChild*>(frame));
    EXPECT_EQ(tracker.ActiveView(), &view);
    EXPECT_EQ(tracker.ActiveDocument(), &doc);

    // Deleting the subwindow deletes the frame inside it, while the document and view still live,
    // so the null answers come from the frame's end alone.
    delete sub;
    EXPECT_EQ(tracker.ActiveChild(), nullptr);
    EXPECT_EQ(tracker.ActiveView(), nullptr);
    EXPECT_EQ(tracker.ActiveDocument(), nullptr);
}

TEST(WidgetHost, FileFiltersTakeTheDialogsForm)
{
    // Bars separate names from patterns: "*.ttf;*.ttc" becomes "(*.ttf *.ttc)" after its name,
    // entries are joined by ";;", and the closing bar adds no empty entry.
    EXPECT_EQ(FileDialogFilter(QStringLiteral("フォント(*.ttf,*.ttc)|*.ttf;*.ttc|すべてのファイル(*.*)|*|")),
              QStringLiteral("フォント(*.ttf,*.ttc) (*.ttf *.ttc);;すべてのファイル(*.*) (*)"));
    // Text without a bar comes back unchanged.
    EXPECT_EQ(FileDialogFilter(QStringLiteral("TrueType (*.ttf)")), QStringLiteral("TrueType (*.ttf)"));
}

} // namespace
