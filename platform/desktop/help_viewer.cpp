#include "platform/desktop/help_viewer.h"

#include "platform/desktop/desktop_services.h"
#include "platform/paths/native_path.h"

#include <QMessageBox>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

// A help file is a page of text; anything far larger is no help file.
constexpr qint64 kLargestHelp = qint64(16) << 20;

}  // namespace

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
    // Read by the file's own bytes, so that a program folder whose name is not UTF-8 has its help
    // too. The help is a small page with anchors of its own and nothing beside it to load.
    const std::optional<QByteArray> page = ContentsOf(helpFile, kLargestHelp);
    if (!page) {
        QMessageBox box(QMessageBox::Warning, DesktopServices::ApplicationTitle(),
                        QStringLiteral("ヘルプファイル %1 を開けません。").arg(LegibleText(helpFile)), QMessageBox::Ok,
                        parentWidget());
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return false;
    }
    text_->setHtml(QStringDecoder::decoderForHtml(*page).decode(*page));
    // The contents stand at the top of the file.
    text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->minimum());
    show();
    raise();
    activateWindow();
    return true;
}
