#pragma once
// The verbs of glyphtool and what they share. Each verb takes the arguments after
// its name and returns the exit status: 0 done, 1 refused (the program's message is
// printed), 2 a wrong command line.

#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>

class CKanvelDoc;
class QFile;
class SafeSaveBatch;

int RunTrace(const QStringList& args);
int RunImport(const QStringList& args);
int RunBitmaps(const QStringList& args);
int RunWebFont(const QStringList& args);
int RunMinimize(const QStringList& args);
int RunCheck(const QStringList& args);
int RunPrint(const QStringList& args);
int RunRelated(const QStringList& args);
int RunTableList(const QStringList& args);
int RunMembers(const QStringList& args);
int RunFontInfo(const QStringList& args);
int RunCopy(const QStringList& args);
int RunFilter(const QStringList& args);
int RunMiddle(const QStringList& args);
int RunFromFont(const QStringList& args);
int RunPreview(const QStringList& args);
int RunBitmapFromOutline(const QStringList& args);
int RunEudcLink(const QStringList& args);
int RunMacroVerb(const QStringList& args);
int RunIcon(const QStringList& args);

// Points the template fonts at the System folder of the build's root, found above
// the tool's own folder, as the program finds them beside itself.
void FindToolTemplates();

// Prints the usage line of a verb to standard error; returns 2.
int VerbUsage(const char* usage);

// Opens a file a verb reads or writes, by its file name, as the program opens files
// from outside (a named pipe, socket, device or folder is refused at once); false
// with the reason printed on standard error.
bool OpenToolFile(QFile& file, QIODevice::OpenMode mode = QIODevice::ReadOnly);

// Writes bytes as the file at path as the program saves: aside, then in the file's
// place, so that a file there stays as it was until the new one is complete. False
// when that failed, with the program's file-write message printed.
bool WriteToolFile(const QString& path, QByteArrayView bytes);
// The same for one of many files a verb writes: each is written aside and put in its
// place, and FinishToolFiles makes them all durable at once at the end (a flush to
// the disk of every file would make an export of thousands of files wait for the
// disk thousands of times). False with the message printed, as above.
bool WriteToolFile(const QString& path, QByteArrayView bytes, SafeSaveBatch& batch);
bool FinishToolFiles(SafeSaveBatch& batch);

// Opens a font as File > Open does; member chooses a collection's font. Nothing when
// the program refused it (its message has been printed).
std::unique_ptr<CKanvelDoc> OpenToolFont(const QString& path, int member = 0);
// The same for a verb that needs the em box metrics alone (CKanvelDoc::OpenMetricsOnly):
// m_head, m_hhea, m_os2, m_nAscent and m_nDescent are read, nothing else.
std::unique_ptr<CKanvelDoc> OpenToolFontMetrics(const QString& path, int member = 0);

// Takes "OPTION N" out of the arguments into value, which keeps what it held when
// OPTION is not given; false when N is missing or not a number.
bool TakeIntOption(QStringList& args, const QString& option, int& value);

// Takes "--member N" out of the arguments; false when N is not a number or negative.
bool TakeMemberOption(QStringList& args, int& member);
