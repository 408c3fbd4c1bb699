#include "platform/web_engine/drawing_window.h"

#include <QChildEvent>
#include <QPointer>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTimer>

namespace {

// Screen readers are told of the top-level windows that are no pop-ups. The window is never shown,
// so the type changes nothing else about it.
void Hide(QQuickWidget* widget)
{
    if (QQuickWindow* window = widget->quickWindow())
        window->setFlags(window->flags() | Qt::Popup);
}

class DrawingWidgets : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            // Announced while it is still being made: marked once it is whole.
            QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
            QTimer::singleShot(0, this, [child] {
                if (auto* widget = qobject_cast<QQuickWidget*>(child.data()))
                    Hide(widget);
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void HideDrawingWindowsFromReaders(QWidget* view)
{
    for (QQuickWidget* widget : view->findChildren<QQuickWidget*>())
        Hide(widget);
    view->installEventFilter(new DrawingWidgets(view));
}
