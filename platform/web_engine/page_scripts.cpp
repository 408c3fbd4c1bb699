#include "platform/web_engine/page_scripts.h"

#include <QWebEnginePage>
#include <QWebEngineScriptCollection>

void AddPageScript(QWebEnginePage* page, const QString& name, QWebEngineScript::ScriptWorldId world, bool frames,
                   const QString& source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setWorldId(world);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(frames);
    script.setSourceCode(source);
    page->scripts().insert(script);
}
