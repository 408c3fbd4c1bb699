#pragma once
// The desktop services with the real file-system queries, but messages, help and programs
// recorded instead of shown or started, and the drives, folders and command line the test gives.

#include "platform/desktop/qt_desktop_services.h"

#include <QPrinter>
#include <QStringList>

// What the fake file dialog does at its next call: choose path (result 1), cancel (0 with
// error 0), or fail (0, or another result, with error).
struct FileDialogAnswer {
    qint32 result = 0;
    QString path;
    qint32 error = 0;
};

struct RecordedMessage {
    QString prompt;
    int style;
    QString title;
};

class FakeDesktopServices : public QtDesktopServices {
public:
    void ShowMessage(const QString& prompt, int style, const QString& title = {}) override
    {
        messages.push_back({prompt, style, title});
    }
    bool AskYesNo(const QString& prompt, const QString& title = {}) override
    {
        questions.push_back({prompt, 0, title});
        return yesNoAnswers.isEmpty() ? false : yesNoAnswers.takeFirst();
    }
    // Recorded as the box shows it: the question, where the address leads, the address as a person
    // reads it when given, and the whole address, each on lines of its own.
    bool AskToOpenAddress(const QString& prompt, const QString& host, const QString& address,
                          const QString& readable = {}) override
    {
        const QString shown = readable.isEmpty() ? address : readable + QStringLiteral("\r\n") + address;
        questions.push_back({prompt + QStringLiteral("\r\n") + host + QStringLiteral("\r\n") + shown, 0, {}});
        return yesNoAnswers.isEmpty() ? false : yesNoAnswers.takeFirst();
    }
    QString AskText(const QString& prompt, const QString& title) override
    {
        asked << prompt;
        askedTitles << title;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    void Beep() override { ++beeps; }
    QString CurrentDirectory() override { return currentDirectory; }
    QString CommandLine() override { return commandLine; }
    QString AppDirectory() override { return appDirectory; }
    std::vector<DriveInfo> Drives() override { return drives; }
    bool StartProgram(const QString& program, const QStringList& arguments, const Failure& = {}) override
    {
        started << (QStringList{program} + arguments);
        return true;
    }
    bool ShellExecute(QWidget*, const QString& file, const QString& directory, const Failure& failed = {}) override
    {
        opened << QStringList{file, directory};
        openFailed = failed;
        return true;
    }
    bool OpenAddress(const QString& address, const Failure& failed = {}) override
    {
        addresses << address;
        openFailed = failed;
        return true;
    }
    bool WinHelp(QWidget*, const QString& helpFile, int command, int data) override
    {
        help << QStringLiteral("%1|%2|%3").arg(helpFile).arg(command).arg(data);
        return true;
    }

    qint32 GetOpenFileName(OpenFileName& record) override { return FileDialog(QStringLiteral("open"), record); }
    qint32 GetSaveFileName(OpenFileName& record) override { return FileDialog(QStringLiteral("save"), record); }
    qint32 CommDlgExtendedError() override { return fileDialogError; }
    // As a user who chooses to print to the file printTo; with none, the user cancels.
    bool PrintDialog(QWidget*, QPrinter& printer) override
    {
        printDialogs << printer.docName();
        if (printTo.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printTo);
        return true;
    }

    std::vector<RecordedMessage> messages;
    // The yes-or-no boxes asked, and the answers to give them; none left: the user says no.
    std::vector<RecordedMessage> questions;
    QList<bool> yesNoAnswers;
    QStringList answers;
    QStringList asked;
    QStringList askedTitles;
    // The records the file dialogs were given, as given, with "open" or "save".
    std::vector<std::pair<QString, OpenFileName>> fileDialogs;
    QList<FileDialogAnswer> fileDialogAnswers;  // none left: the user cancels
    qint32 fileDialogError = 0;
    QString printTo;
    QStringList printDialogs;  // the name of the document each print dialog was opened for
    int beeps = 0;
    QString currentDirectory;
    QString commandLine;
    QString appDirectory;
    std::vector<DriveInfo> drives{{QStringLiteral("/"), QString()}};
    QList<QStringList> started;
    QList<QStringList> opened;
    QStringList addresses;  // handed to the desktop's program for their scheme
    // What the last opening would be told if the desktop's opener gave up; the test gives up for it.
    Failure openFailed;
    QStringList help;

private:
    // As the desktop answers: the chosen path and then NULs in the file buffer, the name alone in
    // the title buffer; a path that does not fit fails with the buffer-too-small code.
    qint32 FileDialog(const QString& kind, OpenFileName& record)
    {
        fileDialogs.emplace_back(kind, record);
        const FileDialogAnswer answer = fileDialogAnswers.isEmpty() ? FileDialogAnswer{} : fileDialogAnswers.takeFirst();
        fileDialogError = answer.error;
        if (answer.result != 1)
            return answer.result;
        if (answer.path.size() + 1 > record.nMaxFile) {
            fileDialogError = kFnerrBufferTooSmall;
            return 0;
        }
        record.lpstrFile = answer.path + QString(record.nMaxFile - answer.path.size(), QChar(0));
        const QString name = answer.path.section(u'/', -1).left(record.nMaxFileTitle - 1);
        record.lpstrFileTitle = name + QString(record.nMaxFileTitle - name.size(), QChar(0));
        return 1;
    }
};
