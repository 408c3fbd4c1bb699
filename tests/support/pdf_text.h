#pragma once
// What a PDF reader finds in the PDFs the program writes: poppler-utils' pdftotext (a test
// package, setup/packages.sh).

#include <QProcess>
#include <QStandardPaths>
#include <QString>

// The text a PDF reader finds in the file, as pdftotext gives it.
inline QString TextOfPdf(const QString& path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return QStringLiteral("(pdftotext is missing: setup/packages.sh installs poppler-utils)");
    QProcess process;
    process.start(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return QStringLiteral("(pdftotext did not finish)");
    return QString::fromUtf8(process.readAllStandardOutput());
}
