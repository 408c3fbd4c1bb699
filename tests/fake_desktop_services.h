/*
 * Stands in for the desktop services in tests by deriving from QtDesktopServices and overriding
 * messages, text prompts, beeps, folder and command-line queries, drives, program starts, shell
 * opens and help calls. Each override records its arguments in a public member or returns a value
 * the test set beforehand. A test fills answers, currentDirectory and the like before the code
 * runs, then reads messages, asked, started, opened and help afterwards.
 */
#pragma once
// The desktop services with the real file-system queries, but messages, help and programs
// recorded instead of shown or started, and the drives, folders and command line the test gives.

#include "platform/qt_desktop_services.h"

#include <QStringList>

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
    QString AskText(const QString& prompt, const QString&) override
    {
        asked << prompt;
        // Answers are taken first in, first out; once the list is used up, each further prompt
        // gets an empty string.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    void Beep() override { ++beeps; }
    QString CurrentDirectory() override { return currentDirectory; }
    QString CommandLine() override { return commandLine; }
    QString AppDirectory() override { return appDirectory; }
    std::vector<DriveInfo> Drives() override { return drives; }
    bool StartProgram(const QString& program, const QStringList& arguments) override
    {
        // Each start is kept as one list with the program first and then its arguments, e.g.
        // ("ls", "-l").
        started << (QStringList{program} + arguments);
        return true;
    }
    bool ShellExecute(QWidget*, const QString& file, const QString& directory) override
    {
        opened << QStringList{file, directory};
        return true;
    }
    bool WinHelp(QWidget*, const QString& helpFile, int command, int data) override
    {
        // Kept as one string "file|command|data", e.g. "app.hlp|3|0".
        help << QStringLiteral("%1|%2|%3").arg(helpFile).arg(command).arg(data);
        return true;
    }

    std::vector<RecordedMessage> messages;
    QStringList answers;
    QStringList asked;
    int beeps = 0;
    QString currentDirectory;
    QString commandLine;
    QString appDirectory;
    // By default there is a single drive at "/" whose second field is empty.
    std::vector<DriveInfo> drives{{QStringLiteral("/"), QString()}};
    QList<QStringList> started;
    QList<QStringList> opened;
    QStringList help;
};
