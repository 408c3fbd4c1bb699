#include "platform/desktop/help_viewer.h"

#include "platform/desktop/desktop_services.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpViewer::HelpViewer(QWidget* owner) : QWidget(owner, Qt::Window), text_(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("Sorvane ヘルプ"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    text_->setOpenExternalLinks(true);
    resize(640, 560);
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
}

bool HelpViewer::ShowContents(const QString& helpFile)
{
    const QFileInfo info(helpFile);
    if (!info.isFile() || !info.isReadable()) {
        QMessageBox box(QMessageBox::Warning, DesktopServices::ApplicationTitle(),
                        QStringLiteral("ヘルプファイル %1 を開けません。").arg(helpFile), QMessageBox::Ok, parentWidget());
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return false;
    }
    // The file's name ends in .hlp; say what it holds, or the browser shows it as plain text.
    text_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()), QTextDocument::HtmlResource);
    text_->reload();
    // The contents stand at the top of the file.
    text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->minimum());
    show();
    raise();
    activateWindow();
    return true;
}
