#pragma once
// The program's command line: the file to open, the program's own switches
// (/NewFile, /FileCopy, /MakeMiddleFile, /Gaiji, /WaitTerminate, recognised only in
// exactly these letters) and the automation switches, and the wait for another
// process that comes before anything else starts.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// What the command line asks the application to do once its main window exists.
enum class KvShellCommand {
    FileNew,        // a new document (only with /NewFile; see AdjustShellCommand)
    FileOpen,       // open the file named
    FileNothing,
    AppUnregister,  // remove the automation registration, then end
    Automation,     // started to serve automation
};

class CKVLCommandLineInfo {
public:
    // One parameter: a flag with its "/" or "-" stripped, or a file name. Every
    // parameter also goes to the common parser (ParseCommon), so the automation
    // switches keep working and an unknown flag is ignored.
    void ParseParam(const QString& param, bool isFlag, bool isLast);
    // Parses the arguments after the program name.
    void ParseArguments(const QStringList& arguments);
    // Without /NewFile a new document is not made; with /WaitTerminate nothing is
    // opened (the process id after it was taken as a file name).
    void AdjustShellCommand();

    bool m_bNewFile = false;
    bool m_bFileCopy = false;
    bool m_bMakeMiddleFile = false;
    bool m_bGaiji = false;
    bool m_bWaitTerminate = false;

    KvShellCommand m_nShellCommand = KvShellCommand::FileNew;
    QString m_strFileName;

private:
    void ParseCommon(const QString& param, bool isFlag);
};

// Whether an argument is a switch: "-" and a name, or "/" and the name of a switch
// the program or the automation knows (in any letter case). Any other argument that
// begins with "/" is an absolute path.
bool IsCommandLineFlag(const QString& argument);

// The process the new instance waits for: the number after the last "/WaitTerminate"
// or "-WaitTerminate" (letter case ignored) that is a non-zero decimal process id.
std::optional<int64_t> ScanWaitTerminate(const QStringList& arguments);

// Waits until the process has ended or the time is up; true when it has ended (or
// was never there).
bool WaitForProcessEnd(int64_t pid, int timeoutMs);

// The time start-up waits for the process named by /WaitTerminate.
inline constexpr int kWaitTerminateTimeoutMs = 180000;
