#include "source_window/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {

QToolButton* BarButton(const QString& caption, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setAccessibleName(caption);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

FindBar::FindBar(QWidget* view, QWidget* parent)
    : QFrame(parent),
      text(new QLineEdit(this)),
      previous(BarButton(QStringLiteral("前へ"), this)),
      next(BarButton(QStringLiteral("次へ"), this)),
      close(BarButton(QStringLiteral("閉じる"), this)),
      view_(view),
      notFound_(new QLabel(QStringLiteral("見つかりません"), this)),
      typing_(new QTimer(this))
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    text->setAccessibleName(QStringLiteral("検索する文字列"));
    text->setPlaceholderText(QStringLiteral("ページ内を検索"));
    notFound_->setTextFormat(Qt::PlainText);
    notFound_->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(text);
    layout->addWidget(notFound_);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(close);

    // The page is searched once typing pauses: the engine answers a burst of searches, one a
    // letter, out of step with them.
    typing_->setSingleShot(true);
    typing_->setInterval(150);
    connect(typing_, &QTimer::timeout, this, [this] { Search(false); });
    connect(text, &QLineEdit::textEdited, this, [this] {
        notFound_->hide();
        typing_->start();
    });
    connect(next, &QToolButton::clicked, this, [this] { Search(false); });
    connect(previous, &QToolButton::clicked, this, [this] { Search(true); });
    connect(close, &QToolButton::clicked, this, &FindBar::Close);
    view_->installEventFilter(this);
    hide();
}

void FindBar::Open()
{
    Place();
    show();
    raise();
    text->setFocus();
    text->selectAll();
}

void FindBar::FindWord(const QString& what)
{
    text->setText(what);
    Open();
    Search(false);
}

void FindBar::Search(bool backward)
{
    typing_->stop();
    emit Find(text->text(), backward);
}

void FindBar::ShowResult(bool found) { notFound_->setVisible(!found && !text->text().isEmpty()); }

void FindBar::Close()
{
    typing_->stop();
    // The focus goes back before the bar hides: a hidden focused widget hands the focus on as a
    // Tab would, and a page given the focus by Tab puts it on its first link, scrolled into view.
    emit Closed();
    emit Find(QString(), false);  // the marks go with the bar
    hide();
    notFound_->hide();
}

// The bar stands at the bottom right of the view, over the page.
void FindBar::Place()
{
    resize(std::min(sizeHint().width() + 80, std::max(view_->width() - 8, 0)), sizeHint().height());
    move(view_->x() + view_->width() - width() - 4, view_->y() + view_->height() - height() - 4);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible())
        Place();
    return false;
}

void FindBar::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        Close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Search(event->modifiers() & Qt::ShiftModifier);
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}
