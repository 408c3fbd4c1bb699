#include "platform/web_engine/script_boxes.h"

#include <QDialog>
#include <QEventLoop>
#include <QWidget>
#include <utility>

std::optional<int> ScriptBoxes::Answer(QDialog& box, QWidget* window)
{
    // A page whose window is closed, or closing, has no one left to answer it; one the user is
    // leaving, none it would keep waiting.
    if (up_ || leaving_ || refusing_ || !window || !window->isVisible()) {
        ++refused_;
        return std::nullopt;
    }
    inARow_ = sinceClosed_.isValid() && sinceClosed_.elapsed() < kInARowMs ? inARow_ + 1 : 1;
    if (inARow_ > kMostInARow) {
        ++refused_;
        refusing_ = true;
        emit Refusing();
        return std::nullopt;
    }
    // Modal, the box would hold the whole window, the user's ways off the page too, and a page
    // that opens the next one as soon as this one closes would never let go.
    box.setWindowModality(Qt::NonModal);
    QEventLoop answered;
    connect(&box, &QDialog::finished, &answered, &QEventLoop::exit);
    up_ = &box;
    box.show();
    box.activateWindow();
    const int code = answered.exec();
    up_ = nullptr;
    sinceClosed_.start();
    return code;
}

bool ScriptBoxes::Up() const { return !up_.isNull(); }

void ScriptBoxes::Leaving()
{
    leaving_ = true;
    if (up_)
        up_->done(QDialog::Rejected);
}

void ScriptBoxes::DocumentBegins()
{
    if (!std::exchange(leaving_, false))
        return;
    refusing_ = false;
    inARow_ = 0;
    sinceClosed_.invalidate();
}
